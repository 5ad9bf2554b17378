/*
 * Tests the scalar generator's seeding, stepping and float mapping, then uses RandomState as the
 * reference for Rand4, whose closed-form seeding must match the word-by-word chain in each lane.
 * Expected values come from fixed states, except for the clock-seeded global one.
 */
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Random/Rand4.h"

#include <gtest/gtest.h>

TEST(Random, SeedChainsEachWordFromThePrevious)
{
    RandomState state;
    state.SetSeed(0);
    EXPECT_EQ(state.x, 0u);
    EXPECT_EQ(state.y, 1u);
    EXPECT_EQ(state.z, 1812433254u);
    EXPECT_EQ(state.w, 1900727103u);
}

TEST(Random, StepFollowsXorshift128)
{
    RandomState state = {1, 2, 3, 4};
    // t is 2049 and t >> 8 is 8, so the new w is 4 ^ 2049 ^ 8 = 2061.
    const uint32_t t = 1u ^ (1u << 11);
    const uint32_t expected = 4u ^ (4u >> 19) ^ t ^ (t >> 8);
    EXPECT_EQ(state.Get(), expected);
    EXPECT_EQ(state.x, 2u);
    EXPECT_EQ(state.y, 3u);
    EXPECT_EQ(state.z, 4u);
    EXPECT_EQ(state.w, expected);
}

TEST(Random, FloatCoversBothEnds)
{
    // With x = 0 the step gives w ^ (w >> 19): 0x7FFFFF from 0x7FFFF0, and 0 from 0.
    const RandomState allLowBitsNext = {0, 0, 0, 0x7FFFF0};
    const RandomState zeroNext = {0, 0, 0, 0};

    RandomState state = allLowBitsNext;
    EXPECT_EQ(state.GetFloat(), 1.0f);
    state = zeroNext;
    EXPECT_EQ(state.GetFloat(), 0.0f);

    state = allLowBitsNext;
    // GetRange runs backwards: a draw of 1 gives a, as 5 + 1 * (2 - 5) = 2, and a draw of 0 gives
    // b.
    EXPECT_EQ(state.GetRange(2.0f, 5.0f), 2.0f);
    state = zeroNext;
    EXPECT_EQ(state.GetRange(2.0f, 5.0f), 5.0f);
}

TEST(Random, FloatStaysInUnitRange)
{
    RandomState state;
    state.SetSeed(12345);
    for (int step = 0; step < 10000; ++step)
    {
        const float value = state.GetFloat();
        ASSERT_GE(value, 0.0f);
        // The mask and the divisor are both 8388607, so the largest draw is exactly 1.
        ASSERT_LE(value, 1.0f);
    }
}

TEST(Random, GlobalStateIsSeededAndShared)
{
    RandomState& global = GetGlobalRandom();
    EXPECT_EQ(&global, &GetGlobalRandom());
    // An all-zero state would step to itself and return 0 forever.
    EXPECT_FALSE(global.x == 0 && global.y == 0 && global.z == 0 && global.w == 0);
}

TEST(Rand4, SeedGivesEachLaneTheChainOfItsOwnSeed)
{
    Rand4 rand;
    rand.SetSeed(0);
    EXPECT_EQ(rand.x[0], 0u);
    EXPECT_EQ(rand.y[0], 1u);
    EXPECT_EQ(rand.z[0], 1812433254u);
    EXPECT_EQ(rand.w[0], 1900727103u);
    EXPECT_EQ(rand.x[1], 367u);

    // The closed form agrees with the step-by-step chain, wrap-around included.
    const uint32_t seeds[] = {0u, 1u, 0x9E3779B9u, 0xFFFFFFFFu};
    for (uint32_t seed : seeds)
    {
        rand.SetSeed(seed);
        for (int lane = 0; lane < 4; ++lane)
        {
            RandomState chain;
            // The lane seed wraps as in Rand4: 0xFFFFFFFF + 367 gives 366 for lane 1.
            chain.SetSeed(seed + 367u * lane);
            EXPECT_EQ(rand.x[lane], chain.x);
            EXPECT_EQ(rand.y[lane], chain.y);
            EXPECT_EQ(rand.z[lane], chain.z);
            EXPECT_EQ(rand.w[lane], chain.w);
        }
    }
}
