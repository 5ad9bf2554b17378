/*
 * Gives managed code the application's state and its events. State queries go straight to engine
 * internal calls, while events are kept in static delegate fields that the add and remove methods
 * change and the Call, Internal and Invoke methods raise. A quit runs through two of these:
 * Internal_ApplicationWantsToQuit asks listeners for permission, and Internal_ApplicationQuit only
 * tells them. Log entries go to one or both of two listener lists, depending on the thread they
 * come from.
 */
#include "managed/engine-api/services/application/Application.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/application/BeforeRenderHelper.h"

namespace
{
bool (*s_GetIsPlaying)() = nullptr;
int32_t (*s_GetPlatform)() = nullptr;
OrvaneString* (*s_GetVorelVersion)() = nullptr;
OrvaneString* (*s_GetCloudProjectId)() = nullptr;
void (*s_OpenURL)(OrvaneString*) = nullptr;


// One quit-veto listener's answer; an exception of the class library's family is logged and
// counts as no objection, any other thrown object goes on to the caller.
bool AskQuitVetoListener(OrvaneDelegate* listener)
{
    try
    {
        // Calls this one delegate only, which lets the caller see each listener's answer and
        // contains an exception to the listener that raised it.
        return OrvaneInvokeSingleDelegate<bool>(listener);
    }
    catch (const OrvaneExceptionWrapper& raised)
    {
        OrvaneObject* exception = raised.Exception();
        // LogException takes a System::Exception, so the class must be tested before the cast
        // below. The bare throw passes the caught wrapper on unchanged.
        if (!OrvaneIsInstance(exception, OrvaneClassOf<System::Exception>()))
            throw;
        VorelEngine::Debug::LogException(static_cast<System::Exception*>(exception));
        return true;
    }
}
}

namespace VorelEngine
{
// Each field holds one event's combined listeners and is null while there are none, so the methods
// that raise an event test for null first.
Application::LowMemoryListener* Application::lowMemory = nullptr;
Application::LogCallback* Application::s_LogCallbackHandler = nullptr;
Application::LogCallback* Application::s_LogCallbackHandlerThreaded = nullptr;
System::Func<bool>* Application::wantsToQuit = nullptr;
System::Action* Application::quitting = nullptr;

// The delegate types here share one pattern: Invoke, BeginInvoke and EndInvoke pass to runtime
// helpers whose template argument is the delegate's return type, void in both cases.
void Application::LowMemoryListener::Invoke() { OrvaneDelegateInvoke<void>(this); }
System::IAsyncResult* Application::LowMemoryListener::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}
void Application::LowMemoryListener::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

void Application::LogCallback::Invoke(OrvaneString* condition, OrvaneString* stackTrace, LogType type)
{
    OrvaneDelegateInvoke<void>(this, condition, stackTrace, type);
}
System::IAsyncResult* Application::LogCallback::BeginInvoke(OrvaneString* condition, OrvaneString* stackTrace, LogType type,
    System::AsyncCallback* callback, OrvaneObject* state)
{
    // The helper takes the callback and state ahead of the delegate's own arguments, while this
    // method has them last.
    return OrvaneDelegateBeginInvoke<void>(this, callback, state, condition, stackTrace, type);
}
void Application::LogCallback::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

// The queries from here to OpenURL make one engine call each and pass its result or argument
// through unchanged.
bool Application::get_isPlaying() { return OrvaneInternalCall(s_GetIsPlaying, "VorelEngine.Application::get_isPlaying()")(); }
int32_t Application::get_platform() { return OrvaneInternalCall(s_GetPlatform, "VorelEngine.Application::get_platform()")(); }

OrvaneString* Application::get_vorelVersion()
{
    return OrvaneInternalCall(s_GetVorelVersion, "VorelEngine.Application::get_vorelVersion()")();
}

OrvaneString* Application::get_cloudProjectId()
{
    return OrvaneInternalCall(s_GetCloudProjectId, "VorelEngine.Application::get_cloudProjectId()")();
}

void Application::OpenURL(OrvaneString* url) { OrvaneInternalCall(s_OpenURL, "VorelEngine.Application::OpenURL(System.String)")(url); }

// Delegates are immutable, so adding or removing a listener yields another delegate. The helpers
// are given the field itself so that the result can be stored there.
void Application::add_lowMemory(LowMemoryListener* listener) { OrvaneEventAdd(lowMemory, listener); }
void Application::remove_lowMemory(LowMemoryListener* listener) { OrvaneEventRemove(lowMemory, listener); }
void Application::add_wantsToQuit(System::Func<bool>* listener) { OrvaneEventAdd(wantsToQuit, listener); }
void Application::remove_wantsToQuit(System::Func<bool>* listener) { OrvaneEventRemove(wantsToQuit, listener); }
void Application::add_quitting(System::Action* listener) { OrvaneEventAdd(quitting, listener); }
void Application::remove_quitting(System::Action* listener) { OrvaneEventRemove(quitting, listener); }
// The event and field names differ here: logMessageReceived is kept in s_LogCallbackHandler, and
// the threaded event in s_LogCallbackHandlerThreaded.
void Application::add_logMessageReceived(LogCallback* listener) { OrvaneEventAdd(s_LogCallbackHandler, listener); }
void Application::remove_logMessageReceived(LogCallback* listener) { OrvaneEventRemove(s_LogCallbackHandler, listener); }
void Application::add_logMessageReceivedThreaded(LogCallback* listener) { OrvaneEventAdd(s_LogCallbackHandlerThreaded, listener); }
void Application::remove_logMessageReceivedThreaded(LogCallback* listener) { OrvaneEventRemove(s_LogCallbackHandlerThreaded, listener); }

