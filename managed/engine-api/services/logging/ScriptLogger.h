#pragma once
// The log sink and logger interfaces and the default logger, which filters entries by type
// before its sink sees them.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace VorelEngine
{
// Receives every entry a logger accepts.
struct ILogSink : OrvaneObject
{
    enum : int32_t { kSlotLogFormat, kSlotLogException };

    void LogFormat(LogType type, Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
    {
        OrvaneCallInterface<void>(this, OrvaneClassOf<ILogSink>(), kSlotLogFormat, type, context, format, arguments);
    }
    void LogException(System::Exception* exception, Object* context)
    {
        OrvaneCallInterface<void>(this, OrvaneClassOf<ILogSink>(), kSlotLogException, exception, context);
    }
};

struct IScriptLogger : OrvaneObject
{
    enum : int32_t { kSlotLog, kSlotLogContext, kSlotLogFormat };

    void Log(LogType type, OrvaneObject* message) { OrvaneCallInterface<void>(this, OrvaneClassOf<IScriptLogger>(), kSlotLog, type, message); }
    void LogContext(LogType type, OrvaneObject* message, Object* context)
    {
        OrvaneCallInterface<void>(this, OrvaneClassOf<IScriptLogger>(), kSlotLogContext, type, message, context);
    }
    void LogFormat(LogType type, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
    {
        OrvaneCallInterface<void>(this, OrvaneClassOf<IScriptLogger>(), kSlotLogFormat, type, format, arguments);
    }
    // Every logger is also a sink.
    ILogSink* AsSink() { return reinterpret_cast<ILogSink*>(this); }
};

struct ScriptLogger : OrvaneObject
{
    ILogSink* handler;      // receives accepted entries; null raises NullReferenceException
    bool enabled;           // false passes nothing, exceptions included
    LogType filterType;     // the highest type that passes; exceptions pass while enabled

    void ctor(ILogSink* sink);
    ILogSink* get_handler() { return handler; }
    void set_handler(ILogSink* value) { handler = value; }
    bool get_enabled() { return enabled; }
    void set_enabled(bool value) { enabled = value; }
    LogType get_filterType() { return filterType; }
    void set_filterType(LogType value) { filterType = value; }

    bool IsTypeAllowed(LogType type);
    // The object's text, or "Null".
    static OrvaneString* MessageText(OrvaneObject* message);

    void Log(LogType type, OrvaneObject* message);
    void LogContext(LogType type, OrvaneObject* message, Object* context);
    void LogFormat(LogType type, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    void LogFormatContext(LogType type, Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    void LogException(System::Exception* exception, Object* context);

private:
    ILogSink* Handler();
    void LogMessage(LogType type, OrvaneObject* message, Object* context);
};
}
