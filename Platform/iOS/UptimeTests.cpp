/*
 * Checks that the uptime and tick clocks stand still while held, move by the amounts given and do
 * not fall back on release, and that one tick is one nanosecond.
 */
#include <gtest/gtest.h>

#include "Platform/iOS/MachTime.h"
#include "Platform/iOS/Uptime.h"

namespace
{
TEST(Uptime, HeldClockMovesOnlyByHandAndResumesWithoutStepBack)
{
    HoldUptime();
    const double held = GetUptimeSeconds();
    EXPECT_EQ(GetUptimeSeconds(), held);
    AdvanceHeldUptime(0.25);
    EXPECT_DOUBLE_EQ(GetUptimeSeconds(), held + 0.25);
    // A negative step is ignored: the reading stays at held + 0.25.
    AdvanceHeldUptime(-1.0);
    EXPECT_DOUBLE_EQ(GetUptimeSeconds(), held + 0.25);
    ReleaseUptime();
    // Real time may pass after the release, so the test asks for no less rather than for equality.
    EXPECT_GE(GetUptimeSeconds(), held + 0.25);
}

TEST(MachTime, HeldTicksMoveOnlyByHandAndResumeWithoutStepBack)
{
    HoldAbsoluteTime();
    const uint64_t held = mach_absolute_time();
    EXPECT_EQ(mach_absolute_time(), held);
    AdvanceHeldAbsoluteTime(5000000);
    EXPECT_EQ(mach_absolute_time(), held + 5000000);
    ReleaseAbsoluteTime();
    EXPECT_GE(mach_absolute_time(), held + 5000000);
}

TEST(MachTime, TicksAreMonotonicNanosecondsWithUnitTimebase)
{
    // Zeroed first, so the ones checked below must come from the call.
    mach_timebase_info_data_t info = { 0, 0 };
    EXPECT_EQ(mach_timebase_info(&info), 0);
    EXPECT_EQ(info.numer, 1u);
    EXPECT_EQ(info.denom, 1u);
    EXPECT_NE(mach_timebase_info(nullptr), 0);
    const uint64_t first = mach_absolute_time();
    EXPECT_GE(mach_absolute_time(), first);
}
}
