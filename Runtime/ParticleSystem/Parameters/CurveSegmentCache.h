#pragma once

#include <cstdint>

#include "Runtime/Math/Float4.h"

class AnimationCurve;

// Whether a curve fits a CurveSegmentCache.
enum CurveSegmentCacheSupport : int32_t
{
    kCurveSegmentCacheSupported = 0,
    kCurveSegmentCachePreWrapRepeats = 1,
    kCurveSegmentCachePostWrapRepeats = 2,
    kCurveSegmentCacheTooManySegments = 3,
};

constexpr int kCurveSegmentCacheMaxSegments = 8;

// A curve over 0-1 as up to eight cubics that can be integrated once or twice, with constant
// segments before the first and after the last key; the last segment ends at 1.01. A plain
// record, copied into jobs.
struct CurveSegmentCache
{
    float coefficients[kCurveSegmentCacheMaxSegments][4];  // (a, b, c, d) in x = t - segment start
    float integralOffsets[kCurveSegmentCacheMaxSegments];        // integral from 0 to segment start
    float doubleIntegralOffsets[kCurveSegmentCacheMaxSegments];  // double integral from 0 to segment start
    float endTimes[kCurveSegmentCacheMaxSegments];
    int32_t segmentCount;  // 1-8

    static CurveSegmentCacheSupport GetSupport(const AnimationCurve& curve);
    // A keyless curve counts as the constant 1. A curve that GetSupport refuses is cut at eight
    // segments rather than overrunning the record.
    static void Build(CurveSegmentCache& cache, const AnimationCurve& curve, float scale);
    static void Integrate(CurveSegmentCache& cache);
    static void DoubleIntegrate(CurveSegmentCache& cache);

    float SegmentStart(int segment) const { return segment == 0 ? 0.0f : endTimes[segment - 1]; }
};

// Values of an integrated (double-integrated) cache at four times; times beyond the last
// segment give 1.
Float4 EvaluateIntegratedCurveSegments(const CurveSegmentCache& cache, Float4 times);
Float4 EvaluateDoubleIntegratedCurveSegments(const CurveSegmentCache& cache, Float4 times);
