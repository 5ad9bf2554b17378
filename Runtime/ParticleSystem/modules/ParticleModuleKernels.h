#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"

class ParticleArrays;

// What the module update kernels share: a curve prepared once per call, the loop variant chosen
// from it, the per-particle random draw and speed of four particles at a time.

// A curve as a kernel reads it: its variant, and its polynomial forms when it has them.
struct ModuleCurveLanes
{
    explicit ModuleCurveLanes(MinMaxCurve& curve);

    // Four values at times t with random values r, in variant V (the curve's own).
    template<MinMaxCurveEvalClass V>
    Float4 Evaluate4(Float4 t, Float4 r) const
    {
        if constexpr (V == kMinMaxCurveEvalConstant)
            return SplatFloat4(scalar);
        else if constexpr (V == kMinMaxCurveEvalTwoConstants)
            return minScalar + (scalar - minScalar) * r;
        else if constexpr (V == kMinMaxCurveEvalTwoOptimizedCurves)
            return forms.EvaluateTwo4(t, r);
        else if constexpr (V == kMinMaxCurveEvalOptimizedCurve)
            return forms.EvaluateMax4(t);
        else
            return EvaluateCurveByKeys4(*curve, t, r);
    }
    // Four values in the curve's own variant, chosen per call: the general path for a curve
    // read apart from the kernel variant of its group.
    Float4 EvaluateOwn4(Float4 t, Float4 r) const;
    // One value, whatever the variant; for single-particle evaluations.
    float Evaluate(float t, float r) const;

    MinMaxCurve* curve;
    MinMaxCurveEvalClass variant;
    float scalar;
    float minScalar;
    OptimizedMinMaxCurve forms;  // set for the optimized variants only
};

// The integral (with `twice`, the double integral) over normalized age 0-t of a curve, four
// particles at a time, in the curve's own variant; the forms are integrated once at construction.
class IntegratedCurveLanes
{
public:
    explicit IntegratedCurveLanes(const MinMaxCurve& curve, bool twice = false);
    Float4 Evaluate4(Float4 t, Float4 r) const;

private:
    MinMaxCurveEvalClass m_Variant;
    bool m_Twice;
    float m_Scalar;
    float m_MinScalar;
    OptimizedMinMaxCurve m_Forms;
    MinMaxCurveEvalCache m_Cache;
};

// Whether values of a variant depend on the time, and whether on the random value (the curve
// variant reads it only for two curves, and is given it whatever the curve's mode).
constexpr bool VariantReadsTime(MinMaxCurveEvalClass variant)
{
    return variant != kMinMaxCurveEvalConstant && variant != kMinMaxCurveEvalTwoConstants;
}
constexpr bool VariantReadsRandom(MinMaxCurveEvalClass variant)
{
    return variant != kMinMaxCurveEvalConstant && variant != kMinMaxCurveEvalOptimizedCurve;
}

// Calls body.template operator()<V>() for the runtime variant, so that the loop inside the body
// is compiled once per variant and tests no mode per particle.
template<class Body>
void DispatchCurveVariant(MinMaxCurveEvalClass variant, Body&& body)
{
    switch (variant)
    {
        case kMinMaxCurveEvalConstant: body.template operator()<kMinMaxCurveEvalConstant>(); return;
        case kMinMaxCurveEvalTwoConstants: body.template operator()<kMinMaxCurveEvalTwoConstants>(); return;
        case kMinMaxCurveEvalTwoOptimizedCurves: body.template operator()<kMinMaxCurveEvalTwoOptimizedCurves>(); return;
        case kMinMaxCurveEvalOptimizedCurve: body.template operator()<kMinMaxCurveEvalOptimizedCurve>(); return;
        case kMinMaxCurveEvalCurve: body.template operator()<kMinMaxCurveEvalCurve>(); return;
    }
}

// ParticleRandomValue 1 to `count` of four seeds with one salt, in one pass of the generator.
// Inline: the velocity kernels draw up to seven values per group of four.
inline void ParticleRandomValues4(const uint32_t* seeds, uint32_t salt, Float4* values, int count)
{
    UInt4 x;
    __builtin_memcpy(&x, seeds, sizeof(x));
    x += salt;
    UInt4 y = x * 1812433253u + 1u;
    UInt4 z = y * 1812433253u + 1u;
    UInt4 w = z * 1812433253u + 1u;
    const Float4 unit = SplatFloat4(__builtin_bit_cast(float, 0x34000001u));  // as RandomBitsToUnitFloat
    for (int draw = 0; draw < count; ++draw)
    {
        const UInt4 m = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ m ^ (m >> 8);
        // 23 bits: the signed conversion is exact and cheaper than the unsigned one.
        values[draw] = __builtin_convertvector((Int4)(w & 0x7FFFFFu), Float4) * unit;
    }
}

// ParticleSeedRandom of four seeds with one salt.
inline Float4 ParticleSeedRandom4(const uint32_t* seeds, uint32_t salt)
{
    Float4 value;
    ParticleRandomValues4(seeds, salt, &value, 1);
    return value;
}

// |velocity + animated velocity| of particles [group, group + 4): the squared length times its
// refined reciprocal square root, exactly 0 at rest.
Float4 ParticleSpeed4(const ParticleArrays& particles, size_t group);

// A value in [0, 1]; NaN becomes 0.
inline Float4 ClampUnit4(Float4 value)
{
    const Float4 positive = value > 0.0f ? value : SplatFloat4(0.0f);
    return positive < 1.0f ? positive : SplatFloat4(1.0f);
}
