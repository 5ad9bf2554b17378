/*
 * Checks half-float conversion in both directions on exact values, ties, the subnormal end and
 * overflow.
 */
#include "Runtime/Math/Half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Half, ConvertsBothWaysWithTiesAwayFromZeroAndOverflowToInfinity)
{
    // 65520 lies midway between 65504, the largest finite half, and 65536; the tie rounds up, and
    // the carry turns 0x7bff into 0x7c00, infinity.
    const struct { float value; uint16_t half; } cases[] = {
        {1.0f, 0x3c00}, {-2.0f, 0xc000}, {0.0f, 0x0000}, {65504.0f, 0x7bff}, {65520.0f, 0x7c00}, {1e10f, 0x7c00},
        {5.9604645e-8f, 0x0001},           // smallest subnormal
        {2.9802322e-8f, 0x0001},           // half of it rounds away from zero
        {1.0f + 1.0f / 2048.0f, 0x3c01},   // a tie between 0x3c00 and 0x3c01
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(HalfToFloat(0x3c00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x0001), 5.9604645e-8f);
    EXPECT_EQ(HalfToFloat(0xc000), -2.0f);
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7c00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(std::numeric_limits<float>::quiet_NaN()))));
}
