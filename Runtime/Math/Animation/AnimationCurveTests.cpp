/*
 * Checks the float curve by building small key sets, evaluating them and comparing the results
 * with hand-worked numbers, an independent Bezier solver or a second evaluation through a fresh
 * cache. Many cases also read the curve's two internal caches: Evaluate fills m_Cache,
 * EvaluateClamped fills m_ClampCache, and a start time of infinity marks either as empty. Tests of
 * edits therefore evaluate first, so that a cache left stale by the edit would show.
 */
#include "Runtime/Math/Animation/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Serves both as non-finite input and as the start time expected of an empty cache.
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The key stays unweighted, with the weights its constructor gave it, so its segments are plain
// Hermite cubics unless a test sets a weight bit.
Keyframe MakeKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Both bits are set, so the key affects the segment on either side of it.
Keyframe MakeWeightedKey(float time, float value, float inSlope, float outSlope, float inWeight, float outWeight)
{
    Keyframe key = MakeKey(time, value, inSlope, outSlope);
    key.weightedMode = kWeightedModeBoth;
    key.inWeight = inWeight;
    key.outWeight = outWeight;
    return key;
}

// value = time over [0, 2), the shape the wrap-mode cases read most easily.
AnimationCurve MakeRamp(int32_t wrapMode)
{
    AnimationCurve curve;
    // Slope 1 at both keys equals the slope between them, (2 - 0) / (2 - 0), so the cubic reduces
    // to a straight line and expected values can be read directly from the wrapped time.
    curve.AddKey(MakeKey(0.0f, 0.0f, 1.0f, 1.0f));
    curve.AddKey(MakeKey(2.0f, 2.0f, 1.0f, 1.0f));
    curve.m_PreInfinity = wrapMode;
    curve.m_PostInfinity = wrapMode;
    return curve;
}

// Reference for one weighted segment: the Bezier parameter found by bisection.
float WeightedSegmentByBisection(const Keyframe& lhs, const Keyframe& rhs, float t)
{
    // Time is normalised to x in 0 to 1 across the segment. The control points then sit at x = 0,
    // w1, 1 - w2 and 1, and only the left key's out-weight and the right key's in-weight take
    // part.
    const float width = rhs.time - lhs.time;
    const double x = (t - lhs.time) / width;
    const double w1 = lhs.outWeight;
    const double w2 = rhs.inWeight;
    double low = 0.0, high = 1.0;
    // For weights from 0 to 1 the abscissa never decreases with u, so halving the interval closes
    // in on the solution. Sixty halvings shrink it to about the limit of double precision, far
    // below the tolerances used.
    for (int step = 0; step < 60; ++step)
    {
        const double u = 0.5 * (low + high);
        const double v = 1.0 - u;
        const double abscissa = 3.0 * u * v * v * w1 + 3.0 * u * u * v * (1.0 - w2) + u * u * u;
        (abscissa < x ? low : high) = u;
    }
    const double u = 0.5 * (low + high);
    const double v = 1.0 - u;
    // Each inner control value follows its key's tangent for weight times width. With value 1,
    // slope 4, weight 0.1 and width 2, p1 is 1 + 0.1 * 2 * 4 = 1.8.
    const double p1 = lhs.value + w1 * width * lhs.outSlope;
    const double p2 = rhs.value - w2 * width * rhs.inSlope;
    return static_cast<float>(v * v * v * lhs.value + 3.0 * u * v * v * p1 + 3.0 * u * u * v * p2 + u * u * u * rhs.value);
}
}

TEST(AnimationCurve, OneKeyAnswersItsValueAtEveryTimeAndWrapMode)
{
    // The times lie before, at and after the key and include non-finite ones. The key's slopes are
    // not zero, so extrapolating along a tangent would miss 7.
    const float times[] = {-1e6f, -1.0f, 0.5f, 3.0f, 1e6f, kInfinity, kNaN};
    for (int32_t wrapMode = 0; wrapMode <= 3; ++wrapMode)
    {
        AnimationCurve curve;
        curve.AddKey(MakeKey(0.5f, 7.0f, 3.0f, -2.0f));
        curve.m_PreInfinity = wrapMode;
        curve.m_PostInfinity = wrapMode;
        for (float t : times)
        {
            EXPECT_EQ(7.0f, curve.Evaluate(t)) << "wrap " << wrapMode << ", t " << t;
            EXPECT_EQ(7.0f, curve.EvaluateClamped(t)) << "wrap " << wrapMode << ", t " << t;
        }
    }
}

TEST(AnimationCurve, EmptyCurveEvaluatesToZeroWithInvertedRange)
{
    AnimationCurve curve;
    EXPECT_EQ(0.0f, curve.Evaluate(1.0f));
    EXPECT_EQ(0.0f, curve.EvaluateClamped(1.0f));
    // With no keys the minimum stays above the maximum, which is how a caller can tell this range
    // from a real one.
    const std::pair<float, float> range = curve.GetRange();
    EXPECT_EQ(kInfinity, range.first);
    EXPECT_EQ(-kInfinity, range.second);
}

