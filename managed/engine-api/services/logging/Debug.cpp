/*
 * Gives scripts static logging calls that go to one shared logger, and sends the debug-build query
 * and line drawing straight to engine internal calls. The logger and the sink behind it are built
 * by the class's static constructor, which get_logger triggers before it reads the field. The
 * logging forms differ in the severity they fix and in the logger entry they use: plain messages
 * and formats take the logger's own, while exceptions and formats with a context go through its
 * sink interface. The registrations at the end publish the functions to the managed runtime, where
 * several forms share one name.
 */
#include "managed/engine-api/services/logging/Debug.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/logging/DebugLogHandler.h"
#include "managed/engine-api/services/logging/ScriptLogger.h"

namespace
{
using VorelEngine::Debug;
using VorelEngine::IScriptLogger;
using VorelEngine::LogType;

// Builds the chain from the far end: the logger's constructor stores the sink, so the sink has to
// exist first. s_Logger is assigned last, once the logger has its handler, its enabled flag and
// the filter that lets plain entries through.
void Debug_cctor()
{
    VorelEngine::DebugLogHandler* sink = OrvaneNew<VorelEngine::DebugLogHandler>();
    VorelEngine::ScriptLogger* logger = OrvaneNew<VorelEngine::ScriptLogger>();
    logger->ctor(reinterpret_cast<VorelEngine::ILogSink*>(sink));
    Debug::s_Logger = reinterpret_cast<IScriptLogger*>(logger);
}

// The generated null check of a call through the logger.
IScriptLogger* Logger()
{
    // Goes through get_logger instead of reading s_Logger, so the static constructor has run
    // before the null check.
    IScriptLogger* logger = Debug::get_logger();
    if (logger == nullptr)
        OrvaneRaiseNullReference();
    return logger;
}

// Both start null and are handed to OrvaneInternalCall together with a managed signature. The
// pointer type has to agree with that text: each "&" parameter of DrawLine_Injected is a pointer
// here.
bool (*s_GetIsDebugBuild)() = nullptr;
void (*s_DrawLineInjected)(VorelEngine::Vector3*, VorelEngine::Vector3*, VorelEngine::Color*, float, bool) = nullptr;
}

namespace VorelEngine
{
IScriptLogger* Debug::s_Logger = nullptr;

IScriptLogger* Debug::get_logger()
{
    // Makes Debug_cctor run before the first read; without this line the first log call would find
    // the field still null.
    OrvaneEnsureClassInitialized(OrvaneClassOf<Debug>());
    return s_Logger;
}

void Debug::Log(OrvaneObject* message) { Logger()->Log(LogType_Log, message); }
void Debug::LogFormat(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments) { Logger()->LogFormat(LogType_Log, format, arguments); }
void Debug::LogError(OrvaneObject* message) { Logger()->Log(LogType_Error, message); }
void Debug::LogErrorContext(OrvaneObject* message, Object* context) { Logger()->LogContext(LogType_Error, message, context); }
void Debug::LogErrorFormat(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments) { Logger()->LogFormat(LogType_Error, format, arguments); }
void Debug::LogErrorFormatContext(Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    // The logger's own LogFormat takes no context; the form that does belongs to ILogSink, which
    // IScriptLogger includes. The call still lands in the logger, so its filter applies before the
    // engine's sink is reached.
    Logger()->AsSink()->LogFormat(LogType_Error, context, format, arguments);
}
void Debug::LogWarning(OrvaneObject* message) { Logger()->Log(LogType_Warning, message); }
void Debug::LogWarningContext(OrvaneObject* message, Object* context) { Logger()->LogContext(LogType_Warning, message, context); }
void Debug::LogWarningFormat(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments) { Logger()->LogFormat(LogType_Warning, format, arguments); }
// Takes the context first, as the error form does, and reaches the logger the same way. The entry
// passes while the filter is Warning (2) or Log (3), but not at Error, Assert or Exception.
void Debug::LogWarningFormatContext(Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    Logger()->AsSink()->LogFormat(LogType_Warning, context, format, arguments);
}
// A null context means that no object is named. Exceptions depend on the logger's enabled flag
// alone, whatever its filter is.
void Debug::LogException(System::Exception* exception) { Logger()->AsSink()->LogException(exception, nullptr); }
void Debug::LogExceptionContext(System::Exception* exception, Object* context) { Logger()->AsSink()->LogException(exception, context); }

bool Debug::get_isDebugBuild() { return OrvaneInternalCall(s_GetIsDebugBuild, "VorelEngine.Debug::get_isDebugBuild()")(); }

void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
{
    // The engine entry takes the vectors and the colour by address. These are the addresses of
    // this call's own by-value parameters, so they are valid only until it returns.
    OrvaneInternalCall(s_DrawLineInjected,
        "VorelEngine.Debug::DrawLine_Injected(VorelEngine.Vector3&,VorelEngine.Vector3&,VorelEngine.Color&,System.Single,System.Boolean)")(
        &start, &end, &color, duration, depthTest);
}

void Debug::DrawRay(Vector3 start, Vector3 direction, Color color, float duration, bool depthTest)
{
    // The direction is an offset, not an end point: start (1, 2, 3) with direction (0, 1, 0) draws
    // to (1, 3, 3).
    DrawLine(start, start + direction, color, duration, depthTest);
}
}

ORVANE_CLASS(VorelEngine::LogType, "VorelEngine", "LogType", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::Debug, "VorelEngine", "Debug", kCoreModule, System::Object)
{
    using VorelEngine::Debug;
    ORVANE_STATIC_FIELD(s_Logger, kOrvaneFieldPrivate);
    // Ties Debug_cctor to the class so that the initialization in get_logger runs it; otherwise
    // s_Logger would stay null and logging would raise a null reference.
    ORVANE_STATIC_CONSTRUCTOR(&Debug_cctor);
    ORVANE_METHOD("get_logger", &Debug::get_logger, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isDebugBuild", &Debug::get_isDebugBuild, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DrawLine", &Debug::DrawLine, kOrvaneStatic, kOrvaneNotVirtual);
    // The casts pick one of two C++ overloads, since the bare address of DrawRay would be
    // ambiguous.
    ORVANE_METHOD("DrawRay", static_cast<void (*)(VorelEngine::Vector3, VorelEngine::Vector3, VorelEngine::Color, float, bool)>(&Debug::DrawRay),
        kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DrawRay", static_cast<void (*)(VorelEngine::Vector3, VorelEngine::Vector3, VorelEngine::Color)>(&Debug::DrawRay),
        kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Log", &Debug::Log, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogFormat", &Debug::LogFormat, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogError", &Debug::LogError, kOrvaneStatic, kOrvaneNotVirtual);
    // The C++ name differs, but scripts see an overload of LogError told apart by its parameters.
    // The other context forms below are registered the same way.
    ORVANE_METHOD("LogError", &Debug::LogErrorContext, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogErrorFormat", &Debug::LogErrorFormat, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogErrorFormat", &Debug::LogErrorFormatContext, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogWarning", &Debug::LogWarning, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogWarning", &Debug::LogWarningContext, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogWarningFormat", &Debug::LogWarningFormat, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogWarningFormat", &Debug::LogWarningFormatContext, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogException", &Debug::LogException, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogException", &Debug::LogExceptionContext, kOrvaneStatic, kOrvaneNotVirtual);
}
