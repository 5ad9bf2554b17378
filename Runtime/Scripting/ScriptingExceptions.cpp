/*
 * Turns managed exceptions into log entries, fetches managed stack traces for log messages, and
 * creates or raises managed exceptions from native code. A logged exception passes through a
 * managed extractor for its message and raw trace, then through a managed postprocessor for the
 * stripped trace, and ends in the log system. Both steps rely on the core class table and yield
 * nothing while it is not built. A thread-local flag keeps the extractor from being entered again
 * on the same thread. The creating functions format into a fixed buffer and return the object; the
 * raising ones build on them and do not return.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdio>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Counts the terminator, so at most 5119 bytes of a message survive; vsnprintf cuts off the rest
// without an error.
constexpr size_t kExceptionMessageBufferSize = 5120;
constexpr const char* kCoreModuleAssembly = "VorelEngine.CoreModule.dll";

// Only builds the object; nothing is thrown until it is handed to RaiseScriptingException.
ScriptingExceptionPtr CreateFromImage(ScriptingImagePtr image, const char* nameSpace, const char* className, const char* message)
{
    return reinterpret_cast<ScriptingExceptionPtr>(
        orvane_exception_from_name_msg(reinterpret_cast<OrvaneImage*>(image), nameSpace, className, message));
}

ScriptingExceptionPtr CreateCorlibExceptionV(const char* className, const char* format, va_list arguments)
{
    return CreateScriptingExceptionV("System", className, format, arguments);
}

// Set while the managed extractor runs on this thread: an exception it throws is logged without
// asking the extractor again, which could otherwise recurse without end.
thread_local bool t_ExtractingExceptionText = false;

// Indices into the method table of the core classes. They must stay in step with that table, since
// the look-up goes by number and not by name.
enum : uint32_t
{
    kCorePostprocessStacktraceSlot = 296,
    kCoreExtractStringFromExceptionSlot = 297,
};

// A stack-trace method of the core table; null while no table is built.
ScriptingMethodPtr CoreStackTraceMethod(uint32_t slot)
{
    const CoreScriptingClasses* core = PeekCoreScriptingClasses();
    return core == nullptr ? nullptr : core->Method(slot);
}

// The cast does not check the type, so pass only managed strings or null; null becomes an empty
// string.
core::string ToEngineString(ScriptingObjectPtr string)
{
    return ScriptingStringToUTF8(static_cast<ScriptingStringPtr>(string));
}
}

// Without a usable extractor, info still gets filled, with an empty message and trace. If the
// extractor throws, info stays as the caller passed it, so it should come in freshly constructed.
void GetExceptionMessageAndStackTrace(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    ScriptingObjectPtr message = nullptr;
    ScriptingObjectPtr rawStacktrace = nullptr;
    ScriptingMethodPtr extract = CoreStackTraceMethod(kCoreExtractStringFromExceptionSlot);
    if (extract != nullptr && !t_ExtractingExceptionText)
    {
        ScriptingInvocation invocation(extract);
        invocation.arguments.AddObject(exception);
        // The managed method writes its results through these addresses, so both locals must stay
        // alive until Invoke has returned.
        invocation.arguments.AddOutObject(&message);
        invocation.arguments.AddOutObject(&rawStacktrace);
        ScriptingExceptionPtr thrown = nullptr;
        // The flag covers just this call. It has to be cleared before the thrown check, because
        // that branch returns early and would otherwise leave extraction switched off for this
        // thread.
        t_ExtractingExceptionText = true;
        invocation.Invoke(&thrown);
        t_ExtractingExceptionText = false;
        if (thrown != nullptr)
        {
            // Reports only the class name; reading the message of the second exception would need
            // the extractor that has just failed.
            LogFormatted(kLogModeError, 0, 0,
                "Couldn't extract exception string from exception (another exception of class '%s' was thrown while processing the stack trace)",
                GetScriptingClassName(GetScriptingObjectClass(thrown)));
            return;
        }
    }
    info.message = ToEngineString(message);
    info.stacktrace = ToEngineString(rawStacktrace);
    PostprocessManagedStackTrace(info.stacktrace.c_str(), info.strippedStacktrace);
    info.errorNum = 0;
    // The extractor delivers text only, so file and line receive fixed fillers, with -1 as the
    // line.
    info.file = "currently not available on orvane";
    info.line = -1;
}

void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix, bool callHandlers)
{
    ScriptingExceptionInfo info;
    GetExceptionMessageAndStackTrace(exception, info);
    // The prefix is joined without a separator, so it must bring its own. This has to happen
    // before the entry takes its pointers, because assigning to the message can move its
    // characters.
    if (prefix != nullptr)
        info.message = FormatString("%s%s", prefix, info.message.c_str());
    LogEntry entry;
    // The entry borrows the character data of info instead of owning it, so info must outlive the
    // LogMessage call and stay unchanged until then.
    entry.message = info.message.c_str();
    entry.strippedStacktrace = info.strippedStacktrace.c_str();
    entry.stacktrace = info.stacktrace.c_str();
    entry.errorNum = info.errorNum;
    entry.file = info.file.c_str();
    entry.line = info.line;
    entry.mode = kScriptingExceptionLogMode;
    entry.instanceID = contextInstanceID;
    entry.identifier = 0;
    entry.passToHandlers = callHandlers;
    LogMessage(entry);
}

// Leaves out untouched when the method is unavailable or throws, so callers keep whatever they had
// put there.
void PostprocessManagedStackTrace(const char* rawStacktrace, core::string& out)
{
    ScriptingMethodPtr postprocess = CoreStackTraceMethod(kCorePostprocessStacktraceSlot);
    if (postprocess == nullptr)
        return;
    ScriptingInvocation invocation(postprocess);
    invocation.arguments.AddString(rawStacktrace);
    invocation.arguments.AddBoolean(true);
    ScriptingExceptionPtr thrown = nullptr;
    // This runs as part of logging an exception; logging a failure here the same way could lead
    // back into this function. The failure therefore goes to the console as plain text.
    invocation.logExceptions = false;
    ScriptingObjectPtr result = invocation.Invoke(&thrown);
    if (thrown != nullptr)
    {
        PrintToConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = ToEngineString(result);
}

// Replaces the two traces only once managed code has delivered a non-empty one; on each earlier
// return they keep the caller's values. The file and line references are read but not changed.
void ExtractManagedStackTrace(const core::string&, core::string& strippedStacktrace, core::string& stacktrace,
    int32_t, core::string& file, int32_t& line, int32_t mode, int32_t)
{
    // Managed code can run only on an attached thread, and a log message may come from one that is
    // not.
    if ((mode & kLogModeDontUseStacktrace) != 0 || !IsScriptingThreadAttached())
        return;
    ScriptingClassPtr utility = FindScriptingClassInAssembly("VorelEngine.dll", "VorelEngine", "StackTraceUtility");
    ScriptingMethodPtr extract = FindScriptingMethodInClass(utility, "ExtractStackTrace", 0);
    if (utility == nullptr || extract == nullptr)
        return;
    ScriptingArguments noArguments;
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result = InvokeScriptingMethod(extract, utility, noArguments, &thrown, false);
    if (thrown != nullptr)
    {
        PrintToConsole("Failed to extract orvane stacktrace from Log message\n");
        return;
    }
    core::string extracted = ToEngineString(result);
    if (extracted.empty())
        return;
    if ((mode & kLogModeDontExtractStacktrace) == 0)
        extracted = FormatString("%s\n[%s line %d]", extracted.c_str(), file.c_str(), line);
    stacktrace = extracted;
    // Works on the raw trace with the location line included. If postprocessing fails, the raw
    // trace is already new while the stripped one keeps its old value.
    PostprocessManagedStackTrace(stacktrace.c_str(), strippedStacktrace);
}

// Creating and raising

ScriptingExceptionPtr CreateScriptingExceptionV(const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    char message[kExceptionMessageBufferSize];
    std::vsnprintf(message, sizeof(message), format, arguments);
    return CreateFromImage(GetScriptingCorlibImage(), nameSpace, className, message);
}

// A macro because va_start must stand in the variadic function itself and name its last parameter,
// which therefore has to be called format. It supplies the return statement too.
#define VOREL_CREATE_CORLIB_EXCEPTION(className)              \
    va_list arguments;                                         \
    va_start(arguments, format);                               \
    ScriptingExceptionPtr exception = CreateCorlibExceptionV(className, format, arguments); \
    va_end(arguments);                                         \
    return exception

ScriptingExceptionPtr CreateArgumentException(const char* format, ...) { VOREL_CREATE_CORLIB_EXCEPTION("ArgumentException"); }
ScriptingExceptionPtr CreateNullReferenceExceptionFormatted(const char* format, ...) { VOREL_CREATE_CORLIB_EXCEPTION("NullReferenceException"); }
ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...) { VOREL_CREATE_CORLIB_EXCEPTION("InvalidOperationException"); }

#undef VOREL_CREATE_CORLIB_EXCEPTION

ScriptingExceptionPtr CreateNullReferenceException()
{
    return CreateFromImage(GetScriptingCorlibImage(), "System", "NullReferenceException", "");
}

ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
{
    return reinterpret_cast<ScriptingExceptionPtr>(orvane_get_exception_argument_null(parameterName));
}

ScriptingExceptionPtr CreateVorelException(const char* format, ...)
{
    char message[kExceptionMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    // The class is looked up on each call. When it cannot be found, a plain System.Exception
    // carries the same message, so the text is not lost.
    ScriptingClassPtr vorelException = FindScriptingClassInAssembly(kCoreModuleAssembly, "VorelEngine", "VorelException");
    if (vorelException == nullptr)
        return CreateFromImage(GetScriptingCorlibImage(), "System", "Exception", message);
    return CreateFromImage(GetScriptingClassImage(vorelException), "VorelEngine", "VorelException", message);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ScriptingExceptionPtr exception = CreateCorlibExceptionV("ArgumentException", format, arguments);
    // The list must be ended before raising, because control does not come back from the next
    // call.
    va_end(arguments);
    RaiseScriptingException(exception);
}

void RaiseArgumentNullException(const char* parameterName) { RaiseScriptingException(CreateArgumentNullException(parameterName)); }
void RaiseNullReferenceException() { RaiseScriptingException(CreateNullReferenceException()); }

void RaiseVorelException(const char* format, ...)
{
    char message[kExceptionMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    // The text is already formatted, so it goes through "%s". Used as a format itself, a result
    // such as "50% done" would have its percent sign interpreted a second time.
    RaiseScriptingException(CreateVorelException("%s", message));
}

// The class name is resolved in the System namespace of the class library, and the call does not
// return to its caller.
void RaiseSystemExceptionV(const char* className, const char* format, va_list arguments)
{
    RaiseScriptingException(CreateCorlibExceptionV(className, format, arguments));
}