TEST(AnimationCurve, DefaultCurveIsClampedWithEmptyCaches)
{
    AnimationCurve curve;
    EXPECT_EQ(kInternalWrapModeClamp, curve.m_PreInfinity);
    EXPECT_EQ(kInternalWrapModeClamp, curve.m_PostInfinity);
    EXPECT_EQ(4, curve.m_RotationOrder);
    // Both caches start in the empty state that later tests look for after an edit.
    EXPECT_EQ(kInfinity, curve.m_Cache.time);
    EXPECT_EQ(kInfinity, curve.m_ClampCache.time);
}

TEST(AnimationCurve, NonFiniteEndTimesEvaluateToZero)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(0.0f, 3.0f));
    // AddKey accepts an infinite time, unlike Assign, which filters such keys. Evaluation then
    // answers 0 even at time 1, which lies between the two keys, instead of computing with an
    // infinite width.
    curve.AddKey(MakeKey(kInfinity, 4.0f));
    EXPECT_EQ(0.0f, curve.Evaluate(1.0f));
    EXPECT_EQ(0.0f, curve.EvaluateClamped(1.0f));
}

TEST(AnimationCurve, WrapModesMapTimesOutsideTheKeys)
{
    struct Case
    {
        int32_t wrapMode;
        float time;
        float value;
    };
    // The ramp spans 2, so repeat takes 5 to 5 - 4 = 1 and -0.5 to -0.5 + 2 = 1.5. Ping-pong runs
    // in periods of 4: 3.5 is mirrored to 4 - 3.5 = 0.5, and 5 falls in the next period at 1.
    const Case cases[] = {
        {kInternalWrapModeRepeat, 5.0f, 1.0f},
        {kInternalWrapModeRepeat, 2.0f, 0.0f},  // the last key's time starts the next cycle
        {kInternalWrapModeRepeat, -0.5f, 1.5f},
        {kInternalWrapModeRepeat, 4.5f, 0.5f},
        {kInternalWrapModePingPong, 3.0f, 1.0f},
        {kInternalWrapModePingPong, -1.0f, 1.0f},
        {kInternalWrapModePingPong, 3.5f, 0.5f},
        {kInternalWrapModePingPong, 5.0f, 1.0f},
        {kInternalWrapModeClamp, 9.0f, 2.0f},
        {kInternalWrapModeClamp, -9.0f, 0.0f},
        {kInternalWrapModeDefault, 5.0f, 1.0f},  // the default mode repeats
    };
    for (const Case& c : cases)
    {
        // A new curve for each case makes the first evaluation start with an empty cache.
        AnimationCurve curve = MakeRamp(c.wrapMode);
        EXPECT_NEAR(c.value, curve.Evaluate(c.time), 1e-5f) << "wrap " << c.wrapMode << ", t " << c.time;
        // Again, now that the first evaluation has filled the cache.
        EXPECT_NEAR(c.value, curve.Evaluate(c.time), 1e-5f) << "wrap " << c.wrapMode << ", t " << c.time;
    }
}

// Time 5 falls in the cycle from 4 to 6. The cached segment is stored in those unwrapped times,
// not as 0 to 2, so 5.75 still lies inside it and the cache start stays at 4.
TEST(AnimationCurve, RepeatCachesTheSegmentOfTheCurrentCycle)
{
    AnimationCurve curve = MakeRamp(kInternalWrapModeRepeat);
    EXPECT_NEAR(1.0f, curve.Evaluate(5.0f), 1e-5f);
    EXPECT_FLOAT_EQ(4.0f, curve.m_Cache.time);
    EXPECT_FLOAT_EQ(6.0f, curve.m_Cache.timeEnd);
    EXPECT_NEAR(1.75f, curve.Evaluate(5.75f), 1e-5f);
    EXPECT_FLOAT_EQ(4.0f, curve.m_Cache.time);
}

TEST(AnimationCurve, ClampCachesTheEndValues)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(1.0f, 10.0f));
    curve.AddKey(MakeKey(2.0f, 20.0f));

    EXPECT_EQ(10.0f, curve.Evaluate(-5.0f));
    // Before the first key the cached range starts 1000 below the requested time, -5 - 1000 =
    // -1005, and ends at the first key. A cubic with only its constant set gives the flat value.
    EXPECT_EQ(-1005.0f, curve.m_Cache.time);
    EXPECT_EQ(1.0f, curve.m_Cache.timeEnd);
    EXPECT_EQ(10.0f, curve.m_Cache.constant);
    EXPECT_EQ(0.0f, curve.m_Cache.linear);

    // Inside the cached range the cache answers; further back it is rebuilt.
    EXPECT_EQ(10.0f, curve.Evaluate(-1004.0f));
    EXPECT_EQ(-1005.0f, curve.m_Cache.time);
    EXPECT_EQ(10.0f, curve.Evaluate(-1006.0f));
    // The request at -1006 lies outside the old range, so the start moves to -1006 - 1000.
    EXPECT_EQ(-2006.0f, curve.m_Cache.time);

    EXPECT_EQ(20.0f, curve.Evaluate(7.0f));
    EXPECT_EQ(2.0f, curve.m_Cache.time);
    // After the last key the value never changes again, so this range is open-ended and needs no
    // rebuild for later times.
    EXPECT_EQ(kInfinity, curve.m_Cache.timeEnd);
}

