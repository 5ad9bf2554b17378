/*
 * Checks random draws, class selection, evaluation, integrals, root finding and ranges of
 * MinMaxCurve parameters against values worked out by hand or against a second path. Reset
 * rebuilds the polynomial forms itself, while tests that assign keys and then want the optimized
 * path call SetOptimized(BuildCurves()) again. Clearing the flag by hand sends the same keys down
 * the unoptimized path, so both can be compared.
 */
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"

namespace
{
// All 23 bits that the conversion keeps are set, so this is the upper end of the random range.
const float kLargestDraw = RandomBitsToUnitFloat(0x7FFFFF);
}

TEST(MinMaxCurveEvaluation, ParticleSeedRandomIsTheFirstDrawOfTheSaltedSeed)
{
    RandomState random;
    random.SetSeed(0);
    EXPECT_EQ(1900727103u, random.w);
    EXPECT_EQ(4900118u, random.Get() & 0x7FFFFF);
    // The draw checked above, 4900118, divided by 2^23 is about 0.58414.
    EXPECT_FLOAT_EQ(0.58413965f, ParticleSeedRandom(0, 0));
    // Only the sum of seed and salt reaches the generator, and both calls seed it with 12.
    EXPECT_EQ(ParticleSeedRandom(5, 7), ParticleSeedRandom(7, 5));
    EXPECT_EQ(1.0f, kLargestDraw);
}

TEST(MinMaxCurveEvaluation, TwoScalarsSpanBothConstantsInclusive)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxCurveTwoScalars, 4.0f);
    // Reset has written 4 to both constants, so the lower one has to be set afterwards.
    curve.minScalar = 2.0f;
    EXPECT_EQ(kMinMaxCurveEvalTwoConstants, GetMinMaxCurveEvalClass(curve));
    const Float4 values = EvaluateTwoConstants4(curve, Float4 {0.0f, 0.5f, kLargestDraw, 0.25f});
    EXPECT_EQ(2.0f, values[0]);
    EXPECT_EQ(3.0f, values[1]);
    EXPECT_EQ(4.0f, values[2]);
    EXPECT_EQ(2.5f, values[3]);
}

TEST(MinMaxCurveEvaluation, ClassFollowsModeAndFlag)
{
    MinMaxCurve curve;
    EXPECT_EQ(kMinMaxCurveEvalConstant, GetMinMaxCurveEvalClass(curve));
    // The unit ramp that Reset installs has a polynomial form, so the flag is set without a
    // further call.
    curve.Reset(kMinMaxCurveTwoCurves, 1.0f);
    EXPECT_EQ(kMinMaxCurveEvalTwoOptimizedCurves, GetMinMaxCurveEvalClass(curve));
    curve.Reset(kMinMaxCurveSingleCurve, 1.0f);
    EXPECT_EQ(kMinMaxCurveEvalOptimizedCurve, GetMinMaxCurveEvalClass(curve));
    curve.SetOptimized(false);
    EXPECT_EQ(kMinMaxCurveEvalCurve, GetMinMaxCurveEvalClass(curve));
}

TEST(MinMaxCurveEvaluation, SplitTimeBelongsToSegmentZero)
{
    CurvePolynomialForm form {};
    form.split = 0.5f;
    form.segments[0][3] = 1.0f;
    form.segments[1][2] = 1.0f;  // x itself
    form.segments[1][3] = 10.0f;
    // Segment one counts time from the split: 0.5001 gives 10 + 0.0001 and 1.0 gives 10 + 0.5,
    // while 0.5 itself still reads the constant 1 of segment zero.
    const Float4 values = form.Evaluate4(Float4 {0.5f, 0.5001f, 0.0f, 1.0f});
    EXPECT_EQ(1.0f, values[0]);
    EXPECT_NEAR(10.0001f, values[1], 1e-6f);
    EXPECT_EQ(1.0f, values[2]);
    EXPECT_FLOAT_EQ(10.5f, values[3]);
}

TEST(MinMaxCurveEvaluation, OptimizedAndKeyedPathsAgree)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxCurveTwoCurves, 2.5f);
    Keyframe middle(0.4f, 2.0f);
    middle.inSlope = -1.0f;
    middle.outSlope = 3.0f;
    AssignKeys(curve.GetMaxCurve(), {Keyframe(0.0f, 1.0f), middle, Keyframe(1.0f, 0.5f)});
    AssignKeys(curve.GetMinCurve(), {Keyframe(0.0f, -1.0f), Keyframe(1.0f, 0.0f)});
    // The forms still describe the ramps from Reset until they are rebuilt from the new keys.
    curve.SetOptimized(curve.BuildCurves());
    ASSERT_TRUE(curve.IsOptimized());

    OptimizedMinMaxCurve forms;
    forms.Init(curve);
    const Float4 random {0.0f, 0.3f, 0.9f, 1.0f};
    // The step 1/16 is exact in binary, so there are twelve passes with starts from 0 to 0.6875.
    // With the lane offsets the largest time is 0.9875, inside the unit span, and times fall on
    // both sides of the key at 0.4.
    for (float start = 0.0f; start <= 0.7f; start += 0.0625f)
    {
        const Float4 t = Float4 {0.0f, 0.1f, 0.2f, 0.3f} + start;
        const Float4 fast = forms.EvaluateTwo4(t, random);
        const Float4 keyed = EvaluateCurveByKeys4(curve, t, random);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(keyed[lane], fast[lane], 1e-5f) << "t " << t[lane];
    }
    // A random value of 1 selects the max curve alone, so the blend can be compared with that
    // curve times the scalar.
    EXPECT_NEAR(curve.GetMaxCurve().Evaluate(0.7f) * 2.5f, EvaluateMinMaxCurve(curve, 0.7f, 1.0f), 1e-5f);
}

