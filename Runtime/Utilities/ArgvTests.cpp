#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/ScopedStackTracePolicies.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Each test installs its own arguments; the process's own arguments, batch mode and stack-trace
// policies come back afterwards.
class Argv : public testing::Test
{
protected:
    void SetUp() override
    {
        m_OriginalCount = GetCommandLineArgumentCount();
        m_OriginalArguments = GetCommandLineArguments();
        m_OriginalBatchMode = IsBatchMode();
    }

    void TearDown() override
    {
        SetupCommandLine(m_OriginalCount, m_OriginalArguments);
        SetBatchMode(m_OriginalBatchMode);
    }

    void Setup(std::initializer_list<const char*> arguments)
    {
        m_Arguments.assign(arguments.begin(), arguments.end());
        SetupCommandLine(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

    static std::vector<std::string> Values(const char* name)
    {
        std::vector<std::string> result;
        for (const core::string& value : GetCommandLineArgumentValues(name))
            result.emplace_back(value.data(), value.size());
        return result;
    }

    static std::vector<int> Policies()
    {
        std::vector<int> result;
        for (int type = 0; type < kLogTypeCount; ++type)
            result.push_back(GetStackTraceLogType(static_cast<LogType>(type)));
        return result;
    }

    // A known starting point: every type at ScriptOnly, nothing forced.
    static void ResetPolicies() { ScopedStackTracePolicies::SetAll(kStackTraceLogScriptOnly); }

private:
    std::vector<const char*> m_Arguments;
    int m_OriginalCount = 0;
    const char* const* m_OriginalArguments = nullptr;
    bool m_OriginalBatchMode = false;
    ScopedStackTracePolicies m_OriginalPolicies;
};
}

TEST_F(Argv, FlagsFollowTheirSwitchesWhateverTheLetterCase)
{
    const struct
    {
        const char* argument;
        bool batchMode;
        bool interactive;
    } cases[] = {
        { "-BATCHMODE", true, false },
        { "-batchmode", true, false },
        { "-runTests", false, false },
        { "-RUNEDITORTESTS", false, false },
        { "-automated", false, false },
        { "batchmode", false, true },  // no dash: not a switch
        { "-batchmodex", false, true },
        { "--batchmode", false, true },
    };
    for (const auto& row : cases)
    {
        Setup({ "app", row.argument });
        EXPECT_EQ(IsBatchMode(), row.batchMode) << row.argument;
        EXPECT_EQ(IsInteractiveSession(), row.interactive) << row.argument;
        EXPECT_FALSE(HasCommandLineArgument("app"));
    }

    Setup({ "app", "-batchmode" });
    SetBatchMode(false);
    EXPECT_FALSE(IsBatchMode());
    EXPECT_TRUE(HasCommandLineArgument("BatchMode"));
}

TEST_F(Argv, StackTraceLogTypeValueIsComparedWithItsCase)
{
    ResetPolicies();
    Setup({ "app", "-stackTraceLogType", "full" });
    EXPECT_EQ(Policies(), std::vector<int>(kLogTypeCount, kStackTraceLogScriptOnly));

    Setup({ "app", "-stackTraceLogType", "Full" });
    EXPECT_EQ(Policies(), std::vector<int>(kLogTypeCount, kStackTraceLogFull));

    Setup({ "app", "-STACKTRACELOGTYPE", "None" });
    EXPECT_EQ(Policies(), std::vector<int>(kLogTypeCount, kStackTraceLogNone));
}

TEST_F(Argv, ForceFullStacktraceTakesTheKnownTypeNamesUpToTheNextSwitch)
{
    ResetPolicies();
    Setup({ "app", "-forceFullStacktrace", "Error", "Warning", "error", "-x", "Log" });
    EXPECT_EQ(Policies(), (std::vector<int>{ 2, 1, 2, 1, 1, 1 }));

    // Forced types keep their policy when all others change.
    Setup({ "app", "-stackTraceLogType", "None" });
    EXPECT_EQ(Policies(), (std::vector<int>{ 2, 0, 2, 0, 0, 0 }));
}

TEST_F(Argv, ValuesFollowTheFirstOccurrenceUpToTheNextSwitch)
{
    Setup({ "app", "-a", "-b", "-3", "-", "x", "", "y", "-c", "1", "-a", "late", "-d", "-\xC3\xA9" });

    EXPECT_EQ(Values("a"), std::vector<std::string>{});
    EXPECT_EQ(Values("B"), (std::vector<std::string>{ "-3", "-", "x" }));
    EXPECT_EQ(Values("c"), (std::vector<std::string>{ "1" }));
    EXPECT_EQ(Values("d"), std::vector<std::string>{});  // a dash and a non-ASCII byte is a switch
    EXPECT_EQ(Values("missing"), std::vector<std::string>{});

    core::string none = GetCommandLineArgumentValue("a");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.get_memory_label(), MemLabelId(kMemString));
    EXPECT_EQ(GetCommandLineArgumentValue("b"), "-3");
    EXPECT_TRUE(GetCommandLineArgumentValue("missing").empty());
    EXPECT_STREQ(GetCommandLineArgumentFirstValue("c"), "1");
    EXPECT_EQ(GetCommandLineArgumentFirstValue("d"), nullptr);
}