// Does nothing without listeners. The combined delegate is invoked as a whole, and an exception
// from a listener is not caught here, unlike in the quit question.
void Application::CallLowMemory()
{
    if (lowMemory != nullptr)
        lowMemory->Invoke();
}

// An entry logged on the main thread goes to both lists, the plain one first. An entry from
// another thread goes to the threaded list alone, so a listener there must be able to run off the
// main thread, and one added to both lists hears main-thread entries twice.
void Application::CallLogCallback(OrvaneString* logString, OrvaneString* stackTrace, LogType type, bool invokedOnMainThread)
{
    if (invokedOnMainThread && s_LogCallbackHandler != nullptr)
        s_LogCallbackHandler->Invoke(logString, stackTrace, type);
    if (s_LogCallbackHandlerThreaded != nullptr)
        s_LogCallbackHandlerThreaded->Invoke(logString, stackTrace, type);
}

// Returns true if quitting may go on. Listeners are asked one at a time because invoking a
// combined delegate returns only the last listener's answer, which would lose an earlier refusal.
bool Application::Internal_ApplicationWantsToQuit()
{
    if (wantsToQuit == nullptr)
        return true;
    // A delegate with a single target has no invocation list and is asked directly; a combined one
    // lists its listeners in call order.
    OrvaneArrayOf<OrvaneDelegate*>* chain = wantsToQuit->invocationList;
    if (chain == nullptr)
        return AskQuitVetoListener(wantsToQuit);
    // The first refusal ends the loop. With answers true, false, true the third listener is not
    // asked, so a listener must not rely on hearing of every attempt to quit.
    for (int64_t index = 0; index < chain->Length(); ++index)
    {
        if (!AskQuitVetoListener(chain->Elements()[index]))
            return false;
    }
    return true;
}

// A notice without an answer: listeners cannot stop the quit from here. An exception raised by one
// of them leaves this method.
void Application::Internal_ApplicationQuit()
{
    if (quitting != nullptr)
        quitting->Invoke();
}

// Keeps no listeners of its own for this event; BeforeRenderHelper does the work.
void Application::InvokeOnBeforeRender() { BeforeRenderHelper::Invoke(); }
}

// The namespace is empty because a nested class is identified through its outer class, which
// ORVANE_NESTED_IN names.
ORVANE_CLASS(VorelEngine::Application::LowMemoryListener, "", "LowMemoryListener", kCoreModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(VorelEngine::Application);
    // Delegate classes are sealed in .NET, and both delegates here are registered that way.
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &VorelEngine::Application::LowMemoryListener::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &VorelEngine::Application::LowMemoryListener::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &VorelEngine::Application::LowMemoryListener::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}
// Invoke and BeginInvoke carry the log entry's text, stack trace and type, so a change to the
// callback's parameters must be made in both of them and in CallLogCallback.
ORVANE_CLASS(VorelEngine::Application::LogCallback, "", "LogCallback", kCoreModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(VorelEngine::Application);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &VorelEngine::Application::LogCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &VorelEngine::Application::LogCallback::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &VorelEngine::Application::LogCallback::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::Application, "VorelEngine", "Application", kCoreModule, System::Object)
{
    // The event fields are registered as private under their member names. Managed code changes
    // the log events through the add and remove methods registered below.
    ORVANE_STATIC_FIELD(lowMemory, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_LogCallbackHandler, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_LogCallbackHandlerThreaded, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(wantsToQuit, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(quitting, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_isPlaying", &VorelEngine::Application::get_isPlaying, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_platform", &VorelEngine::Application::get_platform, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_vorelVersion", &VorelEngine::Application::get_vorelVersion, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_cloudProjectId", &VorelEngine::Application::get_cloudProjectId, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("OpenURL", &VorelEngine::Application::OpenURL, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isEditor", &VorelEngine::Application::get_isEditor, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("add_logMessageReceived", &VorelEngine::Application::add_logMessageReceived, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_logMessageReceived", &VorelEngine::Application::remove_logMessageReceived, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("add_logMessageReceivedThreaded", &VorelEngine::Application::add_logMessageReceivedThreaded, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_logMessageReceivedThreaded", &VorelEngine::Application::remove_logMessageReceivedThreaded, kOrvaneStatic, kOrvaneNotVirtual);
    // From here on come the methods that raise events. They are registered by name, so a rename or
    // a changed parameter list also affects whoever calls them through the runtime.
    ORVANE_METHOD("CallLogCallback", &VorelEngine::Application::CallLogCallback, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CallLowMemory", &VorelEngine::Application::CallLowMemory, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_ApplicationWantsToQuit", &VorelEngine::Application::Internal_ApplicationWantsToQuit, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_ApplicationQuit", &VorelEngine::Application::Internal_ApplicationQuit, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokeOnBeforeRender", &VorelEngine::Application::InvokeOnBeforeRender, kOrvaneStatic, kOrvaneNotVirtual);
}
