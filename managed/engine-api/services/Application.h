#pragma once
// The application's managed statics: the log listeners the engine reports its log entries to.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/services/Debug.h"

namespace VorelEngine
{
struct Application : OrvaneObject
{
    // void LogListener(string condition, string stackTrace, LogType type)
    struct LogListener : System::MulticastDelegate
    {
        void Invoke(OrvaneString* condition, OrvaneString* stackTrace, LogType type);
    };

    static LogListener* s_LogListenersMainThread;   // entries made on the main thread; may be null
    static LogListener* s_LogListenersAnyThread;    // every entry; may be null

    static void add_logMessageReceived(LogListener* listener);
    static void remove_logMessageReceived(LogListener* listener);
    static void add_logMessageReceivedThreaded(LogListener* listener);
    static void remove_logMessageReceivedThreaded(LogListener* listener);
    // Engine-called for each log entry. Nothing is caught: a throwing listener stops the ones after it.
    static void CallLogCallback(OrvaneString* condition, OrvaneString* stackTrace, LogType type, bool invokedOnMainThread);
};
}
