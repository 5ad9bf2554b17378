#include "Runtime/Export/DebugBindings.h"

#include "PlatformDependent/iPhonePlayer/CrashReportTexts.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
constexpr const char* kManagedLogFile = "Runtime/Export/Debug.bindings";
constexpr int32_t kManagedLogLine = 43;

// Managed entries come with their own stack trace, so the log call does not extract one; an
// unknown type is logged as an assert.
int32_t LogModeForManagedLogType(int32_t logType)
{
    switch (logType)
    {
        case 0: return kLogModeScriptingError | kLogModeDontExtractStacktrace;
        case 2: return kLogModeScriptingWarning | kLogModeDontExtractStacktrace;
        case 3: return kLogModeScriptingLog | kLogModeDontExtractStacktrace;
        case 4: return kLogModeScriptingException | kLogModeDontExtractStacktrace;
        default: return kLogModeScriptingAssertion | kLogModeDontExtractStacktrace;
    }
}

// Instance ids are read on the main thread only.
int32_t ContextInstanceID(ScriptingObjectPtr context) { return IsMainThread() ? GetInstanceIDFromScriptingWrapper(context) : 0; }

void DebugLogHandler_Internal_Log(int32_t logType, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const core::string text = ScriptingStringToEngineString(message);
    LogEntry entry;
    entry.message = text.c_str();
    entry.file = kManagedLogFile;
    entry.line = kManagedLogLine;
    entry.mode = LogModeForManagedLogType(logType);
    entry.instanceID = ContextInstanceID(context);
    LogMessage(entry);
}

void DebugLogHandler_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    if (exception == nullptr)
        return;
    LogScriptingException(exception, ContextInstanceID(context));
}

// Console output of managed code, printed as it comes: no line break is added.
void VorelLogWriter_WriteStringToVorelLogImpl(ScriptingStringPtr text)
{
    const core::string engineText = ScriptingStringToEngineString(text);
    PrintToConsole("%s", engineText.c_str());
}

// The managed side's last resort: on the main thread the process ends with the texts kept for the
// crash report; other threads leave the exception to their own handling.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler(ScriptingStringPtr exceptionType, ScriptingStringPtr message,
    ScriptingStringPtr stackTrace)
{
    if (!IsMainThread())
        return;
    StorePlatformTexts(exceptionType, message, stackTrace);
    TrapProcess();
}

// False before the build settings are loaded.
bool Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettings();
    return settings != nullptr && settings->isDebugBuild;
}

// This host draws no debug lines.
void Debug_DrawLine_Injected(const void*, const void*, const void*, float, bool) {}
}

void RegisterDebugBindings()
{
    RegisterInternalCall("VorelEngine.DebugLogHandler::Internal_Log", reinterpret_cast<const void*>(&DebugLogHandler_Internal_Log));
    RegisterInternalCall("VorelEngine.DebugLogHandler::Internal_LogException", reinterpret_cast<const void*>(&DebugLogHandler_Internal_LogException));
    RegisterInternalCall("VorelEngine.VorelLogWriter::WriteStringToVorelLogImpl",
        reinterpret_cast<const void*>(&VorelLogWriter_WriteStringToVorelLogImpl));
    RegisterInternalCall("VorelEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
        reinterpret_cast<const void*>(&UnhandledExceptionHandler_NativeUnhandledExceptionHandler));
    RegisterInternalCall("VorelEngine.Debug::get_isDebugBuild", reinterpret_cast<const void*>(&Debug_get_isDebugBuild));
    RegisterInternalCall("VorelEngine.Debug::DrawLine_Injected", reinterpret_cast<const void*>(&Debug_DrawLine_Injected));
}
