/*
 * Exercises the emission counts step by step: the carried fraction, burst timing and wrapping,
 * random counts, distance and the consistency check. The fixture pairs one module with one
 * accumulator, which holds the random state and the carry between calls. Tests add bursts through
 * AddBurst and read their particles through Bursts, which takes the rate's share off the total.
 * Because state runs on from call to call, tests that compare runs reset the accumulator first.
 */
#include "Runtime/ParticleSystem/modules/EmissionModule.h"

#include <gtest/gtest.h>

#include <set>

#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"

namespace
{
class EmissionCountingTest : public ::testing::Test
{
protected:
    // A fixed seed makes the draws the same on every run.
    void SetUp() override { m_Accumulator.Reset(42); }

    // Fills the next free slot and raises the count, so a test can add at most eight. The returned
    // reference points into the module, which lets tests adjust the burst afterwards.
    ParticleBurst& AddBurst(float time, float count, int32_t cycles, float interval)
    {
        ParticleBurst& burst = m_Emission.bursts[m_Emission.m_BurstCount++];
        burst.time = time;
        burst.countCurve.Reset(kMinMaxCurveScalar, count);
        burst.cycleCount = cycles;
        burst.repeatInterval = interval;
        return burst;
    }
    // The burst particles of one step from t0 to t1 of a `duration` cycle.
    int64_t Bursts(float t0, float t1, float duration)
    {
        uint64_t rate = 0;
        // A new module emits 10 particles per second by default; subtracting the rate's part
        // leaves the bursts alone.
        return m_Emission.AccumulateOverTime(m_Accumulator, rate, t0, t1, duration) - int64_t(rate);
    }

    EmissionModule m_Emission { kMemParticles };
    EmissionAccumulator m_Accumulator;
};
}

// Each step adds 10 x 0.016 = 0.16. Six steps reach 0.96 and emit nothing; the seventh reaches
// 1.12, emits one and leaves 0.12.
TEST_F(EmissionCountingTest, TheRateCarriesItsFractionFromStepToStep)
{
    const uint64_t expected[] = { 0, 0, 0, 0, 0, 0, 1 };
    float time = 0.0f;
    for (uint64_t count : expected)
    {
        // Starting from 99 shows that the call overwrites the value even when the rate yields
        // nothing.
        uint64_t rate = 99;
        EXPECT_EQ(int64_t(count), m_Emission.AccumulateOverTime(m_Accumulator, rate, time, time + 0.016f, 5.0f));
        EXPECT_EQ(count, rate);
        time += 0.016f;
    }
    EXPECT_NEAR(0.12f, m_Accumulator.carry, 1e-5f);
    EXPECT_NEAR(1.0f / 0.16f, m_Accumulator.spacing, 1e-3f);
}

// Runs the same bursts from the same seed with a rate of 0 and then of 10. If the number of draws
// depended on the rate, the random counts would drift apart between the passes.
TEST_F(EmissionCountingTest, EveryCallDrawsSoBurstCountsDoNotDependOnTheRate)
{
    // Endless repeats every 0.1 match the step length, which spreads random counts over the whole
    // run.
    ParticleBurst& burst = AddBurst(0.0f, 30.0f, 0, 0.1f);
    burst.countCurve.Reset(kMinMaxCurveTwoScalars, 30.9f);
    burst.countCurve.minScalar = 10.2f;
    int64_t counts[2][20];
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Emission.rateOverTime.Reset(kMinMaxCurveScalar, pass == 0 ? 0.0f : 10.0f);
        m_Accumulator.Reset(42);
        for (int step = 0; step < 20; ++step)
            counts[pass][step] = Bursts(0.1f * float(step), 0.1f * float(step + 1), 5.0f);
    }
    for (int step = 0; step < 20; ++step)
        EXPECT_EQ(counts[0][step], counts[1][step]) << step;
}

// The constants are given in reverse order on purpose. Truncated, they span 10 to 30, which is 21
// whole numbers; with 2000 draws, missing one of them is vanishingly unlikely.
TEST_F(EmissionCountingTest, TwoConstantCountsAreUniformOverTheWholeNumbersBetween)
{
    MinMaxCurve& count = AddBurst(0.0f, 0.0f, 1, 0.01f).countCurve;
    count.Reset(kMinMaxCurveTwoScalars, 10.2f);
    count.minScalar = 30.9f;
    std::set<int32_t> seen;
    for (int draw = 0; draw < 2000; ++draw)
    {
        const int32_t value = EmissionModule::EvaluateBurstCount(m_Accumulator, count, 0.0f);
        ASSERT_GE(value, 10);
        ASSERT_LE(value, 30);
        seen.insert(value);
    }
    EXPECT_EQ(21u, seen.size());
}