TEST(AnimationCurve, EvaluateClampedIgnoresWrapModesAndUsesItsOwnCache)
{
    AnimationCurve curve = MakeRamp(kInternalWrapModeRepeat);
    // Repeat would answer 1 here; clamping gives the last key's value.
    EXPECT_EQ(2.0f, curve.EvaluateClamped(5.0f));
    EXPECT_EQ(0.0f, curve.EvaluateClamped(-3.0f));
    EXPECT_EQ(-1003.0f, curve.m_ClampCache.time);
    EXPECT_NEAR(0.5f, curve.EvaluateClamped(0.5f), 1e-6f);
    // Three clamped evaluations have left the other cache empty, so the two never overwrite each
    // other.
    EXPECT_EQ(kInfinity, curve.m_Cache.time);
    EXPECT_NEAR(1.0f, curve.Evaluate(5.0f), 1e-5f);
    // The clamp cache still holds the segment from 0 that the request at 0.5 loaded, although
    // Evaluate has since run.
    EXPECT_EQ(0.0f, curve.m_ClampCache.time);
}

// An infinite tangent on either side of a segment is enough to turn it into a step: the left value
// holds up to, but not including, the right key's time.
TEST(AnimationCurve, InfiniteSlopeHoldsTheLeftValue)
{
    struct Case
    {
        float outSlope;
        float inSlope;
    };
    const Case cases[] = {{kInfinity, 0.0f}, {0.0f, kInfinity}, {kInfinity, kInfinity}};
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        curve.AddKey(MakeKey(0.0f, 1.0f, 0.0f, c.outSlope));
        curve.AddKey(MakeKey(1.0f, 5.0f, c.inSlope, 0.0f));
        // With this mode -0.5 is mirrored to 0.5, inside the held segment. The post mode keeps its
        // default clamp, which gives 5 at the last key.
        curve.m_PreInfinity = kInternalWrapModePingPong;
        for (float t : {0.0f, 0.5f, 0.999f})
            EXPECT_EQ(1.0f, curve.Evaluate(t)) << t;
        EXPECT_EQ(5.0f, curve.Evaluate(1.0f));
        // Ping-pong before the first key takes the uncached path.
        EXPECT_EQ(1.0f, curve.Evaluate(-0.5f));
        EXPECT_EQ(1.0f, curve.EvaluateClamped(0.5f));
    }
}

// The keys are 0.00005 apart but the cubic is built for a width of 0.0001. Time 0.000025 is then a
// quarter of the way, and 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, where the true width would put it
// halfway at 0.5.
TEST(AnimationCurve, NarrowSegmentUsesTheMinimumWidth)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(0.0f, 0.0f));
    curve.AddKey(MakeKey(0.00005f, 1.0f));
    // Coefficients for a width of 0.0001: cubic -2 / w^3, quadratic 3 / w^2.
    EXPECT_NEAR(0.15625f, curve.Evaluate(0.000025f), 1e-4f);
    EXPECT_NEAR(-2e12f, curve.m_Cache.cubic, 2e12f * 1e-4f);
    EXPECT_NEAR(3e8f, curve.m_Cache.quadratic, 3e8f * 1e-4f);
}

TEST(AnimationCurve, CachedAndFreshEvaluationAgreeWhicheverWayTimeMoves)
{
    AnimationCurve curve;
    const float values[] = {0.0f, 3.0f, -1.0f, 2.0f, 2.5f, 7.0f, -4.0f, 1.0f, 0.0f, 5.0f};
    // Uneven values and different slopes at each key make an answer taken from the wrong segment
    // stand out.
    for (int index = 0; index < 10; ++index)
        curve.AddKey(MakeKey(static_cast<float>(index) * 0.5f, values[index], 0.3f * index, -0.2f * index));

    // Forward in small steps (hint forward), backward (hint back), then large jumps (binary search).
    const float starts[] = {0.0f, 4.5f, 0.1f};
    const float steps[] = {0.07f, -0.05f, 1.37f};
    for (int pass = 0; pass < 3; ++pass)
    {
        float t = starts[pass];
        for (int step = 0; step < 60; ++step, t += steps[pass])
        {
            // Folding keeps the time from 0 up to, but not including, the last key at 4.5, so the
            // comparison concerns segment lookup and not wrapping.
            const float wrapped = std::fmod(std::fabs(t), 4.5f);
            AnimationCurve::Cache freshCache;
            // No hint and no cached segment: this side searches from scratch, while the curve's
            // own cache carries over from step to step.
            freshCache.index = -1;
            EXPECT_NEAR(curve.Evaluate(wrapped, &freshCache), curve.Evaluate(wrapped), 1e-4f) << wrapped;
        }
    }
}

