#pragma once

#include <cstdarg>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// What a managed exception turns into for the log.
struct ScriptingExceptionInfo
{
    core::string message;
    core::string strippedStacktrace;
    core::string stacktrace;
    int32_t errorNum = 0;
    core::string file;
    int32_t line = 0;
};

// Log mode of a logged managed exception: exception type, scripting error, brings its own stack traces.
enum : int32_t { kScriptingExceptionLogMode = 0x420100 };

void GetExceptionMessageAndStackTrace(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);
// One log entry for the exception, against the context object; prefix may be null.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix = nullptr,
    bool callHandlers = true);
// Leaves out unchanged when the managed post-processing is unavailable or fails.
void PostprocessManagedStackTrace(const char* rawStacktrace, core::string& out);
// The log system's stack-trace callback while the managed runtime runs.
void ExtractManagedStackTrace(const core::string& message, core::string& strippedStacktrace, core::string& stacktrace,
    int32_t errorNum, core::string& file, int32_t& line, int32_t mode, int32_t instanceID);

// Managed exceptions with printf-style messages (at most 5119 characters survive).
ScriptingExceptionPtr CreateScriptingExceptionV(const char* nameSpace, const char* className, const char* format, va_list arguments);
ScriptingExceptionPtr CreateArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullReferenceExceptionFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullReferenceException();
ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName);
// VorelEngine.VorelException of the core module; System.Exception when that assembly is not loaded.
ScriptingExceptionPtr CreateVorelException(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseVorelException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSystemExceptionV(const char* className, const char* format, va_list arguments);
