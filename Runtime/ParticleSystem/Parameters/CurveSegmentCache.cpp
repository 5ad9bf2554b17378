/*
 * Converts a curve into a fixed-size list of cubics over 0-1 and evaluates its first or second
 * integral at four times at once. GetSupport tells whether the conversion is faithful, Build fills
 * the record with plain scaled coefficients, and one of Integrate or DoubleIntegrate then rewrites
 * them in place and adds each segment's starting offset. Evaluation finds a segment per lane and
 * adds the integral within it to that offset. Integrating the same cache twice would scale
 * coefficients that are no longer plain.
 */
#include "Runtime/ParticleSystem/Parameters/CurveSegmentCache.h"

#include <cstring>

#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Animation/CurveSegment.h"

namespace
{
// Times up to 1.01 still fall in the last segment, so a time rounded slightly above 1 does not
// drop to the fixed result used beyond it.
constexpr float kLastSegmentEnd = 1.01f;
constexpr int32_t kWrapExternalPingPong = 4;
constexpr int32_t kWrapExternalRepeat = 2;

bool IsRepeating(int32_t externalWrapMode)
{
    return externalWrapMode == kWrapExternalPingPong || externalWrapMode == kWrapExternalRepeat;
}

void SetConstant(CurveSegmentCache& cache, int segment, float value)
{
    cache.coefficients[segment][0] = 0.0f;
    cache.coefficients[segment][1] = 0.0f;
    cache.coefficients[segment][2] = 0.0f;
    cache.coefficients[segment][3] = value;
}

float Horner(const float (&c)[4], float x)
{
    return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
}

// The factors leave out a power of x, which the evaluators multiply back in: a * x^3 integrates to
// x * (a / 4 * x^3).
void IntegrateCoefficients(CurveSegmentCache& cache, const float (&by)[4])
{
    for (int segment = 0; segment < cache.segmentCount; ++segment)
        for (int c = 0; c < 4; ++c)
            cache.coefficients[segment][c] *= by[c];
}

// A negative width counts as 0, so such a segment adds nothing to the double integral's offsets.
float SegmentWidth(const CurveSegmentCache& cache, int segment)
{
    const float width = cache.endTimes[segment] - cache.SegmentStart(segment);
    return width > 0.0f ? width : 0.0f;
}

// Running sum of whole-segment integrals. It integrates a local copy of each segment, so it must
// run while the cache still holds plain coefficients. A constant 2 ending at 0.5 gives the next
// segment an offset of 0.5 * 2 = 1.
void ComputeIntegralOffsets(CurveSegmentCache& cache)
{
    cache.integralOffsets[0] = 0.0f;
    for (int segment = 0; segment + 1 < cache.segmentCount; ++segment)
    {
        const float width = cache.endTimes[segment] - cache.SegmentStart(segment);
        float integrated[4];
        memcpy(integrated, cache.coefficients[segment], sizeof(integrated));
        integrated[0] *= 0.25f;
        integrated[1] *= 1.0f / 3.0f;
        integrated[2] *= 0.5f;
        cache.integralOffsets[segment + 1] = cache.integralOffsets[segment] + width * Horner(integrated, width);
    }
}

// Per lane, the first segment whose end is not below the time; -1 beyond the last.
Int4 FindSegments(const CurveSegmentCache& cache, Float4 times)
{
    Int4 found = {-1, -1, -1, -1};
    Int4 unresolved = {-1, -1, -1, -1};
    for (int segment = 0; segment < cache.segmentCount && AnyLaneSet(unresolved); ++segment)
    {
        // The end is inclusive, so a time exactly on a key belongs to the segment before it. A NaN
        // fails each comparison and keeps -1.
        const Int4 here = unresolved & (times <= cache.endTimes[segment]);
        found = here ? Int4 {segment, segment, segment, segment} : found;
        unresolved &= ~here;
    }
    return found;
}

template<class SegmentValue>
Float4 EvaluateSegments(const CurveSegmentCache& cache, Float4 times, SegmentValue value)
{
    const Int4 segments = FindSegments(cache, times);
    Float4 result;
    // Lanes may lie in different segments, so coefficients are looked up lane by lane, with the
    // time made relative to the segment's start.
    for (int lane = 0; lane < 4; ++lane)
    {
        const int segment = segments[lane];
        result[lane] = segment < 0 ? 1.0f : value(segment, times[lane] - cache.SegmentStart(segment));
    }
    return result;
}
}

