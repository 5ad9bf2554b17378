/*
 * Checks that both test-controlled clocks stand still while held, move by exactly the amount
 * advanced and never fall below the held value after release. Holds are process-wide, so each test
 * that holds a clock releases it before it ends.
 */
#include <gtest/gtest.h>

#include "Platform/iOS/System/MachTime.h"
#include "Platform/iOS/System/Uptime.h"

namespace
{
int64_t Microseconds(const TimeValue& time)
{
    return time.seconds * 1000000 + time.microseconds;
}

int64_t UptimeMicroseconds()
{
    // The boot time cancels out of the difference, leaving the time since boot, the part that a
    // hold controls.
    return Microseconds(ReadTimeOfDay()) - Microseconds(ReadBootTime());
}

TEST(Uptime, HeldClockMovesOnlyByHandAndResumesWithoutStepBack)
{
    HoldUptime();
    const int64_t held = UptimeMicroseconds();
    EXPECT_EQ(UptimeMicroseconds(), held);
    AdvanceHeldUptime(0.25);
    EXPECT_EQ(UptimeMicroseconds(), held + 250000);
    // A negative advance is ignored, so the total stays at 250000 microseconds.
    AdvanceHeldUptime(-1.0);
    EXPECT_EQ(UptimeMicroseconds(), held + 250000);
    const TimeValue wall = ReadTimeOfDay();
    EXPECT_GE(wall.microseconds, 0);
    EXPECT_LT(wall.microseconds, 1000000);
    ReleaseUptime();
    // The clock runs again here, so only a lower bound can be checked.
    EXPECT_GE(UptimeMicroseconds(), held + 250000);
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
    mach_timebase_info_data_t info = { 0, 0 };
    EXPECT_EQ(mach_timebase_info(&info), 0);
    EXPECT_EQ(info.numer, 1u);
    EXPECT_EQ(info.denom, 1u);
    EXPECT_NE(mach_timebase_info(nullptr), 0);
    const uint64_t first = mach_absolute_time();
    EXPECT_GE(mach_absolute_time(), first);
}
}
