#include "Runtime/Utilities/Argv.h"

#include <cstring>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
struct CommandLine
{
    int argumentCount = 0;
    const char* const* arguments = nullptr;
    bool batchMode = false;
    bool testRun = false;
    bool automated = false;
};

CommandLine s_CommandLine;

bool IsSwitch(const char* argument, const char* name)
{
    return argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

int FindSwitch(const char* name)
{
    for (int index = 0; index < s_CommandLine.argumentCount; ++index)
    {
        if (IsSwitch(s_CommandLine.arguments[index], name))
            return index;
    }
    return -1;
}

// An argument is a value unless it is empty or a dash followed by something other than a digit.
bool IsValue(const char* argument)
{
    if (argument[0] == '\0')
        return false;
    if (argument[0] != '-')
        return true;
    char next = argument[1];
    return next == '\0' || (next >= '0' && next <= '9');
}

void ApplyStackTraceSwitches()
{
    static const char* const kPolicyNames[] = { "None", "ScriptOnly", "Full" };
    if (const char* policy = GetCommandLineArgumentFirstValue("stackTraceLogType"))
    {
        for (int value = 0; value < 3; ++value)
        {
            if (strcmp(policy, kPolicyNames[value]) == 0)
                SetStackTraceLogTypeForAll(value);
        }
    }

    int index = FindSwitch("forceFullStacktrace");
    if (index < 0)
        return;
    for (++index; index < s_CommandLine.argumentCount && IsValue(s_CommandLine.arguments[index]); ++index)
    {
        for (int type = 0; type < kLogTypeCount; ++type)
        {
            if (strcmp(s_CommandLine.arguments[index], GetLogTypeName(static_cast<LogType>(type))) == 0)
                ForceStackTraceLogType(static_cast<LogType>(type), kStackTraceLogFull);
        }
    }
}
}

void SetupCommandLine(int argc, const char* const* argv)
{
    s_CommandLine.argumentCount = argc;
    s_CommandLine.arguments = argv;
    s_CommandLine.batchMode = HasCommandLineArgument("batchmode");
    s_CommandLine.testRun = HasCommandLineArgument("runTests") || HasCommandLineArgument("runEditorTests");
    s_CommandLine.automated = HasCommandLineArgument("automated");
    ApplyStackTraceSwitches();
}

bool HasCommandLineArgument(const char* name)
{
    return FindSwitch(name) >= 0;
}

const char* GetCommandLineArgumentFirstValue(const char* name)
{
    int index = FindSwitch(name);
    if (index < 0 || index + 1 >= s_CommandLine.argumentCount)
        return nullptr;
    const char* candidate = s_CommandLine.arguments[index + 1];
    return IsValue(candidate) ? candidate : nullptr;
}

StringVector GetCommandLineArgumentValues(const char* name)
{
    StringVector values;
    int index = FindSwitch(name);
    if (index < 0)
        return values;
    for (++index; index < s_CommandLine.argumentCount && IsValue(s_CommandLine.arguments[index]); ++index)
        values.push_back(core::string(s_CommandLine.arguments[index]));
    return values;
}

core::string GetCommandLineArgumentValue(const char* name)
{
    const char* value = GetCommandLineArgumentFirstValue(name);
    return value != nullptr ? core::string(value) : core::string(kMemString);
}

int GetCommandLineArgumentCount()
{
    return s_CommandLine.argumentCount;
}

const char* const* GetCommandLineArguments()
{
    return s_CommandLine.arguments;
}

bool IsBatchMode()
{
    return s_CommandLine.batchMode;
}

void SetBatchMode(bool batchMode)
{
    s_CommandLine.batchMode = batchMode;
}

bool IsInteractiveSession()
{
    return !s_CommandLine.batchMode && !s_CommandLine.testRun && !s_CommandLine.automated;
}