TEST(AnimationCurve, AddKeyKeepsKeysSortedAndRefusesAnExistingTime)
{
    AnimationCurve curve;
    // The return value is the index where the key landed, so inserting time 2 between 1 and 3
    // gives 1.
    EXPECT_EQ(0, curve.AddKey(MakeKey(1.0f, 1.0f)));
    EXPECT_EQ(1, curve.AddKey(MakeKey(3.0f, 3.0f)));
    EXPECT_EQ(1, curve.AddKey(MakeKey(2.0f, 2.0f)));
    EXPECT_EQ(0, curve.AddKey(MakeKey(0.0f, 0.0f)));

    curve.Evaluate(1.5f);
    // A key at an existing time is refused with -1 and the stored value stays 2. The caches filled
    // by the preceding evaluation are emptied all the same, so even a refused call costs a
    // rebuild.
    EXPECT_EQ(-1, curve.AddKey(MakeKey(2.0f, 9.0f)));
    EXPECT_EQ(4u, curve.m_Curve.size());
    EXPECT_EQ(2.0f, curve.m_Curve[2].value);
    EXPECT_EQ(kInfinity, curve.m_Cache.time);
}

TEST(AnimationCurve, NewKeyHasFlatUnweightedTangents)
{
    const Keyframe key(2.0f, 5.0f);
    EXPECT_EQ(2.0f, key.time);
    EXPECT_EQ(5.0f, key.value);
    EXPECT_EQ(0.0f, key.inSlope);
    EXPECT_EQ(0.0f, key.outSlope);
    // The weights hold one third although the mode is none; they take effect only once a bit is
    // set.
    EXPECT_EQ(kWeightedModeNone, key.weightedMode);
    EXPECT_EQ(0.33333334f, key.inWeight);
    EXPECT_EQ(0.33333334f, key.outWeight);
}

// Weights of one third put the inner control points at one and two thirds of the width, which
// makes the Bezier parameter equal to normalised time. The weighted solver must then match the
// plain cubic.
TEST(AnimationCurve, WeightsOfOneThirdGiveTheHermiteSegment)
{
    AnimationCurve plain;
    plain.AddKey(MakeKey(1.0f, 2.0f, 0.0f, 3.0f));
    plain.AddKey(MakeKey(3.0f, -1.0f, -2.0f, 0.0f));
    AnimationCurve weighted;
    weighted.AddKey(MakeWeightedKey(1.0f, 2.0f, 0.0f, 3.0f, 1.0f / 3.0f, 1.0f / 3.0f));
    weighted.AddKey(MakeWeightedKey(3.0f, -1.0f, -2.0f, 0.0f, 1.0f / 3.0f, 1.0f / 3.0f));
    // A step of 0.125 is exact in binary, so the loop really reaches the last key at 3.
    for (float t = 1.0f; t <= 3.0f; t += 0.125f)
    {
        EXPECT_NEAR(plain.Evaluate(t), weighted.Evaluate(t), 1e-5f) << t;
        // A weighted segment is never cached.
        if (t < 3.0f)
        {
            // The check stops short of 3 because the clamped range after the keys starts at the
            // last key's time, and that range is cached.
            EXPECT_EQ(kInfinity, weighted.m_Cache.time) << t;
        }
    }
}

// The cubic to solve for the parameter has 3 * (w1 + w2) - 2 as its leading coefficient, which is
// why weights summing to 2/3 need the quadratic form. With both weights 1, its middle case becomes
// 4 * (u - 0.5)^3 = 0, the triple root.
TEST(AnimationCurve, WeightedSegmentFollowsItsBezier)
{
    struct Case
    {
        float outWeight;
        float inWeight;
        // Set per case so that the loose bound needed for the triple root does not weaken the
        // others.
        float tolerance;
    };
    // Cubic with one real root, cubic with three, the quadratic form (weights summing to 2/3),
    // and heavy and light weights at either end. Full weights give a triple root in the middle,
    // where single-precision cube roots lose digits.
    const Case cases[] = {
        {0.1f, 0.9f, 2e-3f}, {0.9f, 0.1f, 2e-3f}, {0.5f, 0.5f, 2e-3f}, {0.2f, 0.46666667f, 2e-3f},
        {1.0f, 1.0f, 1e-2f}, {0.01f, 0.02f, 2e-3f}, {0.8f, 0.6f, 2e-3f}, {0.6f, 0.1f, 2e-3f},
    };
    for (const Case& c : cases)
    {
        // The weights of one third face away from the segment and have no effect on it; the case's
        // weights sit on the two inner sides.
        const Keyframe lhs = MakeWeightedKey(0.5f, 1.0f, 0.0f, 4.0f, 1.0f / 3.0f, c.outWeight);
        const Keyframe rhs = MakeWeightedKey(2.5f, -2.0f, 1.5f, 0.0f, c.inWeight, 1.0f / 3.0f);
        AnimationCurve curve;
        curve.AddKey(lhs);
        curve.AddKey(rhs);
        for (float t = 0.5f; t <= 2.5f; t += 0.1f)
            EXPECT_NEAR(WeightedSegmentByBisection(lhs, rhs, t), curve.Evaluate(t), c.tolerance)
                << "weights " << c.outWeight << ", " << c.inWeight << ", t " << t;
    }
}

