/*
 * Checks the segment cache from the support verdict through building to both integrals, against
 * values that can be worked out by hand. Most tests build a cache from evenly spaced keys whose
 * values are their indices, integrate it in place and read it through the four-lane evaluators.
 * Tests that need both integrals copy the plain cache first, since each integration consumes it.
 */
#include "Runtime/ParticleSystem/Parameters/CurveSegmentCache.h"

#include <gtest/gtest.h>

#include "Runtime/Math/Animation/AnimationCurve.h"

namespace
{
AnimationCurve MakeCurve(int keyCount, float firstTime, float lastTime)
{
    AnimationCurve curve;
    dynamic_array<Keyframe> keys(kMemTempAlloc);
    for (int key = 0; key < keyCount; ++key)
    {
        // A single key takes firstTime directly, which avoids dividing by keyCount - 1 = 0.
        const float time = keyCount == 1 ? firstTime : firstTime + (lastTime - firstTime) * key / (keyCount - 1);
        keys.push_back(Keyframe(time, float(key)));
    }
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

// Values of a cache that was neither integrated: the integral's derivative, by a small step.
float IntegratedAt(const CurveSegmentCache& cache, float t)
{
    // All four lanes get the same time and lane 0 is read; the cache must already have been
    // through Integrate.
    return EvaluateIntegratedCurveSegments(cache, SplatFloat4(t))[0];
}
}

TEST(CurveSegmentCache, SupportCountsTheSegmentsAndRepeatingWraps)
{
    struct Case
    {
        int keys;
        float first, last;
        int32_t preWrap;
        CurveSegmentCacheSupport expected;
    };
    // The limit is eight segments: 9 keys across 0-1 need 8, and 10 need 9. With the first key at
    // 0.1, 9 keys also need 9, yet a repeating pre-wrap is reported ahead of the count. In the
    // last row the repeat does no harm, because the first key sits at 0 and no leading segment is
    // needed.
    const Case cases[] = {
        {0, 0.0f, 1.0f, kInternalWrapModeClamp, kCurveSegmentCacheSupported},
        {8, 0.0f, 1.0f, kInternalWrapModeClamp, kCurveSegmentCacheSupported},
        {9, 0.0f, 1.0f, kInternalWrapModeClamp, kCurveSegmentCacheSupported},
        {10, 0.0f, 1.0f, kInternalWrapModeClamp, kCurveSegmentCacheTooManySegments},
        {9, 0.1f, 1.0f, kInternalWrapModeClamp, kCurveSegmentCacheTooManySegments},
        {9, 0.1f, 1.0f, kInternalWrapModeRepeat, kCurveSegmentCachePreWrapRepeats},
        {3, 0.0f, 0.8f, kInternalWrapModeRepeat, kCurveSegmentCacheSupported},
    };
    for (const Case& test : cases)
    {
        AnimationCurve curve = MakeCurve(test.keys, test.first, test.last);
        curve.m_PreInfinity = test.preWrap;
        EXPECT_EQ(test.expected, CurveSegmentCache::GetSupport(curve)) << test.keys << " keys from " << test.first;
    }
    // The last key at 0.8 calls for a trailing segment, which is what makes the post-wrap mode
    // count.
    AnimationCurve postRepeat = MakeCurve(3, 0.0f, 0.8f);
    postRepeat.m_PostInfinity = kInternalWrapModePingPong;
    EXPECT_EQ(kCurveSegmentCachePostWrapRepeats, CurveSegmentCache::GetSupport(postRepeat));
}

TEST(CurveSegmentCache, ShortCurvesAreConstants)
{
    CurveSegmentCache cache;
    CurveSegmentCache::Build(cache, MakeCurve(0, 0.0f, 0.0f), 3.0f);
    EXPECT_EQ(1, cache.segmentCount);
    EXPECT_EQ(3.0f, cache.coefficients[0][3]);
    EXPECT_EQ(1.01f, cache.endTimes[0]);

    AnimationCurve one = MakeCurve(1, 0.5f, 0.5f);
    one.m_Curve[0].value = 2.0f;
    // The value 2 times scale 3 gives a constant 6 over the whole range, whatever the key's time,
    // so the integral at t is 6 * t.
    CurveSegmentCache::Build(cache, one, 3.0f);
    CurveSegmentCache::Integrate(cache);
    EXPECT_FLOAT_EQ(6.0f * 0.25f, IntegratedAt(cache, 0.25f));
    EXPECT_FLOAT_EQ(6.0f, IntegratedAt(cache, 1.0f));
}

TEST(CurveSegmentCache, ConstantSegmentsPadTheKeysToTheUnitRange)
{
    CurveSegmentCache cache;
    CurveSegmentCache::Build(cache, MakeCurve(3, 0.2f, 0.8f), 2.0f);
    // Keys at 0.2, 0.5 and 0.8 give two cubics plus a constant at each end.
    ASSERT_EQ(4, cache.segmentCount);
    EXPECT_EQ(0.2f, cache.endTimes[0]);
    EXPECT_EQ(0.0f, cache.coefficients[0][3]);
    EXPECT_EQ(0.5f, cache.endTimes[1]);
    EXPECT_EQ(0.8f, cache.endTimes[2]);
    EXPECT_EQ(1.01f, cache.endTimes[3]);
    EXPECT_EQ(4.0f, cache.coefficients[3][3]);  // the last key's value, scaled

    // Past the last segment every lane reads 1.
    CurveSegmentCache::Integrate(cache);
    // Lane 2 lies in the leading constant, whose value is 0, so its integral is 0 and not the 1
    // given beyond the end.
    const Float4 beyond = EvaluateIntegratedCurveSegments(cache, Float4 {1.02f, 5.0f, 0.1f, 1.01f});
    EXPECT_EQ(1.0f, beyond[0]);
    EXPECT_EQ(1.0f, beyond[1]);
    EXPECT_EQ(0.0f, beyond[2]);
}

TEST(CurveSegmentCache, IntegralsOfAConstantSegment)
{
    CurveSegmentCache cache {};
    cache.segmentCount = 1;
    cache.endTimes[0] = 1.01f;
    cache.coefficients[0][3] = 2.0f;
    // Each cache is integrated once: the constant 2 at 0.5 gives 2 * 0.5 = 1, then 2 * 0.5 * 0.5 /
    // 2 = 0.25.
    CurveSegmentCache once = cache;
    CurveSegmentCache::Integrate(once);
    CurveSegmentCache::DoubleIntegrate(cache);
    EXPECT_EQ(1.0f, EvaluateIntegratedCurveSegments(once, SplatFloat4(0.5f))[0]);
    EXPECT_EQ(0.25f, EvaluateDoubleIntegratedCurveSegments(cache, SplatFloat4(0.5f))[0]);
}

TEST(CurveSegmentCache, OffsetsCarryTheIntegralsAcrossSegments)
{
    // Linear from 0 at t = 0 to 1 at t = 0.5, then flat: the integral is t² up to 0.5.
    AnimationCurve curve;
    Keyframe rise(0.0f, 0.0f);
    rise.outSlope = 2.0f;
    Keyframe top(0.5f, 1.0f);
    top.inSlope = 2.0f;
    const Keyframe keys[3] = {rise, top, Keyframe(1.0f, 1.0f)};
    curve.Assign(keys, keys + 3);
    CurveSegmentCache once;
    CurveSegmentCache::Build(once, curve, 1.0f);
    CurveSegmentCache twice = once;
    CurveSegmentCache::Integrate(once);
    CurveSegmentCache::DoubleIntegrate(twice);
    // 0.5 is a segment's inclusive end, so it tests the first cubic at full width; 0.75 and 1
    // depend on the carried offsets.
    const Float4 t {0.25f, 0.5f, 0.75f, 1.0f};
    const Float4 integral = EvaluateIntegratedCurveSegments(once, t);
    const Float4 doubleIntegral = EvaluateDoubleIntegratedCurveSegments(twice, t);
    const float expectedIntegral[4] = {0.0625f, 0.25f, 0.5f, 0.75f};
    // Up to 0.5 the double integral is t^3 / 3. After that, with x = t - 0.5, it is 0.125 / 3 +
    // 0.25 * x + x^2 / 2.
    const float expectedDouble[4] = {0.25f * 0.25f * 0.25f / 3.0f, 0.125f / 3.0f, 0.125f / 3.0f + 0.25f * 0.25f + 0.03125f,
                                     0.125f / 3.0f + 0.25f * 0.5f + 0.125f};
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR(expectedIntegral[lane], integral[lane], 1e-6f) << t[lane];
        EXPECT_NEAR(expectedDouble[lane], doubleIntegral[lane], 1e-6f) << t[lane];
    }
}

TEST(CurveSegmentCache, RefusedCurveIsCutAtTheRecordsEnd)
{
    CurveSegmentCache cache;
    // These keys would need 13 cubics and two constants. The leading constant and seven cubics
    // fill the record, and the eighth segment's end is moved to 1.01.
    CurveSegmentCache::Build(cache, MakeCurve(14, 0.1f, 0.9f), 1.0f);
    EXPECT_EQ(kCurveSegmentCacheMaxSegments, cache.segmentCount);
    EXPECT_EQ(1.01f, cache.endTimes[kCurveSegmentCacheMaxSegments - 1]);
}
