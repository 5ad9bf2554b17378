/*
 * Checks the conversion with given timebases, then the platform clock, whose readings must not go
 * backwards.
 */
#include <gtest/gtest.h>

#include "Runtime/Profiler/TimeHelper.h"

namespace
{
TEST(TimeHelper, TicksConvertWithTheTimebase)
{
    // 24000000 * 125 is 3000000000, and a third of that is one second.
    EXPECT_EQ(ConvertTicksToNanoseconds(24000000u, 125, 3), 1000000000u);
    EXPECT_EQ(ConvertTicksToNanoseconds(24000000u, 125, 0), 0u);
    EXPECT_EQ(TicksToNanoseconds(0), 0u);
    EXPECT_EQ(TicksToNanoseconds(12345), 12345u) << "the platform ticks are nanoseconds";
    const uint64_t first = GetHighResolutionTicks();
    EXPECT_GE(GetHighResolutionTicks(), first);
}
}
