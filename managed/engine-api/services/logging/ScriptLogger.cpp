/*
 * Decides which log entries pass and forwards those to a sink. Plain messages are turned into text
 * and sent as the argument of a fixed format, so the sink has to handle just formats and
 * exceptions. Ordinary entries are held against the enabled flag and the severity filter,
 * exceptions against the flag alone. The check comes before text is made or the sink is fetched,
 * so a rejected entry allocates nothing and does not even need a sink. The logger's interface
 * includes the sink's, so a logger can itself serve as one.
 */
#include "managed/engine-api/services/logging/ScriptLogger.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
constexpr const char* kNullMessage = "Null";
// The message goes in as an argument and not as the format, so braces in it are left alone: a
// message "{1}" is logged as "{1}" and raises nothing.
constexpr const char* kMessageFormat = "{0}";
}

namespace VorelEngine
{
// A new logger lets each type through. A null sink is accepted here and raises only when an entry
// passes the filter.
void ScriptLogger::ctor(ILogSink* sink)
{
    handler = sink;
    enabled = true;
    filterType = LogType_Log;
}

// Lower values are more severe, so the filter is an upper bound: Warning (2) admits Error (0),
// Assert (1) and Warning, but not Log (3).
bool ScriptLogger::IsTypeAllowed(LogType type)
{
    if (!enabled)
        return false;
    // Has to come before the comparison, which would reject Exception (4) under any lower filter.
    if (type == LogType_Exception)
        return true;
    // With the filter at Exception (4) the comparison alone would admit every type, so that value
    // is excluded first.
    return filterType != LogType_Exception && type <= filterType;
}

OrvaneString* ScriptLogger::MessageText(OrvaneObject* message)
{
    // A virtual call, so the object's own ToString supplies the text; if it raises, the sink is
    // not called.
    return message != nullptr ? OrvaneCallVirtual<OrvaneString*>(message, OrvaneObject::kSlotToString) : OrvaneNewString(kNullMessage);
}

ILogSink* ScriptLogger::Handler()
{
    if (handler == nullptr)
        OrvaneRaiseNullReference();
    return handler;
}

void ScriptLogger::LogMessage(LogType type, OrvaneObject* message, Object* context)
{
    if (!IsTypeAllowed(type))
        return;
    OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(1);
    arguments->Elements()[0] = MessageText(message);
    Handler()->LogFormat(type, context, OrvaneNewString(kMessageFormat), arguments);
}

void ScriptLogger::Log(LogType type, OrvaneObject* message) { LogMessage(type, message, nullptr); }
void ScriptLogger::LogContext(LogType type, OrvaneObject* message, Object* context) { LogMessage(type, message, context); }

void ScriptLogger::LogFormat(LogType type, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    // The format is passed on unread, so a faulty one raises in the sink, and only if the entry
    // passes.
    if (IsTypeAllowed(type))
        Handler()->LogFormat(type, nullptr, format, arguments);
}

void ScriptLogger::LogFormatContext(LogType type, Object* context, OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    if (IsTypeAllowed(type))
        Handler()->LogFormat(type, context, format, arguments);
}

void ScriptLogger::LogException(System::Exception* exception, Object* context)
{
    // The same answer that IsTypeAllowed gives for Exception: the filter does not hold one back.
    if (enabled)
        Handler()->LogException(exception, context);
}
}

ORVANE_CLASS(VorelEngine::ILogSink, "VorelEngine", "ILogSink", kCoreModule, OrvaneNoBase)
{
    using VorelEngine::ILogSink;
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("LogFormat", void(VorelEngine::LogType, VorelEngine::Object*, OrvaneString*, OrvaneArrayOf<OrvaneObject*>*),
        ILogSink::kSlotLogFormat);
    ORVANE_ABSTRACT_METHOD("LogException", void(System::Exception*, VorelEngine::Object*), ILogSink::kSlotLogException);
}

ORVANE_CLASS(VorelEngine::IScriptLogger, "VorelEngine", "IScriptLogger", kCoreModule, OrvaneNoBase)
{
    using VorelEngine::IScriptLogger;
    builder.Interface();
    // Makes the sink's methods callable on a logger, which Debug uses for exceptions and for
    // formats with a context.
    ORVANE_INTERFACE(VorelEngine::ILogSink);
    ORVANE_ABSTRACT_METHOD("Log", void(VorelEngine::LogType, OrvaneObject*), IScriptLogger::kSlotLog);
    // Shares its name with the form above, so it needs a slot of its own.
    ORVANE_ABSTRACT_METHOD("Log", void(VorelEngine::LogType, OrvaneObject*, VorelEngine::Object*), IScriptLogger::kSlotLogContext);
    ORVANE_ABSTRACT_METHOD("LogFormat", void(VorelEngine::LogType, OrvaneString*, OrvaneArrayOf<OrvaneObject*>*), IScriptLogger::kSlotLogFormat);
}

ORVANE_CLASS(VorelEngine::ScriptLogger, "VorelEngine", "ScriptLogger", kCoreModule, System::Object)
{
    using VorelEngine::ScriptLogger;
    ORVANE_INTERFACE(VorelEngine::IScriptLogger);
    ORVANE_FIELD(handler, kOrvaneFieldPrivate);
    ORVANE_FIELD(enabled, kOrvaneFieldPrivate);
    ORVANE_FIELD(filterType, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &ScriptLogger::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_handler", &ScriptLogger::get_handler, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_handler", &ScriptLogger::set_handler, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_enabled", &ScriptLogger::get_enabled, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_enabled", &ScriptLogger::set_enabled, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_filterType", &ScriptLogger::get_filterType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_filterType", &ScriptLogger::set_filterType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsTypeAllowed", &ScriptLogger::IsTypeAllowed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MessageText", &ScriptLogger::MessageText, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Log", &ScriptLogger::Log, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Log", &ScriptLogger::LogContext, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LogFormat", &ScriptLogger::LogFormat, kOrvaneInstance, kOrvaneNotVirtual);
    // Has the parameter list of ILogSink's LogFormat, so calls through the sink interface arrive
    // here; the form registered above serves the logger's own interface.
    ORVANE_METHOD("LogFormat", &ScriptLogger::LogFormatContext, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LogException", &ScriptLogger::LogException, kOrvaneInstance, kOrvaneNotVirtual);
}
