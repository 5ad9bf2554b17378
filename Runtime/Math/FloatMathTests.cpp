/*
 * Checks the scalar clamps and the integer range test with tables of edge values. Each row holds
 * an input and the result expected from every function under test, so a single row shows where
 * their contracts part. Float results go through a comparison that also tells NaN and the sign of
 * zero apart.
 */
#include "Runtime/Math/FloatMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Compares as the bits would: NaN equals NaN, and -0 differs from 0.
void ExpectSameFloat(float expected, float actual)
{
    // NaN is unequal even to itself, so it has to be handled before the equality check.
    if (std::isnan(expected))
    {
        EXPECT_TRUE(std::isnan(actual));
        return;
    }
    EXPECT_EQ(expected, actual);
    // EXPECT_EQ takes -0 and 0 as equal; only the sign bit separates them.
    EXPECT_EQ(std::signbit(expected), std::signbit(actual));
}
}

TEST(FloatMath, ClampsKeepOrReplaceNaNAndNegativeZeroAsTheirContractsSay)
{
    const float nan = __builtin_nanf("");
    const float inf = __builtin_huge_valf();
    // The two expected columns differ only in the NaN and -0 rows: Clamp passes those values
    // through, while ClampNaNToLow returns low.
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
        // Clamp01 has fixed bounds, so it can share only the rows whose range is [0, 1].
        if (test.low == 0.0f && test.high == 1.0f)
            ExpectSameFloat(test.clamp, Clamp01(test.value));
    }
}

TEST(FloatMath, FitsIntegerTakesWhatACastKeepsAndRefusesTheRest)
{
    const double nan = __builtin_nan("");
    const double inf = __builtin_huge_val();
    struct Case { double value; bool int16, int32, uint32, int64, uint64; };
    // The cast drops the fraction before the range matters: 32767.9 becomes 32767 and fits
    // int16_t, and -32768.9 becomes -32768 and fits too. -0.5 becomes -0, which is not below 0, so
    // even the unsigned types take it.
    const Case cases[] = {
        { 0.0, true, true, true, true, true },
        { 32767.9, true, true, true, true, true },
        { 32768.0, false, true, true, true, true },
        { -32768.9, true, true, false, true, false },
        { -32769.0, false, true, false, true, false },
        { 2147483647.0, false, true, true, true, true },
        { 2147483648.0, false, false, true, true, true },
        { -2147483648.0, false, true, false, true, false },
        { -2147483649.0, false, false, false, true, false },
        { -0.5, true, true, true, true, true },
        { -1.0, true, true, false, true, false },
        { -5.0, true, true, false, true, false },
        { 4294967295.5, false, false, true, true, true },
        { 4294967296.0, false, false, false, true, true },
        { 9223372036854774784.0, false, false, false, true, true },  // the largest double below 2^63
        { 9223372036854775808.0, false, false, false, false, true },
        { -9223372036854775808.0, false, false, false, true, false },
        { 18446744073709549568.0, false, false, false, false, true },  // the largest double below 2^64
        { 18446744073709551616.0, false, false, false, false, false },
        { 1e30, false, false, false, false, false },
        { 1e300, false, false, false, false, false },
        { -1e300, false, false, false, false, false },
        { inf, false, false, false, false, false },
        { -inf, false, false, false, false, false },
        { nan, false, false, false, false, false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FitsInteger<int16_t>(c.value), c.int16) << c.value;
        EXPECT_EQ(FitsInteger<int32_t>(c.value), c.int32) << c.value;
        EXPECT_EQ(FitsInteger<uint32_t>(c.value), c.uint32) << c.value;
        EXPECT_EQ(FitsInteger<int64_t>(c.value), c.int64) << c.value;
        EXPECT_EQ(FitsInteger<uint64_t>(c.value), c.uint64) << c.value;
    }
    // Floats widen to double exactly: 1.5e9 lies below 2^31 and fits, 3.0e9 lies above it and does
    // not.
    EXPECT_TRUE(FitsInteger<int32_t>(3.0e9f / 2.0f));
    EXPECT_FALSE(FitsInteger<int32_t>(3.0e9f));
}