// Each firing is worth 5 particles, so an expected 5 means one firing and 0 means none.
TEST_F(EmissionCountingTest, BurstsAndTheirRepeatsFireInTheStepsThatReachThem)
{
    struct Case { float time; int32_t cycles; float interval; float t0, t1, duration; int64_t particles; };
    const Case cases[] = {
        { 0.0f, 3, 1.0f, 0.0f, 0.25f, 5.0f, 5 },     // the first firing: start included
        { 0.0f, 3, 1.0f, 0.25f, 0.5f, 5.0f, 0 },
        { 0.0f, 3, 1.0f, 0.75f, 1.0f, 5.0f, 5 },     // a repeat: end included
        { 0.0f, 3, 1.0f, 1.75f, 2.0f, 5.0f, 5 },
        { 0.0f, 3, 1.0f, 2.0f, 2.25f, 5.0f, 0 },     // no repeat after the third firing
        { 0.0f, 3, 1.0f, 2.75f, 3.0f, 5.0f, 0 },
        { 0.0f, 0, 0.5f, 4.25f, 4.5f, 5.0f, 5 },     // endless repeats
        { 0.0f, 0, 0.5f, 0.2f, 1.9f, 5.0f, 5 },      // three repeats in one window fire once
        { 0.0f, 1, 0.5f, 0.75f, 1.0f, 5.0f, 0 },     // a single firing never repeats
        { 0.0f, 2, 0.5f, 1.99f, 0.01f, 2.0f, 5 },    // wrapped: the head window fires the new cycle's burst
        { 1.995f, 1, 0.5f, 1.99f, 0.01f, 2.0f, 5 },  // the old cycle's tail
        { 2.0f, 1, 0.5f, 1.99f, 0.01f, 2.0f, 5 },    // exactly at the end of the cycle
        { 1.5f, 0, 0.5f, 1.99f, 0.01f, 2.0f, 0 },    // a repeat due at 2.0 does not fire in a wrap
        { NAN, 1, 0.5f, 0.0f, 1.0f, 2.0f, 0 },
    };
    for (const Case& test : cases)
    {
        // Clearing the count makes each case reuse slot 0, so bursts do not pile up. The carry may
        // run on between cases because Bursts removes the rate's part.
        m_Emission.m_BurstCount = 0;
        AddBurst(test.time, 5.0f, test.cycles, test.interval);
        EXPECT_EQ(test.particles, Bursts(test.t0, test.t1, test.duration))
            << test.time << " " << test.cycles << " [" << test.t0 << ", " << test.t1 << ")";
    }
}

// The second burst of 3 shares the step with the negative one, so a count below zero would show as
// a smaller total.
TEST_F(EmissionCountingTest, ANegativeCurveCountEmitsNothingAndTakesNothingAway)
{
    MinMaxCurve& count = AddBurst(0.0f, 4.0f, 1, 0.01f).countCurve;
    count.Reset(kMinMaxCurveSingleCurve, 4.0f);
    AssignKeys(count.GetMaxCurve(), { Keyframe(0.0f, -1.0f), Keyframe(1.0f, -1.0f) });
    count.SetOptimized(count.BuildCurves());
    AddBurst(0.0f, 3.0f, 1, 0.01f);
    EXPECT_EQ(-4, EmissionModule::EvaluateBurstCount(m_Accumulator, count, 0.1f));
    EXPECT_EQ(3, Bursts(0.0f, 0.5f, 5.0f));
}

// The emitter moves 30 x 0.1 = 3 units, which at 2 per unit is 6 particles; the starting carry of
// 0.5 comes out unchanged.
TEST_F(EmissionCountingTest, DistanceCountsTheRateTimesTheDistanceMoved)
{
    m_Emission.rateOverDistance.Reset(kMinMaxCurveScalar, 2.0f);
    m_Accumulator.carry = 0.5f;
    EXPECT_EQ(6u, m_Emission.AccumulateOverDistance(m_Accumulator, Vector3f(0.0f, 30.0f, 0.0f), 1.0f, 0.1f, 5.0f));
    EXPECT_NEAR(0.5f, m_Accumulator.carry, 1e-5f);

    // A zero rate leaves the accumulator as it was, without a draw.
    m_Emission.rateOverDistance.Reset(kMinMaxCurveScalar, 0.0f);
    // A copy taken before the call, so that a draw would show up as a difference.
    const RandomState before = m_Accumulator.random;
    EXPECT_EQ(0u, m_Emission.AccumulateOverDistance(m_Accumulator, Vector3f(0.0f, 30.0f, 0.0f), 1.0f, 0.1f, 5.0f));
    EXPECT_EQ(before.w, m_Accumulator.random.w);
    EXPECT_NEAR(0.5f, m_Accumulator.carry, 1e-5f);
}

// No burst is in use here, so all the slots touched are unused ones. Exact comparison works
// because clamping assigns the bound itself.
TEST(EmissionModule, TheConsistencyCheckKeepsEverySlotInsideTheCycle)
{
    EmissionModule emission(kMemParticles);
    emission.bursts[0].time = 7.0f;
    emission.bursts[1].time = -1.0f;
    emission.bursts[7].repeatInterval = 0.001f;  // unused slots too
    emission.CheckConsistency(5.0f);
    EXPECT_EQ(5.0f, emission.bursts[0].time);
    EXPECT_EQ(0.0f, emission.bursts[1].time);
    EXPECT_EQ(0.01f, emission.bursts[7].repeatInterval);
}
