#include "Classes/ProcessEntry.h"

#include <gtest/gtest.h>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Platform/iOS/AssertionHandler.h"
#include "Platform/iOS/DisplayLink.h"
#include "Platform/iOS/HostConfiguration.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
class ProcessEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetHostConfiguration();
        ClearAssertionReports();
    }

    void TearDown() override
    {
        ResetHostConfiguration();
        ClearAssertionReports();
        SetConsoleOutputHook(nullptr);
    }
};

TEST_F(ProcessEntryTest, SystemVersionFlagsAreSetUpToTheRunningVersion)
{
    struct Case
    {
        const char* version;
        int flagsSet;  // the first flagsSet of the twelve, in order
    };
    const Case cases[] = { { "9.0", 4 }, { "11.2.5", 12 }, { "8.0", 0 }, { "10.0.1", 6 }, { "12", 12 }, { "9.0.0", 4 } };
    for (const Case& c : cases)
    {
        GetHostConfiguration().systemVersion = c.version;
        InitAppShell();
        for (int version = 0; version < kSystemVersionCount; ++version)
            EXPECT_EQ(IsSystemVersionAtLeast(static_cast<SystemVersion>(version)), version < c.flagsSet) << c.version << " flag " << version;
    }
}

TEST_F(ProcessEntryTest, DisplayLinkWithoutPreferredRateGetsTheIntervalFallback)
{
    GetHostConfiguration().hasSetPreferredFramesPerSecond = false;
    EXPECT_FALSE(CADisplayLink::InstancesRespondToSetPreferredFramesPerSecond());
    InitAppShell();
    EXPECT_TRUE(CADisplayLink::InstancesRespondToSetPreferredFramesPerSecond());
    struct Case
    {
        int64_t rate;
        int64_t interval;
    };
    for (const Case& c : { Case { 30, 2 }, Case { 45, 1 }, Case { 20, 3 }, Case { 60, 1 } })
    {
        CADisplayLink link([] {});
        link.SetPreferredFramesPerSecond(c.rate);
        EXPECT_EQ(link.FrameInterval(), c.interval) << c.rate;
        EXPECT_EQ(link.RefreshesPerFrame(), c.interval) << c.rate;
    }
    CADisplayLink::ReplaceSetPreferredFramesPerSecond(nullptr);
}

TEST_F(ProcessEntryTest, ConsoleGoesToTheSystemLogOnlyWithoutATracer)
{
    GetHostConfiguration().processTraced = 1;
    InitAppShell();
    EXPECT_FALSE(IsConsoleRoutedToSystemLog());
    GetHostConfiguration().processTraced = 0;
    InitAppShell();
    EXPECT_TRUE(IsConsoleRoutedToSystemLog());
    EXPECT_TRUE(GetAssertionReports().empty());
}

TEST_F(ProcessEntryTest, FailingProcessQueryIsReportedAndCountsAsUntraced)
{
    GetHostConfiguration().processQueryFails = true;
    testing::internal::CaptureStderr();
    InitAppShell();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsConsoleRoutedToSystemLog());
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "junk == 0");
    EXPECT_EQ(GetAssertionReports()[0].source, "isDebuggerAttachedToConsole");
    EXPECT_NE(logged.find("junk == 0"), std::string::npos) << logged;
}
}