TEST(AnimationCurve, WeightIsUsedOnlyWhenItsBitIsSet)
{
    // Only the in-tangent of the right key is weighted; the left key's out-weight is ignored.
    Keyframe lhs = MakeKey(0.0f, 0.0f, 0.0f, 2.0f);
    // Stored without its bit, so it must not change the result; 0.9 is far enough from one third
    // to show if it did.
    lhs.outWeight = 0.9f;
    Keyframe rhs = MakeKey(1.0f, 1.0f, -1.0f, 0.0f);
    rhs.weightedMode = kWeightedModeIn;
    rhs.inWeight = 0.7f;
    AnimationCurve curve;
    curve.AddKey(lhs);
    curve.AddKey(rhs);

    Keyframe referenceLhs = lhs;
    // A side whose bit is clear behaves as if its weight were one third, so the reference is given
    // that value explicitly.
    referenceLhs.outWeight = 1.0f / 3.0f;
    for (float t = 0.0f; t <= 1.0f; t += 0.1f)
        EXPECT_NEAR(WeightedSegmentByBisection(referenceLhs, rhs, t), curve.Evaluate(t), 2e-3f) << t;
}

TEST(AnimationCurve, HasWeightedKeysNeedsTwoKeys)
{
    AnimationCurve curve;
    curve.AddKey(MakeWeightedKey(0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f));
    // One key forms no segment, so its weights cannot matter. With a second key, one weighted key
    // is enough even though the new one is plain.
    EXPECT_FALSE(curve.HasWeightedKeys());
    curve.AddKey(MakeKey(1.0f, 1.0f));
    EXPECT_TRUE(curve.HasWeightedKeys());
    curve.m_Curve[0].weightedMode = kWeightedModeNone;
    EXPECT_FALSE(curve.HasWeightedKeys());
}

TEST(AnimationCurve, BakeReplacesAWeightedSegmentBySamplesWithLinearSlopes)
{
    AnimationCurve source;
    source.AddKey(MakeWeightedKey(0.0f, 0.0f, 0.0f, 2.0f, 0.5f, 0.7f));
    source.AddKey(MakeWeightedKey(1.0f, 1.0f, -1.0f, 0.0f, 0.2f, 0.5f));

    AnimationCurve baked;
    ASSERT_TRUE(source.BakeWeightedSegments(baked, 30.0f));
    // At 30 samples a second the one-second segment gives its start key, 29 inner samples and its
    // end key.
    ASSERT_EQ(31u, baked.m_Curve.size());
    EXPECT_EQ(0.0f, baked.m_Curve[0].time);
    EXPECT_EQ(1.0f, baked.m_Curve[30].time);
    EXPECT_EQ(1.0f, baked.m_Curve[30].value);
    for (int index = 0; index < 31; ++index)
    {
        const Keyframe& key = baked.m_Curve[index];
        // The end keys lose their weighted mode as well; otherwise the baked segments next to them
        // would still need the weighted solver.
        EXPECT_EQ(kWeightedModeNone, key.weightedMode);
        if (index > 0 && index < 30)
        {
            EXPECT_FLOAT_EQ(index / 30.0f, key.time);
            AnimationCurve::Cache cache;
            EXPECT_FLOAT_EQ(source.Evaluate(key.time, &cache), key.value);
        }
        if (index < 30)
        {
            const Keyframe& next = baked.m_Curve[index + 1];
            // Both tangents facing a segment equal the slope between its keys, so the baked curve
            // runs straight from sample to sample.
            const float slope = (next.value - key.value) / (next.time - key.time);
            EXPECT_NEAR(slope, key.outSlope, 1e-3f) << index;
            EXPECT_NEAR(slope, next.inSlope, 1e-3f) << index;
        }
    }
}

