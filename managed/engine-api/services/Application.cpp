#include "managed/engine-api/services/Application.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneDelegate.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Application;

Application::LogListener* Combined(Application::LogListener* list, Application::LogListener* listener)
{
    return static_cast<Application::LogListener*>(OrvaneDelegateCombine(list, listener));
}

Application::LogListener* Removed(Application::LogListener* list, Application::LogListener* listener)
{
    return static_cast<Application::LogListener*>(OrvaneDelegateRemove(list, listener));
}
}

namespace VorelEngine
{
Application::LogListener* Application::s_LogListenersMainThread = nullptr;
Application::LogListener* Application::s_LogListenersAnyThread = nullptr;

void Application::LogListener::Invoke(OrvaneString* condition, OrvaneString* stackTrace, LogType type)
{
    OrvaneDelegateInvoke<void>(this, condition, stackTrace, type);
}

void Application::add_logMessageReceived(LogListener* listener) { s_LogListenersMainThread = Combined(s_LogListenersMainThread, listener); }
void Application::remove_logMessageReceived(LogListener* listener) { s_LogListenersMainThread = Removed(s_LogListenersMainThread, listener); }
void Application::add_logMessageReceivedThreaded(LogListener* listener) { s_LogListenersAnyThread = Combined(s_LogListenersAnyThread, listener); }
void Application::remove_logMessageReceivedThreaded(LogListener* listener) { s_LogListenersAnyThread = Removed(s_LogListenersAnyThread, listener); }

void Application::CallLogCallback(OrvaneString* condition, OrvaneString* stackTrace, LogType type, bool invokedOnMainThread)
{
    LogListener* mainThread = s_LogListenersMainThread;
    if (invokedOnMainThread && mainThread != nullptr)
        mainThread->Invoke(condition, stackTrace, type);
    LogListener* anyThread = s_LogListenersAnyThread;
    if (anyThread != nullptr)
        anyThread->Invoke(condition, stackTrace, type);
}
}

ORVANE_CLASS(VorelEngine::Application::LogListener, "", "LogListener", kCoreModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(VorelEngine::Application);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &VorelEngine::Application::LogListener::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::Application, "VorelEngine", "Application", kCoreModule, System::Object)
{
    using VorelEngine::Application;
    ORVANE_STATIC_FIELD(s_LogListenersMainThread, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_LogListenersAnyThread, kOrvaneFieldPrivate);
    ORVANE_METHOD("add_logMessageReceived", &Application::add_logMessageReceived, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_logMessageReceived", &Application::remove_logMessageReceived, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("add_logMessageReceivedThreaded", &Application::add_logMessageReceivedThreaded, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_logMessageReceivedThreaded", &Application::remove_logMessageReceivedThreaded, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CallLogCallback", &Application::CallLogCallback, kOrvaneStatic, kOrvaneNotVirtual);
}
