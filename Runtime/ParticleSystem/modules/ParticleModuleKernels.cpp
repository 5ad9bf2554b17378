/*
 * Evaluates particle curves, their integrals and particle speeds four lanes at a time.
 * ModuleCurveLanes classifies its curve once when built, and EvaluateOwn4 turns that stored
 * variant back into a template argument on each call. IntegratedCurveLanes integrates in its
 * constructor, so Evaluate4 only has to read the prepared data.
 */
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

// The scalars are copied, but the key-based path and Evaluate read through the stored pointer, so
// the source curve must outlive this object.
ModuleCurveLanes::ModuleCurveLanes(MinMaxCurve& source)
    : curve(&source), variant(GetMinMaxCurveEvalClass(source)), scalar(source.scalar), minScalar(source.minScalar), forms()
{
    if (variant == kMinMaxCurveEvalTwoOptimizedCurves || variant == kMinMaxCurveEvalOptimizedCurve)
        forms.Init(source);
}

Float4 ModuleCurveLanes::EvaluateOwn4(Float4 t, Float4 r) const
{
    Float4 values = SplatFloat4(0.0f);
    DispatchCurveVariant(variant, [&]<MinMaxCurveEvalClass V>() { values = Evaluate4<V>(t, r); });
    return values;
}

IntegratedCurveLanes::IntegratedCurveLanes(const MinMaxCurve& curve, bool twice)
    : m_Variant(GetMinMaxCurveEvalClass(curve)), m_Twice(twice), m_Scalar(curve.scalar), m_MinScalar(curve.minScalar)
{
    if (m_Variant == kMinMaxCurveEvalOptimizedCurve || m_Variant == kMinMaxCurveEvalTwoOptimizedCurves)
    {
        m_Forms.Init(curve);
        if (twice)
            m_Forms.DoubleIntegrate();
        else
            m_Forms.Integrate();
    }
    else if (m_Variant == kMinMaxCurveEvalCurve)
    {
        m_Cache.Init(curve);
        if (twice)
            m_Cache.DoubleIntegrate();
        else
            m_Cache.Integrate();
    }
}

Float4 IntegratedCurveLanes::Evaluate4(Float4 t, Float4 r) const
{
    auto blend = [r](Float4 low, Float4 high) { return low + (high - low) * r; };
    auto form = [this, t](const CurvePolynomialForm& f) { return m_Twice ? f.EvaluateDoubleIntegrated4(t) : f.EvaluateIntegrated4(t); };
    auto cache = [this, t](const CurveSegmentCache& c) {
        return m_Twice ? EvaluateDoubleIntegratedCurveSegments(c, t) : EvaluateIntegratedCurveSegments(c, t);
    };
    // The integral of a constant c is c * t, and its double integral c * t * t / 2: c = 4 at t =
    // 0.5 gives 2, then 0.5.
    const Float4 span = m_Twice ? 0.5f * t * t : t;
    switch (m_Variant)
    {
        case kMinMaxCurveEvalConstant: return m_Scalar * span;
        case kMinMaxCurveEvalTwoConstants: return (m_MinScalar + (m_Scalar - m_MinScalar) * r) * span;
        case kMinMaxCurveEvalOptimizedCurve: return form(m_Forms.max);
        case kMinMaxCurveEvalTwoOptimizedCurves: return blend(form(m_Forms.min), form(m_Forms.max));
        case kMinMaxCurveEvalCurve: break;
    }
    return blend(cache(m_Cache.min), cache(m_Cache.max));
}

float ModuleCurveLanes::Evaluate(float t, float r) const
{
    return EvaluateMinMaxCurve(*curve, t, r);
}

Float4 ParticleSpeed4(const ParticleArrays& particles, size_t group)
{
    Float4 squared = SplatFloat4(0.0f);
    for (int axis = 0; axis < 3; ++axis)
    {
        const Float4 v = LoadFloat4(&particles.velocity[axis][group]) + LoadFloat4(&particles.animatedVelocity[axis][group]);
        squared += v * v;
    }
    const Int4 rest = squared == 0.0f;
    // Lanes at rest take the root of 1 instead of 0, which has no finite reciprocal; the last line
    // then sets them to 0. A velocity of (3, 4, 0) gives 25 * 0.2 = 5.
    const Float4 speed = squared * RsqrtFloat4(rest ? SplatFloat4(1.0f) : squared);
    return rest ? SplatFloat4(0.0f) : speed;
}