TEST(AnimationCurve, BakeKeepsThePlainSegmentsAroundAWeightedOne)
{
    AnimationCurve source;
    source.AddKey(MakeKey(0.0f, 0.0f, 1.0f, 1.0f));
    source.AddKey(MakeKey(1.0f, 1.0f, 2.0f, 0.5f));
    source.AddKey(MakeKey(2.0f, 3.0f, -1.0f, 4.0f));
    source.AddKey(MakeKey(3.0f, 2.0f, 0.0f, 0.0f));
    // Only the bits facing the middle segment are set, so the first and last segments stay plain
    // and should be carried over rather than sampled.
    source.m_Curve[1].weightedMode = kWeightedModeOut;
    source.m_Curve[1].outWeight = 0.8f;
    source.m_Curve[2].weightedMode = kWeightedModeIn;
    source.m_Curve[2].inWeight = 0.1f;

    AnimationCurve baked;
    ASSERT_TRUE(source.BakeWeightedSegments(baked, 10.0f));
    // Key 0, the segment's start, 9 samples, its end, key 3.
    EXPECT_EQ(13u, baked.m_Curve.size());
    // These times lie on the plain segments. A match between keys requires the baked segment's end
    // keys to retain their outward slopes, 2 and 4, while their inner slopes become linear.
    for (float t : {0.1f, 0.5f, 0.9f, 2.1f, 2.5f, 2.9f})
    {
        AnimationCurve::Cache cache;
        EXPECT_NEAR(source.Evaluate(t, &cache), baked.Evaluate(t), 1e-5f) << t;
    }
    // Tenths from 1 to 2 coincide with the baked keys at a rate of 10. Between them the baked
    // curve is straight and need not match this closely.
    for (int sample = 10; sample <= 20; ++sample)
    {
        const float t = sample / 10.0f;
        AnimationCurve::Cache cache;
        EXPECT_NEAR(source.Evaluate(t, &cache), baked.Evaluate(t), 1e-5f) << t;
    }
}

TEST(AnimationCurve, BakeRefusesWhatItCannotSample)
{
    AnimationCurve weighted;
    weighted.AddKey(MakeWeightedKey(0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f));
    weighted.AddKey(MakeWeightedKey(1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.5f));
    AnimationCurve plain;
    plain.AddKey(MakeKey(0.0f, 0.0f));
    plain.AddKey(MakeKey(1.0f, 1.0f));
    AnimationCurve single;
    single.AddKey(MakeWeightedKey(0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f));

    struct Case
    {
        AnimationCurve* source;
        float sampleRate;
    };
    // The plain curve and the single key have no weighted segment to sample; the other rows fail
    // on the rate alone.
    const Case cases[] = {
        {&plain, 30.0f},
        {&single, 30.0f},
        {&weighted, kNaN},
        {&weighted, kInfinity},
        {&weighted, -kInfinity},
        {&weighted, 1e30f},  // sample indexes beyond 32 bits
    };
    for (const Case& c : cases)
    {
        AnimationCurve destination;
        EXPECT_FALSE(c.source->BakeWeightedSegments(destination, c.sampleRate)) << c.sampleRate;
        // A refusal leaves the destination without partial output.
        EXPECT_TRUE(destination.m_Curve.empty());
    }
    // A curve cannot be baked into itself, since the destination is filled while the source is
    // being read; the refusal leaves both keys in place.
    EXPECT_FALSE(weighted.BakeWeightedSegments(weighted, 30.0f));
    EXPECT_EQ(2u, weighted.m_Curve.size());
}

TEST(AnimationCurve, ExternalWrapModes)
{
    // Each row is an internal mode and its external number. The values 7 and -1 fall outside the
    // table on either side and read as clamp.
    const int32_t expected[][2] = {{0, 4}, {1, 2}, {2, 8}, {3, 0}, {7, 8}, {-1, 8}};
    for (const auto& pair : expected)
    {
        AnimationCurve curve;
        curve.m_PreInfinity = pair[0];
        curve.m_PostInfinity = pair[0];
        EXPECT_EQ(pair[1], curve.GetPreWrapModeExternal()) << pair[0];
        EXPECT_EQ(pair[1], curve.GetPostWrapModeExternal()) << pair[0];
    }
}

