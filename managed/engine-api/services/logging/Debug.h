#pragma once
// Script log entries: Debug's static forms go to one default logger, which filters them and hands
// them to the engine log through DebugLogHandler.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Vector3.h"

namespace System
{
struct Exception;
}

namespace VorelEngine
{
struct Object;
struct IScriptLogger;

enum LogType : int32_t
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
};

struct Debug : OrvaneObject
{
    static IScriptLogger* s_Logger;     // the default logger, made by the static constructor

    static IScriptLogger* get_logger();
    // The message's text, or "Null", as a plain entry.
    static void Log(OrvaneObject* message);
    static void LogFormat(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    static void LogError(OrvaneObject* message);
    static void LogErrorContext(OrvaneObject* message, Object* context);
    static void LogErrorFormat(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    static void LogErrorFormatContext(Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    static void LogWarning(OrvaneObject* message);
    // A warning with the message's text and a context object (null allowed).
    static void LogWarningContext(OrvaneObject* message, Object* context);
    static void LogWarningFormat(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    static void LogWarningFormatContext(Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    static void LogException(System::Exception* exception);
    static void LogExceptionContext(System::Exception* exception, Object* context);

    // The build settings' debug-build flag.
    static bool get_isDebugBuild();
    // Debug lines are drawn by nothing on this host; the engine accepts and drops them.
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest);
    static void DrawRay(Vector3 start, Vector3 direction, Color color, float duration, bool depthTest);
    static void DrawRay(Vector3 start, Vector3 direction, Color color) { DrawRay(start, direction, color, 0.0f, true); }
};
}
