/*
 * Carries a diagnostic from the log call to the handlers and the console. LogString and
 * LogFormatted fill a LogEntry for LogMessage, which decides from the mode bits and the type's
 * policy which stack trace the entry gets; DispatchLogEntry then calls the handlers first and
 * prints second. The policies, the console hook and the script callback are shared by the whole
 * process, while the recursion depth and the jump buffer index belong to one thread. A failing
 * compiled job reports its exception the same way, then leaves by a long jump.
 */
#include "Runtime/Logging/LogSystem.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Strings/StringUtility.h"

static const char* const kLogTypeNames[kLogTypeCount] = { "Error", "Assert", "Warning", "Log", "Exception", "Debug" };

// Indexed by LogType, holding StackTraceLogType values: plain log entries start without a trace,
// the other types ask the script callback.
static int32_t s_StackTracePolicy[kLogTypeCount] = { 1, 1, 1, 0, 1, 1 };
// -1 leaves a type free to be set; another value locks it against SetStackTraceLogType.
static int32_t s_ForcedStackTracePolicy[kLogTypeCount] = { -1, -1, -1, -1, -1, -1 };
static std::atomic<ConsoleOutputHook> s_ConsoleOutputHook = nullptr;
static std::atomic<StackTraceCallback> s_StackTraceCallback = nullptr;
// Counted per thread, so that one thread logging from inside a handler does not cost another its
// messages.
static thread_local int32_t t_LogRecursionDepth = 0;

static const char kFullStacktraceText[] = "Stacktrace is not supported on this platform.";

static const int32_t kDefaultLongestPiece = 1023;

// Exception type, no stack trace, detailed console line, dispatched unchanged.
static const int32_t kJobCompilerExceptionMode = kLogModeStacktraceIsPostprocessed | kLogModeDontUseStacktrace | kLogModeScriptingException | kLogModeScriptingError;
static const char kJobCompilerExceptionHint[] =
    "This exception was thrown from a job compiled with the job compiler, which has limited exception support. "
    "Turn off the job compiler in the Jobs menu to see full exceptions and stack traces.";

// The pool is shared by the threads and each picks its buffer by index, so two threads running
// compiled jobs at once need different indexes.
static std::jmp_buf s_JobCompilerJumpBuffers[kJobCompilerJumpBufferCount];
static thread_local int32_t t_JobCompilerJumpBufferIndex = -1;

