#pragma once
// Script log entries, passed to the engine log.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Exception.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Object;

enum LogType : int32_t
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
};

// The sink that hands formatted entries to the engine log.
struct DebugLogHandler : OrvaneObject
{
    // The context may be null or destroyed; never raises.
    static void Internal_Log(LogType level, OrvaneString* message, Object* context);
    // One exception entry with the exception's message and stack trace; the context may be null.
    static void Internal_LogException(System::Exception* exception, Object* context);
};

struct Debug : OrvaneObject
{
    // An ordinary message: the object's text, or "Null".
    static void Log(OrvaneObject* message);
    // A warning with the message's text and a context object (null allowed).
    static void LogWarning(OrvaneObject* message, Object* context);
    static void LogException(System::Exception* exception);
};
}
