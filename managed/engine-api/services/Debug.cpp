#include "managed/engine-api/services/Debug.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
void (*s_InternalLog)(VorelEngine::LogType, OrvaneString*, VorelEngine::Object*) = nullptr;
void (*s_InternalLogException)(System::Exception*, VorelEngine::Object*) = nullptr;

// The object's own text (its virtual ToString), or "Null".
OrvaneString* MessageText(OrvaneObject* message)
{
    return message != nullptr ? OrvaneCallVirtual<OrvaneString*>(message, OrvaneObject::kSlotToString) : OrvaneNewString("Null");
}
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

void Debug::LogException(System::Exception* exception) { DebugLogHandler::Internal_LogException(exception, nullptr); }
void Debug::Log(OrvaneObject* message) { DebugLogHandler::Internal_Log(LogType_Log, MessageText(message), nullptr); }
void Debug::LogWarning(OrvaneObject* message, Object* context) { DebugLogHandler::Internal_Log(LogType_Warning, MessageText(message), context); }
}

ORVANE_CLASS(VorelEngine::LogType, "VorelEngine", "LogType", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::DebugLogHandler, "VorelEngine", "DebugLogHandler", kCoreModule, System::Object) {}
ORVANE_CLASS(VorelEngine::Debug, "VorelEngine", "Debug", kCoreModule, System::Object)
{
    ORVANE_METHOD("Log", &VorelEngine::Debug::Log, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogWarning", &VorelEngine::Debug::LogWarning, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogException", &VorelEngine::Debug::LogException, kOrvaneStatic, kOrvaneNotVirtual);
}
