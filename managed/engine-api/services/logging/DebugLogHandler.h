#pragma once
// The default log sink: formats each entry and passes it to the engine log.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace VorelEngine
{
struct DebugLogHandler : OrvaneObject
{
    // The context may be null or destroyed; never raises.
    static void Internal_Log(LogType level, OrvaneString* message, Object* context);
    // One exception entry with the exception's message and stack text.
    static void Internal_LogException(System::Exception* exception, Object* context);

    // Composite formatting of the format with the arguments (FormatException: nothing logged).
    void LogFormat(LogType type, Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    void LogException(System::Exception* exception, Object* context);
};
}
