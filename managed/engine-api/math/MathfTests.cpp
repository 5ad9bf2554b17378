/*
 * Fixes the edge results of the float helpers: rounding of halves, saturation, wrapping, NaN
 * handling and the limits of one smoothing step. The functions are pure arithmetic and get their
 * time step as an argument here, so no managed runtime is started.
 */
#include "managed/engine-api/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using VorelEngine::Mathf;

const float kNaN = std::nanf("");
const float kInfinity = std::numeric_limits<float>::infinity();

TEST(MathfTest, ConversionsToIntegersRoundAndSaturate)
{
    struct Case { float input; int32_t ceil, floor, round; };
    // 2.5 and 3.5 round to their even neighbours 2 and 4. The last input is the largest float
    // below 2 to the 31st, so it must convert exactly instead of saturating.
    const Case cases[] = {
        { -0.5f, 0, -1, 0 },
        { 2.5f, 3, 2, 2 },
        { 3.5f, 4, 3, 4 },
        { 0.2f, 1, 0, 0 },
        { 3e9f, INT32_MAX, INT32_MAX, INT32_MAX },
        { -3e9f, INT32_MIN, INT32_MIN, INT32_MIN },
        { kInfinity, INT32_MAX, INT32_MAX, INT32_MAX },
        { -kInfinity, INT32_MIN, INT32_MIN, INT32_MIN },
        { kNaN, 0, 0, 0 },
        { 2147483520.0f, 2147483520, 2147483520, 2147483520 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf::CeilToInt(c.input), c.ceil) << c.input;
        EXPECT_EQ(Mathf::FloorToInt(c.input), c.floor) << c.input;
        EXPECT_EQ(Mathf::RoundToInt(c.input), c.round) << c.input;
    }
    EXPECT_EQ(Mathf::Round(2.5f), 2.0f);
    EXPECT_EQ(Mathf::Round(-2.5f), -2.0f);
    EXPECT_EQ(Mathf::Round(1.5f), 2.0f);
}

TEST(MathfTest, AnglesWrapIntoTheShortestTurn)
{
    struct Case { float current, target, delta; };
    // A difference of exactly 180 stays positive, and 540 wraps to the same half turn.
    const Case cases[] = { { 0, 540, 180 }, { 0, 180, 180 }, { 10, 350, -20 }, { 350, 10, 20 } };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta) << c.current << " " << c.target;
    // The turn from 350 to 10 is +20, so halfway is 360, which is not wrapped back to 0.
    EXPECT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_EQ(Mathf::Repeat(370, 360), 10.0f);
    EXPECT_EQ(Mathf::Repeat(-10, 360), 350.0f);
    EXPECT_TRUE(std::isnan(Mathf::Repeat(5, 0)));
}

TEST(MathfTest, ApproximatelyIsRelativeAwayFromZero)
{
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000009f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.000002f));
    // The tolerance scales with the larger value, here about 1e-36, far below the difference of
    // 1e-30.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
}

TEST(MathfTest, ClampsTestTheMinimumFirst)
{
    // 5 is below the minimum of 10, so the maximum of 0 is not consulted.
    EXPECT_EQ(Mathf::Clamp(5.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_EQ(Mathf::Clamp(int32_t(7), 0, 5), 5);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(kNaN)));
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0, 10, 15), 1.0f);
    // A descending range works too: (2.5 - 10) / (0 - 10) = 0.75.
    EXPECT_EQ(Mathf::InverseLerp(10, 0, 2.5f), 0.75f);
}

TEST(MathfTest, SignAndAbsKeepTheirEdgeValues)
{
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(kNaN), -1.0f);
    // The positive counterpart does not fit in 32 bits, so negation wraps back to the same value.
    EXPECT_EQ(Mathf::Abs(INT32_MIN), INT32_MIN);
    EXPECT_FALSE(std::signbit(Mathf::Abs(-0.0f)));
    EXPECT_TRUE(std::isnan(Mathf::Sqrt(-1)));
    EXPECT_EQ(Mathf::Atan2(1, 0), static_cast<float>(M_PI / 2));
}

TEST(MathfTest, SmoothDampApproachesWithoutPassingTheTarget)
{
    float velocity = 0;
    // Starting at rest, this step covers only about 0.08 of the distance of 10.
    const float first = Mathf::SmoothDamp(0, 10, &velocity, 0.3f, kInfinity, 0.02f);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 10.0f);
    EXPECT_GT(velocity, 0.0f);

    // A large step would pass 10, so it stops there and the spring is at rest.
    velocity = 500;
    EXPECT_EQ(Mathf::SmoothDamp(9.9f, 10, &velocity, 0.3f, kInfinity, 0.02f), 10.0f);
    EXPECT_EQ(velocity, 0.0f);

    // The speed limit caps the change that one step may take out.
    velocity = 0;
    // With a smoothing time of 1 and a speed limit of 1, the change of -1000 is cut to -1 and the
    // step ends near 0.0008.
    const float limited = Mathf::SmoothDamp(0, 1000, &velocity, 1, 1, 0.02f);
    EXPECT_LT(limited, 0.1f);
    EXPECT_GT(limited, 0.0f);
}
}