TEST(MinMaxCurveEvaluation, PolynomialIntegralsMatchTheClosedForms)
{
    // The unit ramp times 2: integral t², double integral t³ / 3.
    MinMaxCurve curve;
    curve.Reset(kMinMaxCurveSingleCurve, 2.0f);
    // Integrating rewrites the forms in place, so the single and the double integral each need
    // their own copy.
    OptimizedMinMaxCurve integral;
    integral.Init(curve);
    integral.Integrate();
    OptimizedMinMaxCurve doubleIntegral;
    doubleIntegral.Init(curve);
    doubleIntegral.DoubleIntegrate();
    const Float4 t {0.0f, 0.25f, 0.5f, 1.0f};
    const Float4 once = integral.max.EvaluateIntegrated4(t);
    const Float4 twice = doubleIntegral.max.EvaluateDoubleIntegrated4(t);
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR(t[lane] * t[lane], once[lane], 1e-6f);
        EXPECT_NEAR(t[lane] * t[lane] * t[lane] / 3.0f, twice[lane], 1e-6f);
    }
}

TEST(MinMaxCurveEvaluation, SolveCubicFindsEveryRealRoot)
{
    double roots[3];
    ASSERT_EQ(3, SolveCubic(1.0, -6.0, 11.0, -6.0, roots));
    // The solver puts the largest root first, so the order is fixed before comparing.
    std::sort(roots, roots + 3);
    EXPECT_NEAR(1.0, roots[0], 1e-9);
    EXPECT_NEAR(2.0, roots[1], 1e-9);
    EXPECT_NEAR(3.0, roots[2], 1e-9);

    // Dividing t^3 - 8 by t - 2 leaves t^2 + 2t + 4, whose discriminant is -12, so only the root 2
    // remains.
    ASSERT_EQ(1, SolveCubic(1.0, 0.0, 0.0, -8.0, roots));
    EXPECT_NEAR(2.0, roots[0], 1e-9);
    // With no cubic term the solver steps down: t^2 - 4 has two roots, 2t - 1 has one, and neither
    // a bare constant nor t^2 + 1 has any.
    ASSERT_EQ(2, SolveCubic(0.0, 1.0, 0.0, -4.0, roots));
    EXPECT_EQ(1, SolveCubic(0.0, 0.0, 2.0, -1.0, roots));
    EXPECT_EQ(0.5, roots[0]);
    EXPECT_EQ(0, SolveCubic(0.0, 0.0, 0.0, 1.0, roots));
    EXPECT_EQ(0, SolveCubic(0.0, 1.0, 0.0, 1.0, roots));
}

struct RangeCase
{
    MinMaxCurveMode mode;
    float scalar;
    float minScalar;
    float low, high;
};

TEST(MinMaxCurveEvaluation, RangesOfTheConstantModes)
{
    // One constant is widened to include 0, whatever its sign. Two constants are only put in
    // order, as in the last row, where minScalar 5 exceeds scalar 1.
    const RangeCase cases[] = {
        {kMinMaxCurveScalar, 3.0f, 3.0f, 0.0f, 3.0f},
        {kMinMaxCurveScalar, -3.0f, -3.0f, -3.0f, 0.0f},
        {kMinMaxCurveTwoScalars, 4.0f, 2.0f, 2.0f, 4.0f},
        {kMinMaxCurveTwoScalars, 1.0f, 5.0f, 1.0f, 5.0f},
    };
    for (const RangeCase& test : cases)
    {
        MinMaxCurve curve;
        curve.Reset(test.mode, test.scalar);
        curve.minScalar = test.minScalar;
        const bool twoScalars = test.mode == kMinMaxCurveTwoScalars;
        EXPECT_EQ(std::make_pair(test.low, test.high), curve.GetRange());
        EXPECT_EQ(std::make_pair(test.low, test.high), curve.GetIntegralRange());
        const std::pair<float, float> doubled = curve.GetDoubleIntegralRange();
        // A constant reaches half its value after two integrations over the unit span, so the
        // expected bounds are halved.
        EXPECT_EQ(twoScalars ? test.low * 0.5f : std::min(0.0f, test.scalar * 0.5f), doubled.first);
        EXPECT_EQ(twoScalars ? test.high * 0.5f : std::max(0.0f, test.scalar * 0.5f), doubled.second);
    }
}

