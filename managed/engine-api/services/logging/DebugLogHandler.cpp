/*
 * Turns log calls into engine log entries through two internal calls. LogFormat builds the
 * finished text first and then hands it to Internal_Log, while LogException passes the exception
 * object on as it is. The class has no fields and applies no filter; ScriptLogger decides what
 * passes before it calls this sink.
 */
#include "managed/engine-api/services/logging/DebugLogHandler.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/logging/ScriptLogger.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
// The pointer types have to match the signatures given to OrvaneInternalCall below, since the call
// goes through them.
void (*s_InternalLog)(VorelEngine::LogType, OrvaneString*, VorelEngine::Object*) = nullptr;
void (*s_InternalLogException)(System::Exception*, VorelEngine::Object*) = nullptr;

// Empty because there are no fields to set; it gives the class a .ctor to register.
void DebugLogHandler_ctor(VorelEngine::DebugLogHandler*) {}
}

namespace VorelEngine
{
void DebugLogHandler::Internal_Log(LogType level, OrvaneString* message, Object* context)
{
    OrvaneInternalCall(s_InternalLog, "VorelEngine.DebugLogHandler::Internal_Log(VorelEngine.LogType,System.String,VorelEngine.Object)")(
        level, message, context);
}

void DebugLogHandler::Internal_LogException(System::Exception* exception, Object* context)
{
    OrvaneInternalCall(s_InternalLogException, "VorelEngine.DebugLogHandler::Internal_LogException(System.Exception,VorelEngine.Object)")(
        exception, context);
}

void DebugLogHandler::LogFormat(LogType type, Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    // The text is built before the engine is called, so an error in the format leaves no partial
    // entry. "managed:{0}" with the argument "one" arrives as "managed:one".
    Internal_Log(type, TextFormat::Format(format, arguments), context);
}

void DebugLogHandler::LogException(System::Exception* exception, Object* context) { Internal_LogException(exception, context); }
}

ORVANE_CLASS(VorelEngine::DebugLogHandler, "VorelEngine", "DebugLogHandler", kCoreModule, System::Object)
{
    using VorelEngine::DebugLogHandler;
    // Lets a logger reach LogFormat and LogException through the ILogSink pointer it holds;
    // Debug_cctor relies on this when it casts the new object to that interface.
    ORVANE_INTERFACE(VorelEngine::ILogSink);
    ORVANE_METHOD(".ctor", &DebugLogHandler_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Log", &DebugLogHandler::Internal_Log, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_LogException", &DebugLogHandler::Internal_LogException, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogFormat", &DebugLogHandler::LogFormat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LogException", &DebugLogHandler::LogException, kOrvaneInstance, kOrvaneNotVirtual);
}