CurveSegmentCacheSupport CurveSegmentCache::GetSupport(const AnimationCurve& curve)
{
    const size_t count = curve.m_Curve.size();
    if (count == 0)
        return kCurveSegmentCacheSupported;
    const bool leading = curve.m_Curve[0].time != 0.0f;
    const bool trailing = curve.m_Curve.back().time != 1.0f;
    // Nine keys from 0 to 1 need 8 segments and fit; moving the first key to 0.1 adds a constant
    // segment, and the 9 no longer fit.
    const size_t needed = count - 1 + (leading ? 1 : 0) + (trailing ? 1 : 0);
    // Constant padding cannot reproduce a repeating wrap, but the wrap mode matters only where
    // padding is needed. This test precedes the segment count, so a curve failing both reports the
    // wrap.
    if (leading && IsRepeating(curve.GetPreWrapModeExternal()))
        return kCurveSegmentCachePreWrapRepeats;
    if (trailing && IsRepeating(curve.GetPostWrapModeExternal()))
        return kCurveSegmentCachePostWrapRepeats;
    return needed > kCurveSegmentCacheMaxSegments ? kCurveSegmentCacheTooManySegments : kCurveSegmentCacheSupported;
}

void CurveSegmentCache::Build(CurveSegmentCache& cache, const AnimationCurve& curve, float scale)
{
    memset(&cache, 0, sizeof(cache));
    cache.segmentCount = 1;
    cache.endTimes[0] = kLastSegmentEnd;
    const dynamic_array<Keyframe>& keys = curve.m_Curve;
    if (keys.size() < 2)
    {
        SetConstant(cache, 0, (keys.empty() ? 1.0f : keys[0].value) * scale);
        return;
    }

    // Each part below checks the remaining room before writing; the leading constant needs no
    // check because it is the first.
    int count = 0;
    if (keys[0].time != 0.0f)
    {
        SetConstant(cache, count, keys[0].value);
        cache.endTimes[count++] = keys[0].time;
    }
    for (size_t key = 0; key + 1 < keys.size() && count < kCurveSegmentCacheMaxSegments; ++key)
    {
        CurveCacheTpl<float> cubic;
        ComputeCurveSegment(keys[key], keys[key + 1], cubic);
        const float segment[4] = {cubic.cubic, cubic.quadratic, cubic.linear, cubic.constant};
        memcpy(cache.coefficients[count], segment, sizeof(segment));
        cache.endTimes[count++] = keys[key + 1].time;
    }
    if (keys.back().time != 1.0f && count < kCurveSegmentCacheMaxSegments)
        SetConstant(cache, count++, keys.back().value);

    cache.segmentCount = count;
    // Replaces the last key's time, or fills in the end of the trailing constant, which was not
    // set above. It also closes a curve that was cut short.
    cache.endTimes[count - 1] = kLastSegmentEnd;
    for (int segment = 0; segment < count; ++segment)
        for (float& coefficient : cache.coefficients[segment])
            coefficient *= scale;
}

void CurveSegmentCache::Integrate(CurveSegmentCache& cache)
{
    // The offsets come first, because the next call overwrites the coefficients they are computed
    // from.
    ComputeIntegralOffsets(cache);
    IntegrateCoefficients(cache, {0.25f, 1.0f / 3.0f, 0.5f, 1.0f});
}

void CurveSegmentCache::DoubleIntegrate(CurveSegmentCache& cache)
{
    ComputeIntegralOffsets(cache);
    IntegrateCoefficients(cache, {1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 0.5f});
    cache.doubleIntegralOffsets[0] = 0.0f;
    for (int segment = 0; segment + 1 < cache.segmentCount; ++segment)
    {
        const float width = SegmentWidth(cache, segment);
        // Uses the coefficients already rescaled for the double integral. The first integral
        // accumulated before this segment grows linearly across it, hence the offset times width.
        cache.doubleIntegralOffsets[segment + 1] = cache.doubleIntegralOffsets[segment] + cache.integralOffsets[segment] * width
                                                   + width * width * Horner(cache.coefficients[segment], width);
    }
}

Float4 EvaluateIntegratedCurveSegments(const CurveSegmentCache& cache, Float4 times)
{
    return EvaluateSegments(cache, times, [&cache](int segment, float x) {
        return cache.integralOffsets[segment] + x * Horner(cache.coefficients[segment], x);
    });
}

Float4 EvaluateDoubleIntegratedCurveSegments(const CurveSegmentCache& cache, Float4 times)
{
    return EvaluateSegments(cache, times, [&cache](int segment, float x) {
        return cache.doubleIntegralOffsets[segment] + x * cache.integralOffsets[segment] + x * x * Horner(cache.coefficients[segment], x);
    });
}
