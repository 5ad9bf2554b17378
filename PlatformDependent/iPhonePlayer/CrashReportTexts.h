#pragma once
// What the platform's crash report carries about the managed exception that ended the process.
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct CrashReportTexts
{
    core::string exceptionType;
    core::string message;
    core::string stackTrace;
    bool set = false;
};

// Keeps UTF-8 copies of the three texts (null gives an empty text) and marks them set; main thread.
void StorePlatformTexts(ScriptingStringPtr exceptionType, ScriptingStringPtr message, ScriptingStringPtr stackTrace);
const CrashReportTexts& GetCrashReportTexts();

// Ends the process at once with a trap instruction.
[[noreturn]] void TrapProcess();
