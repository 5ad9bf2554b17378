#pragma once
// Facts about the running application and the life-cycle events the engine delivers to scripts:
// low memory, quit requests, quitting and the frame's before-render step.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace VorelEngine
{
struct Application : OrvaneObject
{
    struct LowMemoryListener : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };
    // (condition, stack trace, type) of one log entry.
    struct LogCallback : System::MulticastDelegate
    {
        void Invoke(OrvaneString* condition, OrvaneString* stackTrace, LogType type);
        // The type travels to the pool thread boxed as a LogType.
        System::IAsyncResult* BeginInvoke(OrvaneString* condition, OrvaneString* stackTrace, LogType type, System::AsyncCallback* callback,
            OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    // Listener lists, null while empty; only scripts change them.
    static LowMemoryListener* lowMemory;
    static LogCallback* s_LogCallbackHandler;
    static LogCallback* s_LogCallbackHandlerThreaded;
    static System::Func<bool>* wantsToQuit;
    static System::Action* quitting;

    static bool get_isPlaying();
    static int32_t get_platform();
    static OrvaneString* get_vorelVersion();
    static OrvaneString* get_cloudProjectId();
    static void OpenURL(OrvaneString* url);
    static bool get_isEditor() { return false; }

    static void add_lowMemory(LowMemoryListener* listener);
    static void remove_lowMemory(LowMemoryListener* listener);
    static void add_wantsToQuit(System::Func<bool>* listener);
    static void remove_wantsToQuit(System::Func<bool>* listener);
    static void add_quitting(System::Action* listener);
    static void remove_quitting(System::Action* listener);
    static void add_logMessageReceived(LogCallback* listener);
    static void remove_logMessageReceived(LogCallback* listener);
    static void add_logMessageReceivedThreaded(LogCallback* listener);
    static void remove_logMessageReceivedThreaded(LogCallback* listener);

    // Called by the engine.
    static void CallLowMemory();
    // The main-thread listeners hear entries made on the main thread, the any-thread listeners
    // every entry.
    static void CallLogCallback(OrvaneString* logString, OrvaneString* stackTrace, LogType type, bool invokedOnMainThread);
    // True unless a quit-veto listener answers false; a listener that raises an exception is
    // logged and the next one is asked.
    static bool Internal_ApplicationWantsToQuit();
    static void Internal_ApplicationQuit();
    static void InvokeOnBeforeRender();
};
}
