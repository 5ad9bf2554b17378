/*
 * Pins the random helpers to exact generator states and checks the bounds of integer ranges. The
 * helpers take the state as a parameter, so the tests use local states and leave the shared
 * generator alone.
 */
#include "Runtime/Export/MathBindings.h"

#include <gtest/gtest.h>

#include "Runtime/Math/Random/Random.h"

namespace
{
bool SameState(const RandomState& a, const RandomState& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

TEST(MathBindingsTest, FloatsComeFromOneStepAndReachOne)
{
    RandomState state { 1, 2, 3, 4 };
    const float f = RandomBindings::Value(state);
    // One step shifts the words down and appends a new w. The value fits an xorshift step: 1 ^ (1
    // << 11) = 2049, and 4 ^ 2049 ^ (2049 >> 8) = 2061.
    EXPECT_TRUE(SameState(state, RandomState { 2, 3, 4, 2061 }));
    EXPECT_EQ(f, 2061 * 0x1.000002p-23f);

    RandomState again { 1, 2, 3, 4 };
    EXPECT_EQ(RandomBindings::Range(again, 0, 1), 1.0f - f);

    // The next w is 0x7FFFFF: every mantissa bit set.
    RandomState top { 0, 0, 0, 0x7FFFF0 };
    // 0x7FFFF0 shifted right by 19 is 0xF, which fills the four low bits that were clear.
    EXPECT_EQ(RandomBindings::Value(top), 1.0f);
}

TEST(MathBindingsTest, IntegerRangesStayInsideTheirBounds)
{
    const RandomState start { 1, 2, 3, 4 };
    RandomState state = start;
    EXPECT_EQ(RandomBindings::RangeInt(state, 5, 5), 5);
    EXPECT_TRUE(SameState(state, start));

    for (uint32_t seed = 1; seed < 200; ++seed)
    {
        state.SetSeed(seed);
        EXPECT_EQ(RandomBindings::RangeInt(state, 0, 1), 0);
        const int32_t reversed = RandomBindings::RangeInt(state, 10, 0);
        EXPECT_GE(reversed, 1);
        EXPECT_LE(reversed, 10);
        // The span is 2^32 - 1, too large for a signed 32-bit value. Just the upper bound is
        // tested, as no int32_t lies below the lower one.
        const int32_t wide = RandomBindings::RangeInt(state, INT32_MIN, INT32_MAX);
        EXPECT_LT(wide, INT32_MAX);
    }
}
}
