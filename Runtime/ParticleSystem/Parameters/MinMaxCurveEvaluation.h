#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/CurvePolynomialForm.h"
#include "Runtime/ParticleSystem/Parameters/CurveSegmentCache.h"

class AnimationCurve;
class MinMaxCurve;

// The code path a kernel takes for one parameter (or a group that shares one kernel).
enum MinMaxCurveEvalClass : int32_t
{
    kMinMaxCurveEvalConstant,
    kMinMaxCurveEvalTwoConstants,
    kMinMaxCurveEvalTwoOptimizedCurves,
    kMinMaxCurveEvalOptimizedCurve,
    kMinMaxCurveEvalCurve,
};

MinMaxCurveEvalClass GetMinMaxCurveEvalClass(const MinMaxCurve& curve);

// A particle's random value for one parameter: the first float in [0, 1] of a xorshift generator
// seeded with seed + salt; the largest draw gives exactly 1.
float ParticleSeedRandom(uint32_t seed, uint32_t salt);
// The k-th float (k from 1) of that generator; ParticleSeedRandom is the first.
float ParticleRandomValue(uint32_t seed, uint32_t salt, int k);
// The float of a generator's draw: its low 23 bits times one unit above 2^-23.
float RandomBitsToUnitFloat(uint32_t draw);

// The polynomial forms of a record, copied for a job: max, then min (the max again outside
// TwoCurves). Only for the optimized classes.
struct OptimizedMinMaxCurve
{
    CurvePolynomialForm max;
    CurvePolynomialForm min;

    void Init(const MinMaxCurve& curve);
    void Integrate();
    void DoubleIntegrate();

    Float4 EvaluateMax4(Float4 t) const { return max.Evaluate4(t); }
    Float4 EvaluateTwo4(Float4 t, Float4 r) const
    {
        const Float4 low = min.Evaluate4(t);
        return low + (max.Evaluate4(t) - low) * r;
    }
};

// The segment caches of a record's curves, max then min (a copy of max outside TwoCurves). Only
// for curve modes whose curves CurveSegmentCache::GetSupport accepts.
struct MinMaxCurveEvalCache
{
    CurveSegmentCache max;
    CurveSegmentCache min;

    void Init(const MinMaxCurve& curve);
    void Integrate();
    void DoubleIntegrate();
};

// The constant classes at four random values.
Float4 EvaluateTwoConstants4(const MinMaxCurve& curve, Float4 r);
// The Curve class: the curves evaluated key by key, times scalar. Writes the curves' own caches.
Float4 EvaluateCurveByKeys4(MinMaxCurve& curve, Float4 t, Float4 r);
// Any class, one particle, the class chosen per call; for code off the hot path.
float EvaluateMinMaxCurve(MinMaxCurve& curve, float t, float r);

// Range bookkeeping shared by the range queries.
std::pair<float, float> AccumulateRange4(std::pair<float, float> range, Float4 values);
// Adds the values a curve takes over its keys (its extrema and ends) to range.
std::pair<float, float> GetCurveValueRange(std::pair<float, float> range, const AnimationCurve& curve);
// Real roots of a x^3 + b x^2 + c x + d; returns their count (0-3).
int SolveCubic(double a, double b, double c, double d, double roots[3]);