TEST(MinMaxCurveEvaluation, RangesOfCurves)
{
    MinMaxCurve ramp;
    // The value is -2t, its integral -t^2 and its double integral -t^3 / 3, so the lower bounds
    // are taken at t = 1 and the upper ones at 0.
    ramp.Reset(kMinMaxCurveSingleCurve, -2.0f);
    EXPECT_EQ(std::make_pair(-2.0f, 0.0f), ramp.GetRange());
    const std::pair<float, float> integral = ramp.GetIntegralRange();
    EXPECT_NEAR(-1.0f, integral.first, 1e-6f);
    EXPECT_EQ(0.0f, integral.second);
    const std::pair<float, float> doubled = ramp.GetDoubleIntegralRange();
    EXPECT_NEAR(-1.0f / 3.0f, doubled.first, 1e-6f);
    EXPECT_EQ(0.0f, doubled.second);

    // A hump that peaks inside its segment: the peak bounds the range, not the keys.
    MinMaxCurve hump;
    hump.Reset(kMinMaxCurveSingleCurve, 1.0f);
    Keyframe start(0.0f, 0.0f);
    start.outSlope = 4.0f;
    Keyframe end(1.0f, 0.0f);
    end.inSlope = -4.0f;
    // These keys describe 4x - 4x^2, which peaks at 1 for x = 0.5. GetRange reads the keys and not
    // the forms, so no rebuild is needed before it.
    AssignKeys(hump.GetMaxCurve(), {start, end});
    EXPECT_NEAR(1.0f, hump.GetRange().second, 1e-5f);

    MinMaxCurve keyless;
    keyless.Reset(kMinMaxCurveSingleCurve, 1.0f);
    AssignKeys(keyless.GetMaxCurve(), {});
    // Without keys there are no values, which is reported as a range whose low end lies above its
    // high end.
    EXPECT_GT(keyless.GetRange().first, keyless.GetRange().second);
}

TEST(MinMaxCurveEvaluation, IntegralRangesOfKeyedCurvesMatchTheOptimizedOnes)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxCurveTwoCurves, 3.0f);
    Keyframe dip(0.5f, -1.0f);
    // The min curve keeps the ramp from Reset; times 3 its integral reaches 1.5 at t = 1 and sets
    // the upper bound.
    AssignKeys(curve.GetMaxCurve(), {Keyframe(0.0f, 1.0f), dip, Keyframe(1.0f, 2.0f)});
    curve.SetOptimized(curve.BuildCurves());
    ASSERT_TRUE(curve.IsOptimized());
    const std::pair<float, float> fast = curve.GetIntegralRange();
    const std::pair<float, float> fastDouble = curve.GetDoubleIntegralRange();
    // The keys stay the same; clearing the flag makes the next two queries use the segment caches.
    curve.SetOptimized(false);
    const std::pair<float, float> keyed = curve.GetIntegralRange();
    const std::pair<float, float> keyedDouble = curve.GetDoubleIntegralRange();
    // The keyed path also looks at the end of the last segment, 1.01, so it may reach a little further.
    EXPECT_NEAR(fast.first, keyed.first, 1e-4f);
    EXPECT_LE(fast.second, keyed.second);
    // The ramp is worth about 3 near t = 1, so another 0.01 of time adds roughly 0.03, which the
    // tolerance has to cover.
    EXPECT_NEAR(fast.second, keyed.second, 0.05f);
    // Both paths sample the double integral at the same times up to t = 1, so the tighter
    // tolerance holds at both ends.
    EXPECT_NEAR(fastDouble.first, keyedDouble.first, 1e-4f);
    EXPECT_NEAR(fastDouble.second, keyedDouble.second, 1e-4f);
    // An integral is 0 at t = 0, so its range has to contain 0 whatever the keys are.
    EXPECT_LE(fast.first, 0.0f);
    EXPECT_GE(fast.second, 0.0f);
}

TEST(MinMaxCurveEvaluation, CurvesTooLongForTheCacheAreBoundedByTheirValues)
{
    // Twelve keys would need eleven segments of an eight-segment cache.
    MinMaxCurve curve;
    curve.Reset(kMinMaxCurveSingleCurve, 2.0f);
    dynamic_array<Keyframe> keys(kMemTempAlloc);
    for (int key = 0; key < 12; ++key)
        keys.push_back(Keyframe(key / 11.0f, key % 2 == 0 ? 1.0f : 3.0f));
    curve.GetMaxCurve().Assign(keys.begin(), keys.end());
    // A polynomial form has two segments, so eleven cannot be expressed and the build returns
    // false.
    curve.SetOptimized(curve.BuildCurves());
    ASSERT_FALSE(curve.IsOptimized());
    // Key values of 1 to 3 times 2 span 2 to 6; including 0 gives (0, 6), and the double integral
    // is bounded by half of that.
    EXPECT_EQ(std::make_pair(0.0f, 6.0f), curve.GetIntegralRange());
    EXPECT_EQ(std::make_pair(0.0f, 3.0f), curve.GetDoubleIntegralRange());
}