TEST(AnimationCurve, CreateFromKeysSortsAndDropsNonFiniteKeys)
{
    // One key has a NaN time and another an infinite value. Dropping the latter also leaves a
    // single key at time 1, so the undefined order of equal times cannot affect the result.
    const Keyframe keys[] = {
        MakeKey(2.0f, 2.0f), MakeKey(kNaN, 9.0f), MakeKey(0.0f, 0.0f), MakeKey(1.0f, kInfinity), MakeKey(1.0f, 1.0f),
    };
    AnimationCurve* curve = AnimationCurve::CreateFromKeys(keys, 5);
    ASSERT_NE(nullptr, curve);
    ASSERT_EQ(3u, curve->m_Curve.size());
    EXPECT_EQ(0.0f, curve->m_Curve[0].time);
    EXPECT_EQ(1.0f, curve->m_Curve[1].value);
    EXPECT_EQ(2.0f, curve->m_Curve[2].time);
    // The key array is accounted under its own label, separate from the kMemAnimation label of the
    // curve object.
    EXPECT_EQ(kMemDynamicArray, curve->m_Curve.get_memory_label());
    EXPECT_EQ(kInternalWrapModeClamp, curve->m_PostInfinity);
    AnimationCurve::Delete(curve);
    AnimationCurve::Delete(nullptr);

    // Null input still yields a real, empty curve that the caller must delete.
    AnimationCurve* empty = AnimationCurve::CreateFromKeys(nullptr, 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_TRUE(empty->m_Curve.empty());
    AnimationCurve::Delete(empty);
}

TEST(AnimationCurve, AssignTakesExactlyTheGivenKeys)
{
    AnimationCurve curve;
    for (int index = 0; index < 5; ++index)
        curve.AddKey(MakeKey(static_cast<float>(index), static_cast<float>(index * 10)));
    // Fills the cache so that the later check proves Assign emptied it.
    curve.Evaluate(0.5f);

    // A range inside the curve's own keys.
    curve.Assign(curve.m_Curve.begin() + 2, curve.m_Curve.end());
    ASSERT_EQ(3u, curve.m_Curve.size());
    EXPECT_EQ(20.0f, curve.m_Curve[0].value);
    EXPECT_EQ(40.0f, curve.m_Curve[2].value);
    EXPECT_EQ(kInfinity, curve.m_Cache.time);

    const Keyframe keys[] = {MakeKey(0.0f, 1.0f), MakeKey(1.0f, kNaN), MakeKey(2.0f, 3.0f)};
    curve.Assign(keys, keys + 3);
    ASSERT_EQ(2u, curve.m_Curve.size());
    // The NaN key in the middle is removed and the key after it closes the gap.
    EXPECT_EQ(3.0f, curve.m_Curve[1].value);

    // An empty range is not ignored: it clears the curve.
    curve.Assign(keys, keys);
    EXPECT_TRUE(curve.m_Curve.empty());
}

TEST(AnimationCurve, RemoveKeysErasesARangeAndEmptiesCaches)
{
    AnimationCurve curve;
    for (int index = 0; index < 5; ++index)
        curve.AddKey(MakeKey(static_cast<float>(index), static_cast<float>(index)));
    // Both caches are filled because the removal has to empty both.
    curve.Evaluate(0.5f);
    curve.EvaluateClamped(0.5f);
    // The end is exclusive: times 1 and 2 go, leaving 0, 3 and 4.
    curve.RemoveKeys(curve.m_Curve.begin() + 1, curve.m_Curve.begin() + 3);
    ASSERT_EQ(3u, curve.m_Curve.size());
    EXPECT_EQ(3.0f, curve.m_Curve[1].time);
    EXPECT_EQ(kInfinity, curve.m_Cache.time);
    EXPECT_EQ(kInfinity, curve.m_ClampCache.time);

    // A reversed range is rejected before anything is erased.
    curve.RemoveKeys(curve.m_Curve.begin() + 2, curve.m_Curve.begin() + 1);
    EXPECT_EQ(3u, curve.m_Curve.size());
}

TEST(AnimationCurve, ScaleTimeStretchesTheShape)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(0.0f, 0.0f, 0.0f, 3.0f));
    curve.AddKey(MakeKey(1.0f, 1.0f, -2.0f, 0.0f));
    AnimationCurve::Cache cache;
    const float before = curve.Evaluate(0.3f, &cache);
    // Loads the segment from 0 to 1 into the curve's own cache. Time 0.6 lies inside that old
    // range, so without invalidation the last check would get the unstretched value.
    curve.Evaluate(0.3f);
    curve.ScaleTime(2.0f);
    EXPECT_EQ(2.0f, curve.m_Curve[1].time);
    EXPECT_EQ(1.5f, curve.m_Curve[0].outSlope);
    EXPECT_EQ(-1.0f, curve.m_Curve[1].inSlope);
    EXPECT_NEAR(before, curve.Evaluate(0.6f), 1e-6f);
}

