#pragma once

#include <csetjmp>
#include <cstdarg>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// The central log call. Every engine diagnostic becomes a LogEntry, is classified by its mode
// bits, dispatched to the log handlers and printed on the console.

enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeDebug = 5,
    kLogTypeCount = 6,
};

enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// Mode bits most callers use.
enum LogMode : int32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeAssetImportError = 0x40,
    kLogModeAssetImportWarning = 0x80,
    kLogModeScriptingError = 0x100,
    kLogModeScriptingWarning = 0x200,
    kLogModeScriptingLog = 0x400,
    kLogModeScriptCompileError = 0x800,
    kLogModeScriptCompileWarning = 0x1000,
    kLogModeStickyError = 0x2000,
    kLogModeDontExtractStacktrace = 0x4000,
    kLogModeDontPreprocessCondition = 0x8000,
    kLogModeScriptingException = 0x20000,
    kLogModeDontUseStacktrace = 0x40000,
    kLogModeScriptingAssertion = 0x200000,
    kLogModeStacktraceIsPostprocessed = 0x400000,
};

// Console levels.
enum ConsoleLevel : int32_t
{
    kConsoleLevelError = 0,
    kConsoleLevelAssert = 1,
    kConsoleLevelWarning = 2,
    kConsoleLevelLog = 3,
    kConsoleLevelPlain = 5,
};

struct LogEntry
{
    const char* message = "";
    const char* strippedStacktrace = "";
    const char* stacktrace = "";
    int32_t errorNum = 0;
    const char* file = "";
    int32_t line = -1;
    int32_t mode = 0;
    int32_t instanceID = 0;
    int32_t secondValue = 0;
    uint64_t identifier = 0;
    bool passToHandlers = true;
};

void LogMessage(const LogEntry& entry);

// Logs an engine-string message with empty stack traces, handlers included.
void LogString(const core::string& message, int32_t errorNum, const char* file, int32_t line, int32_t mode,
    int32_t instanceID, int32_t secondValue = 0, uint64_t identifier = 0);

// Formats a message (printf style) and logs it with an empty file text.
void LogFormatted(int32_t mode, int32_t instanceID, int32_t line, const char* format, ...) __attribute__((format(printf, 4, 5)));

LogType LogTypeForMode(int32_t mode);
ConsoleLevel ConsoleLevelForMode(int32_t mode);
const char* GetLogTypeName(LogType type);

// Stack-trace policy per log type. A forced type keeps its forced policy until released with
// ForceStackTraceLogType(type, -1). Types outside the table are ignored.
StackTraceLogType GetStackTraceLogType(LogType type);
void SetStackTraceLogTypeForAll(int32_t policy);
void SetStackTraceLogType(LogType type, int32_t policy);
void ForceStackTraceLogType(LogType type, int32_t policy);

// Produces script stack traces for entries whose type has the ScriptOnly policy: it fills the
// two stack-trace strings and may replace the file and line. The scripting layer installs it
// while its runtime runs; null otherwise.
typedef void (*StackTraceCallback)(const core::string& message, core::string& strippedStacktrace, core::string& stacktrace,
    int32_t errorNum, core::string& file, int32_t& line, int32_t mode, int32_t instanceID);
void SetStackTraceCallback(StackTraceCallback callback);

// Console: printf-style output with a level; the app shell may redirect it through a hook that
// answers whether the text should also reach the standard output.
typedef bool (*ConsoleOutputHook)(int32_t level, const char* format, va_list arguments);
void SetConsoleOutputHook(ConsoleOutputHook hook);

void PrintToConsoleWithLevel(int32_t level, const char* format, va_list arguments);
void PrintToConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a long text one line at a time, pieces of at most longestPiece characters (-1: 1,023).
void PrintTextByLines(const char* text, int32_t longestPiece = -1);

// Reports an exception thrown inside a job built by the job compiler and leaves the job through
// the jump buffer the job runner recorded for this thread. On a thread with no recorded buffer
// it only reports, and returns.
void ReportJobCompilerException(const char* exceptionTypeName, const char* exceptionMessage);

// The job runner's jump buffers: it records one with setjmp, sets its index for the thread while
// compiled job code runs, and sets -1 afterwards. Indexes outside the pool count as none; the
// report clears the index before it jumps.
enum { kJobCompilerJumpBufferCount = 128 };
std::jmp_buf* GetJobCompilerJumpBuffer(int32_t index);  // null outside the pool
void SetJobCompilerJumpBufferIndex(int32_t index);
int32_t GetJobCompilerJumpBufferIndex();

// Shutdown hook of the log layer; it holds nothing that needs releasing.
void CleanupLogHandlers();
