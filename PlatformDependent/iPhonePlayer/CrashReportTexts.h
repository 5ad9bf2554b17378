#pragma once
// What the platform's crash report carries: the managed exception that ended the process, and
// the analytics identifiers of the run, kept fresh by two callbacks that a start-up hook joins
// (the global managers loaded; every analytics session state change) and its clean-up leaves.
// Nothing in the player reads the record back; a crash reporter on the device would.
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct CrashReportTexts
{
    core::string exceptionType;
    core::string message;
    core::string stackTrace;
    bool set = false;

    core::string projectId;       // once the global managers are loaded
    core::string userId;          // at each analytics session state change
    core::string sessionId;
    core::string deviceId;        // "unknown" while user tracking is limited
    int32_t sessionState = 0;     // the state last reported
};

// Keeps UTF-8 copies of the three texts (null gives an empty text) and marks them set; main thread.
void StorePlatformTexts(ScriptingStringPtr exceptionType, ScriptingStringPtr message, ScriptingStringPtr stackTrace);
const CrashReportTexts& GetCrashReportTexts();

// Ends the process at once with a trap instruction.
[[noreturn]] void TrapProcess();
