#include "Runtime/Logging/LogSystem.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Threads/ThreadUtility.h"

static const char* const kLogTypeNames[kLogTypeCount] = { "Error", "Assert", "Warning", "Log", "Exception", "Debug" };

static int32_t s_StackTracePolicy[kLogTypeCount] = { 1, 1, 1, 0, 1, 1 };
static int32_t s_ForcedStackTracePolicy[kLogTypeCount] = { -1, -1, -1, -1, -1, -1 };
static ConsoleOutputHook s_ConsoleOutputHook = nullptr;
static thread_local int32_t t_LogRecursionDepth = 0;

static const char kFullStacktraceText[] = "Stacktrace is not supported on this platform.";

LogType LogTypeForMode(int32_t mode)
{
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

StackTraceLogType GetStackTraceLogType(LogType type)
{
    return static_cast<StackTraceLogType>(s_StackTracePolicy[type]);
}

void SetStackTraceLogTypeForAll(int32_t policy)
{
    for (int32_t type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(static_cast<LogType>(type), policy);
}

void SetStackTraceLogType(LogType type, int32_t policy)
{
    if (s_ForcedStackTracePolicy[type] == -1)
        s_StackTracePolicy[type] = policy;
}

void ForceStackTraceLogType(LogType type, int32_t policy)
{
    s_ForcedStackTracePolicy[type] = policy;
    if (policy != -1)
        s_StackTracePolicy[type] = policy;
}

void SetConsoleOutputHook(ConsoleOutputHook hook)
{
    s_ConsoleOutputHook = hook;
}

void PrintToConsoleWithLevel(int32_t level, const char* format, va_list arguments)
{
    if (s_ConsoleOutputHook != nullptr)
    {
        va_list hookArguments;
        va_copy(hookArguments, arguments);
        bool alsoToStdout = s_ConsoleOutputHook(level, format, hookArguments);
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

static void DispatchLogEntry(const LogEntry& entry)
{
    if (t_LogRecursionDepth >= 2)
        return;
    t_LogRecursionDepth++;

    LogType type = LogTypeForMode(entry.mode);
    ConsoleLevel level = ConsoleLevelForMode(entry.mode);

    if (s_StackTracePolicy[type] != 0 || (entry.mode & 0x300) != 0)
    {
        bool hasStacktrace = entry.stacktrace != nullptr && entry.stacktrace[0] != '\0';
        bool multiLine = hasStacktrace || strchr(entry.message, '\n') != nullptr;
        char errorText[32] = "";
        if (entry.errorNum != 0)
            snprintf(errorText, sizeof(errorText), "Error: %i ", entry.errorNum);
        if (hasStacktrace)
            PrintAtLevel(level, "%s\n%s %s(%sFilename: %s Line: %i)%s", entry.message, entry.stacktrace,
                multiLine ? "\n" : "", errorText, entry.file, entry.line, multiLine ? "\n\n" : "\n");
        else
            PrintAtLevel(level, "%s %s(%sFilename: %s Line: %i)%s", entry.message,
                multiLine ? "\n" : "", errorText, entry.file, entry.line, multiLine ? "\n\n" : "\n");
    }
    else
    {
        PrintAtLevel(level, "%s\n", entry.message);
    }

    t_LogRecursionDepth--;
}

void LogMessage(const LogEntry& entry)
{
    if (entry.mode & kLogModeStacktraceIsPostprocessed)
    {
        DispatchLogEntry(entry);
        return;
    }

    LogEntry copy = entry;
    copy.strippedStacktrace = "";
    copy.stacktrace = "";
    if ((entry.mode & kLogModeDontUseStacktrace) == 0)
    {
        if (s_StackTracePolicy[LogTypeForMode(entry.mode)] == kStackTraceLogFull)
        {
            copy.strippedStacktrace = kFullStacktraceText;
            copy.stacktrace = kFullStacktraceText;
        }
    }
    DispatchLogEntry(copy);
}

void LogFormatted(int32_t mode, int32_t instanceID, int32_t line, const char* format, ...)
{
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

void PrintTextByLines(const char* text, int32_t longestPiece)
{
    if (longestPiece < 0)
        longestPiece = 1023;
    char piece[4096];
    if (longestPiece > static_cast<int32_t>(sizeof(piece)) - 1)
        longestPiece = sizeof(piece) - 1;

    const char* cursor = text;
    for (;;)
    {
        while (*cursor == '\r' || *cursor == '\n')
            ++cursor;
        if (*cursor == '\0')
            return;
        int32_t length = 0;
        while (length < longestPiece && cursor[length] != '\0' && cursor[length] != '\r' && cursor[length] != '\n')
            ++length;
        memcpy(piece, cursor, length);
        piece[length] = '\0';
        PrintToConsole("%s\n", piece);
        cursor += length;
    }
}

void CleanupLogHandlers()
{
}
