#include "Runtime/Math/FloatMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Compares as the bits would: NaN equals NaN, and -0 differs from 0.
void ExpectSameFloat(float expected, float actual)
{
    if (std::isnan(expected))
    {
        EXPECT_TRUE(std::isnan(actual));
        return;
    }
    EXPECT_EQ(expected, actual);
    EXPECT_EQ(std::signbit(expected), std::signbit(actual));
}
}

TEST(FloatMath, ClampsKeepOrReplaceNaNAndNegativeZeroAsTheirContractsSay)
{
    const float nan = __builtin_nanf("");
    const float inf = __builtin_huge_valf();
    struct Case { float value, low, high, clamp, nanToLow; };
    const Case cases[] = {
        { 0.5f, 0.0f, 1.0f, 0.5f, 0.5f },
        { -2.0f, 0.0f, 1.0f, 0.0f, 0.0f },
        { 3.0f, 0.0f, 1.0f, 1.0f, 1.0f },
        { nan, 0.0f, 1.0f, nan, 0.0f },
        { -0.0f, 0.0f, 1.0f, -0.0f, 0.0f },
        { 0.0f, 0.0001f, inf, 0.0001f, 0.0001f },
        { inf, 0.0f, inf, inf, inf },
        { -inf, 1.0f, 4.0f, 1.0f, 1.0f },
        { nan, 1.0f, 4.0f, nan, 1.0f },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.value);
        ExpectSameFloat(test.clamp, Clamp(test.value, test.low, test.high));
        ExpectSameFloat(test.nanToLow, ClampNaNToLow(test.value, test.low, test.high));
        if (test.low == 0.0f && test.high == 1.0f)
            ExpectSameFloat(test.clamp, Clamp01(test.value));
    }
}
