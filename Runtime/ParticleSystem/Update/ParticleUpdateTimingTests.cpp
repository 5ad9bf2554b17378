/*
 * Checks the step arithmetic through a small time loop that feeds each step back in as the
 * previous one, so a coarse step can stay in use while the pending time shrinks.
 */
#include "Runtime/ParticleSystem/Update/ParticleUpdateTiming.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ParticleUpdateTiming;

namespace
{
// The steps the time loop takes for `pending` seconds.
std::vector<float> Steps(float pending, float duration, float stepLimit)
{
    std::vector<float> steps;
    float step = stepLimit;
    // Repeated float subtraction may leave a tiny remainder instead of exactly 0; the cut-off
    // keeps it from becoming one more step.
    while (pending >= 0.000001f)
    {
        step = NextStepLength(pending, step, duration, stepLimit);
        steps.push_back(step);
        pending -= step;
    }
    return steps;
}
}

TEST(ParticleUpdateTiming, AFrameIsCutIntoEqualStepsUnderTheLimit)
{
    const float limit = GetMaxStep(false, 0.02f, 0.1f, 0.03f);
    EXPECT_FLOAT_EQ(0.025f, limit);
    EXPECT_EQ(4u, Steps(0.1f, 5.0f, limit).size());
    EXPECT_FLOAT_EQ(0.01f, GetMaxStep(false, 0.02f, 0.01f, 0.03f));
    EXPECT_FLOAT_EQ(0.02f, GetMaxStep(true, 0.02f, 0.5f, 0.03f));
}

TEST(ParticleUpdateTiming, LongCatchUpsRunInSecondStepsThenAtTheLimit)
{
    const std::vector<float> steps = Steps(30.0f, 2.0f, 0.02f);
    // Pending time falls from 30 to 5 in 25 steps of 1 s: below 10 s the previous 1 s is above 0.2
    // and stays in use. At 5 s the limit takes over.
    ASSERT_GE(steps.size(), 25u);
    for (size_t index = 0; index < 25; ++index)
        EXPECT_EQ(1.0f, steps[index]) << index;
    float rest = 0.0f;
    for (size_t index = 25; index < steps.size(); ++index)
    {
        EXPECT_LE(steps[index], 0.02f) << index;
        rest += steps[index];
    }
    EXPECT_NEAR(5.0f, rest, 0.001f);

    EXPECT_EQ(0.5f, Steps(30.0f, 0.5f, 0.02f)[0]);  // a shorter duration is the step
}

TEST(ParticleUpdateTiming, AStartDelayHoldsTimeUntilItEnds)
{
    float delay = 1.5f;
    float step = 1.0f;
    ConsumeStartDelay(delay, step);
    EXPECT_EQ(0.0f, step);
    EXPECT_EQ(0.5f, delay);
    step = 1.0f;
    ConsumeStartDelay(delay, step);
    EXPECT_EQ(0.5f, step);
    EXPECT_EQ(0.0f, delay);
    step = 1.0f;
    ConsumeStartDelay(delay, step);
    EXPECT_EQ(1.0f, step);
}