LogType LogTypeForMode(int32_t mode)
{
    // The order of the tests ranks the types when several bits are set. Mode 0x20001 has the
    // exception and error bits and comes out as an exception; an entry with none of the tested
    // bits is a plain log.
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x2951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

ConsoleLevel ConsoleLevelForMode(int32_t mode)
{
    // The ranking differs from LogTypeForMode: 0x405 is an error by type but prints at log level,
    // because the log bits are tested first. A script compile warning, 0x1000, is in none of these
    // masks and prints as an error.
    if (mode & 0x404)
        return kConsoleLevelLog;
    if (mode & 0x280)
        return kConsoleLevelWarning;
    if (mode & 0x200002)
        return kConsoleLevelAssert;
    return kConsoleLevelError;
}

const char* GetLogTypeName(LogType type)
{
    return (type >= 0 && type < kLogTypeCount) ? kLogTypeNames[type] : "";
}

static bool IsLogTypeInTable(LogType type)
{
    return type >= 0 && type < kLogTypeCount;
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    if (!IsLogTypeInTable(type))
        return kStackTraceLogNone;
    return static_cast<StackTraceLogType>(s_StackTracePolicy[type]);
}

void SetStackTraceLogTypeForAll(int32_t policy)
{
    for (int32_t type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(static_cast<LogType>(type), policy);
}

void SetStackTraceLogType(LogType type, int32_t policy)
{
    if (IsLogTypeInTable(type) && s_ForcedStackTracePolicy[type] == -1)
        s_StackTracePolicy[type] = policy;
}

void ForceStackTraceLogType(LogType type, int32_t policy)
{
    if (!IsLogTypeInTable(type))
        return;
    // Storing -1 only lifts the lock: the forced policy stays in effect until the next set.
    s_ForcedStackTracePolicy[type] = policy;
    if (policy != -1)
        s_StackTracePolicy[type] = policy;
}

void SetConsoleOutputHook(ConsoleOutputHook hook)
{
    s_ConsoleOutputHook.store(hook, std::memory_order_relaxed);
}

void PrintToConsoleWithLevel(int32_t level, const char* format, va_list arguments)
{
    // Loaded once, so that the null test and the call see the same hook even if another thread
    // replaces it between them.
    ConsoleOutputHook hook = s_ConsoleOutputHook.load(std::memory_order_relaxed);
    if (hook != nullptr)
    {
        // The hook may read its arguments to the end, and a va_list cannot be read twice, so
        // vfprintf below needs the untouched original.
        va_list hookArguments;
        va_copy(hookArguments, arguments);
        bool alsoToStdout = hook(level, format, hookArguments);
        va_end(hookArguments);
        if (!alsoToStdout)
            return;
    }
    FILE* out = stdout;
    if (out == nullptr)
        return;
    vfprintf(out, format, arguments);
    fflush(out);
}

#define VOREL_DEFINE_CONSOLE_PRINT(function, level)   \
    void function(const char* format, ...)            \
    {                                                 \
        va_list arguments;                            \
        va_start(arguments, format);                  \
        PrintToConsoleWithLevel(level, format, arguments); \
        va_end(arguments);                            \
    }

VOREL_DEFINE_CONSOLE_PRINT(PrintToConsole, kConsoleLevelPlain)
VOREL_DEFINE_CONSOLE_PRINT(PrintConsoleError, kConsoleLevelError)
VOREL_DEFINE_CONSOLE_PRINT(PrintConsoleAssert, kConsoleLevelAssert)
VOREL_DEFINE_CONSOLE_PRINT(PrintConsoleWarning, kConsoleLevelWarning)
VOREL_DEFINE_CONSOLE_PRINT(PrintConsoleLog, kConsoleLevelLog)

static void PrintAtLevel(ConsoleLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void PrintAtLevel(ConsoleLevel level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintToConsoleWithLevel(level, format, arguments);
    va_end(arguments);
}

static const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

static void PrintLogEntry(const LogEntry& entry, LogType type)
{
    ConsoleLevel level = ConsoleLevelForMode(entry.mode);
    bool detailed = s_StackTracePolicy[type] != kStackTraceLogNone || (entry.mode & (kLogModeScriptingError | kLogModeScriptingWarning)) != 0;
    if (!detailed)
    {
        PrintAtLevel(level, "%s\n", entry.message);
        return;
    }

    bool hasStacktrace = entry.stacktrace[0] != '\0';
    bool multiLine = hasStacktrace || strchr(entry.message, '\n') != nullptr;
    // The longest text, with an eleven-character negative number, takes 20 bytes with its
    // terminator.
    char errorText[32] = "";
    if (entry.errorNum != 0)
        snprintf(errorText, sizeof(errorText), "Error: %i ", entry.errorNum);
    const char* lineBreak = multiLine ? "\n" : "";
    const char* ending = multiLine ? "\n\n" : "\n";
    // The message and its stack trace make one text, as the format's first argument.
    if (hasStacktrace)
        PrintAtLevel(level, "%s\n%s %s(%sFilename: %s Line: %i)%s", entry.message, entry.stacktrace, lineBreak, errorText, entry.file, entry.line, ending);
    else
        PrintAtLevel(level, "%s %s(%sFilename: %s Line: %i)%s", entry.message, lineBreak, errorText, entry.file, entry.line, ending);
}

static void DispatchLogEntry(const LogEntry& original)
{
    // A log call made while two are in progress on this thread is lost.
    if (t_LogRecursionDepth >= 2)
        return;
    t_LogRecursionDepth++;

    // A copy, so that null texts can be replaced without touching the caller's entry. The handlers
    // and PrintLogEntry, which reads stacktrace[0], then receive no null text.
    LogEntry entry = original;
    entry.message = TextOrEmpty(entry.message);
    entry.strippedStacktrace = TextOrEmpty(entry.strippedStacktrace);
    entry.stacktrace = TextOrEmpty(entry.stacktrace);
    entry.file = TextOrEmpty(entry.file);

    LogType type = LogTypeForMode(entry.mode);
    // A handler that logs has its entry printed before this one, since the print comes after the
    // handlers.
    if (entry.passToHandlers)
        GetGlobalCallbacks().logHandlers.Invoke(entry, type, IsMainThread());
    PrintLogEntry(entry, type);

    t_LogRecursionDepth--;
}

// The ScriptOnly policy: the callback fills the stack traces and may replace the file and line;
// its strings live until the entry has been dispatched.
static void DispatchWithScriptStackTrace(LogEntry& entry, StackTraceCallback callback)
{
    core::string message = MakeStringWithLabel(TextOrEmpty(entry.message), kMemLog);
    core::string strippedStacktrace(kMemLog);
    core::string stacktrace(kMemLog);
    core::string file = MakeStringWithLabel(TextOrEmpty(entry.file), kMemLog);
    int32_t line = entry.line;
    callback(message, strippedStacktrace, stacktrace, entry.errorNum, file, line, entry.mode, entry.instanceID);

    entry.strippedStacktrace = strippedStacktrace.c_str();
    entry.stacktrace = stacktrace.c_str();
    entry.file = file.c_str();
    entry.line = line;
    DispatchLogEntry(entry);
}

void LogMessage(const LogEntry& entry)
{
    // Tested before kLogModeDontUseStacktrace, so an entry with both bits keeps the stack trace it
    // brought.
    if (entry.mode & kLogModeStacktraceIsPostprocessed)
    {
        DispatchLogEntry(entry);
        return;
    }

    LogEntry copy = entry;
    copy.strippedStacktrace = "";
    copy.stacktrace = "";
    if (entry.mode & kLogModeDontUseStacktrace)
    {
        DispatchLogEntry(copy);
        return;
    }

    // Full gives the fixed text below. ScriptOnly without a callback falls through to the last
    // dispatch with empty traces.
    int32_t policy = s_StackTracePolicy[LogTypeForMode(entry.mode)];
    if (policy == kStackTraceLogFull)
    {
        copy.strippedStacktrace = kFullStacktraceText;
        copy.stacktrace = kFullStacktraceText;
    }
    StackTraceCallback callback = s_StackTraceCallback.load(std::memory_order_relaxed);
    if (policy == kStackTraceLogScriptOnly && callback != nullptr)
    {
        DispatchWithScriptStackTrace(copy, callback);
        return;
    }
    DispatchLogEntry(copy);
}

void LogString(const core::string& message, int32_t errorNum, const char* file, int32_t line, int32_t mode,
    int32_t instanceID, int32_t secondValue, uint64_t identifier)
{
    // The entry borrows the text of message, so a handler that keeps it past the call must copy
    // it.
    LogEntry entry;
    entry.message = message.c_str();
    entry.errorNum = errorNum;
    entry.file = file;
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.secondValue = secondValue;
    entry.identifier = identifier;
    entry.passToHandlers = true;
    LogMessage(entry);
}

void SetStackTraceCallback(StackTraceCallback callback)
{
    s_StackTraceCallback.store(callback, std::memory_order_relaxed);
}

void LogFormatted(int32_t mode, int32_t instanceID, int32_t line, const char* format, ...)
{
    // Longer messages are cut at 2047 characters.
    char message[2048];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);

    LogEntry entry;
    entry.message = message;
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    LogMessage(entry);
}

// Skips runs of line breaks, then copies up to longestPiece characters to a buffer and prints them
// as a line, so blank lines disappear. 2500 characters without a break come out as 1023, 1023 and
// 454.
void PrintTextByLines(const char* text, int32_t longestPiece)
{
    if (text == nullptr)
        return;
    // Pieces of no characters would never advance through the text.
    if (longestPiece < 1)
        longestPiece = kDefaultLongestPiece;

    char stackPiece[kDefaultLongestPiece + 1];
    char* piece = stackPiece;
    // Widened before the 1 for the terminator is added, so that INT32_MAX does not overflow.
    if (longestPiece > kDefaultLongestPiece)
        piece = static_cast<char*>(AllocateWithLabel(static_cast<uint64_t>(longestPiece) + 1, 1, kMemTempAlloc, AllocateOptionMayFail, "", __LINE__));
    if (piece == nullptr)
    {
        // Without heap memory the text is still printed, in shorter pieces.
        piece = stackPiece;
        longestPiece = kDefaultLongestPiece;
    }

    const char* cursor = text;
    for (;;)
    {
        while (*cursor == '\r' || *cursor == '\n')
            ++cursor;
        if (*cursor == '\0')
            break;
        int32_t length = 0;
        while (length < longestPiece && cursor[length] != '\0' && cursor[length] != '\r' && cursor[length] != '\n')
            ++length;
        memcpy(piece, cursor, length);
        piece[length] = '\0';
        // Passed as an argument, since a percent sign in the text would otherwise be read as a
        // format.
        PrintToConsole("%s\n", piece);
        cursor += length;
    }

    if (piece != stackPiece)
        FreeWithLabel(piece, kMemTempAlloc);
}

// Reports the exception; a function of its own so that the message is released before the
// caller leaves the job by a long jump, which runs no destructors.
static void LogJobCompilerException(const char* exceptionTypeName, const char* exceptionMessage)
{
    core::string message = FormatString("%s: %s\n%s", TextOrEmpty(exceptionTypeName), TextOrEmpty(exceptionMessage), kJobCompilerExceptionHint);
    LogString(message, 0, "", -1, kJobCompilerExceptionMode, 0, 0, 0);
}

void ReportJobCompilerException(const char* exceptionTypeName, const char* exceptionMessage)
{
    LogJobCompilerException(exceptionTypeName, exceptionMessage);
    // The setter stores -1 for indexes outside the pool, so the sign test is enough to make the
    // array access valid.
    int32_t index = t_JobCompilerJumpBufferIndex;
    if (index < 0)
        return;
    // Cleared before the jump, so that a later report on this thread cannot jump to a function
    // that may have returned by then.
    t_JobCompilerJumpBufferIndex = -1;
    std::longjmp(s_JobCompilerJumpBuffers[index], 1);
}

std::jmp_buf* GetJobCompilerJumpBuffer(int32_t index)
{
    if (index < 0 || index >= kJobCompilerJumpBufferCount)
        return nullptr;
    return &s_JobCompilerJumpBuffers[index];
}

void SetJobCompilerJumpBufferIndex(int32_t index)
{
    t_JobCompilerJumpBufferIndex = (index >= 0 && index < kJobCompilerJumpBufferCount) ? index : -1;
}

int32_t GetJobCompilerJumpBufferIndex()
{
    return t_JobCompilerJumpBufferIndex;
}

void CleanupLogHandlers()
{
}