TEST(AnimationCurve, SplineSlopeBlendsTheNeighbouringSlopesByBias)
{
    struct Case
    {
        int index;
        float bias;
        float slope;
    };
    // Keys (0, 0), (1, 1), (3, 5): slope 1 on the left segment, 2 on the right.
    const Case cases[] = {{0, 0.0f, 1.0f}, {2, 0.0f, 2.0f}, {1, 0.0f, 1.5f}, {1, 1.0f, 1.0f}, {1, -1.0f, 2.0f}, {1, 0.5f, 1.25f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        // Slopes of 9 match none of the expected results, so a tangent left unwritten would fail.
        curve.AddKey(MakeWeightedKey(0.0f, 0.0f, 9.0f, 9.0f, 0.9f, 0.9f));
        curve.AddKey(MakeWeightedKey(1.0f, 1.0f, 9.0f, 9.0f, 0.9f, 0.9f));
        curve.AddKey(MakeWeightedKey(3.0f, 5.0f, 9.0f, 9.0f, 0.9f, 0.9f));
        curve.Evaluate(0.5f);
        // At the middle key, bias 0.5 gives 0.75 * 1 + 0.25 * 2 = 1.25. At the ends the bias is
        // ignored and the only segment's slope is taken.
        curve.RecalculateSplineSlope(c.index, c.bias);
        const Keyframe& key = curve.m_Curve[c.index];
        EXPECT_FLOAT_EQ(c.slope, key.inSlope) << c.index << ", " << c.bias;
        EXPECT_FLOAT_EQ(c.slope, key.outSlope) << c.index << ", " << c.bias;
        EXPECT_EQ(kInfinity, curve.m_Cache.time);
    }
}

TEST(AnimationCurve, SplineSlopeIgnoresACoincidentNeighbour)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(0.0f, 0.0f));
    curve.AddKey(MakeKey(0.000001f, 1.0f));
    curve.AddKey(MakeKey(1.0f, 3.0f));
    curve.RecalculateSplineSlope(1, 0.0f);
    // The left width of 0.000001 is under the minimum, so that side counts as 0 instead of a slope
    // of a million. The right slope of about 2 keeps its half share, giving 1 and not 2.
    EXPECT_NEAR(1.0f, curve.m_Curve[1].inSlope, 1e-5f);
}

TEST(AnimationCurve, SmoothAndLinearTangents)
{
    AnimationCurve curve;
    curve.AddKey(MakeKey(0.0f, 0.0f));
    curve.AddKey(MakeKey(1.0f, 2.0f));
    curve.AddKey(MakeKey(2.0f, 0.0f));

    curve.SmoothTangents();
    EXPECT_FLOAT_EQ(2.0f, curve.m_Curve[0].outSlope);
    // The slopes 2 and -2 on either side of the peak average to 0, so smoothing flattens it.
    EXPECT_FLOAT_EQ(0.0f, curve.m_Curve[1].inSlope);
    EXPECT_FLOAT_EQ(-2.0f, curve.m_Curve[2].inSlope);

    curve.Evaluate(0.5f);
    curve.RecalculateLinearSlopes();
    // The peak now has 2 coming in and -2 going out: a corner, where smoothing gave one shared
    // slope.
    EXPECT_FLOAT_EQ(2.0f, curve.m_Curve[1].inSlope);
    EXPECT_FLOAT_EQ(-2.0f, curve.m_Curve[1].outSlope);
    EXPECT_FLOAT_EQ(-2.0f, curve.m_Curve[2].inSlope);
    // Linear slopes leave the caches for the caller.
    EXPECT_EQ(0.0f, curve.m_Cache.time);
}

TEST(AnimationCurve, DegenerateTimesStayInsideTheKeys)
{
    const float times[] = {kNaN, kInfinity, -kInfinity, 1e30f, -1e30f, 5.0f, -5.0f};
    for (int32_t wrapMode = 0; wrapMode <= 3; ++wrapMode)
    {
        // Keys sharing one time leave no span to repeat or mirror.
        AnimationCurve shared;
        shared.AddKey(MakeKey(1.0f, 3.0f));
        // Pushed straight into the array because AddKey refuses an existing time. Nothing has been
        // evaluated yet, so no cache can be stale.
        shared.m_Curve.push_back(MakeKey(1.0f, 5.0f));
        shared.m_PreInfinity = wrapMode;
        shared.m_PostInfinity = wrapMode;
        for (float t : {5.0f, -5.0f})
        {
            EXPECT_TRUE(std::isfinite(shared.Evaluate(t))) << "wrap " << wrapMode << ", t " << t;
            EXPECT_TRUE(std::isfinite(shared.EvaluateClamped(t))) << "wrap " << wrapMode << ", t " << t;
        }

        AnimationCurve curve = MakeRamp(wrapMode);
        curve.AddKey(MakeKey(1.0f, 4.0f));
        for (float t : times)
        {
            // The results are not compared; what matters is that extreme times and an index beyond
            // the three keys do not lead outside the array.
            curve.Evaluate(t);
            curve.EvaluateClamped(t);
            AnimationCurve::Cache cache;
            cache.index = 17;  // a stale hint from a longer curve
            curve.Evaluate(t, &cache);
        }
        // Clamping takes infinite times to the end values, whichever segment the earlier calls
        // left cached. The key added at time 1 changes only the middle.
        EXPECT_EQ(2.0f, curve.EvaluateClamped(kInfinity));
        EXPECT_EQ(0.0f, curve.EvaluateClamped(-kInfinity));
    }
}
