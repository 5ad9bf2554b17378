#include "PlatformDependent/iPhonePlayer/CrashReportTexts.h"

#include "Runtime/Scripting/ScriptingStrings.h"

namespace
{
CrashReportTexts& Texts()
{
    static CrashReportTexts s_Texts;
    return s_Texts;
}
}

void StorePlatformTexts(ScriptingStringPtr exceptionType, ScriptingStringPtr message, ScriptingStringPtr stackTrace)
{
    CrashReportTexts& texts = Texts();
    texts.exceptionType = ScriptingStringToEngineString(exceptionType);
    texts.message = ScriptingStringToEngineString(message);
    texts.stackTrace = ScriptingStringToEngineString(stackTrace);
    texts.set = true;
}

const CrashReportTexts& GetCrashReportTexts() { return Texts(); }

void TrapProcess()
{
    __builtin_trap();
}
