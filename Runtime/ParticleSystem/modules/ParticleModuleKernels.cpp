#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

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

IntegratedCurveLanes::IntegratedCurveLanes(const MinMaxCurve& curve)
    : m_Variant(GetMinMaxCurveEvalClass(curve)), m_Scalar(curve.scalar), m_MinScalar(curve.minScalar)
{
    if (m_Variant == kMinMaxCurveEvalOptimizedCurve || m_Variant == kMinMaxCurveEvalTwoOptimizedCurves)
    {
        m_Forms.Init(curve);
        m_Forms.Integrate();
    }
    else if (m_Variant == kMinMaxCurveEvalCurve)
    {
        m_Cache.Init(curve);
        m_Cache.Integrate();
    }
}

Float4 IntegratedCurveLanes::Evaluate4(Float4 t, Float4 r) const
{
    auto blend = [r](Float4 low, Float4 high) { return low + (high - low) * r; };
    switch (m_Variant)
    {
        case kMinMaxCurveEvalConstant: return m_Scalar * t;
        case kMinMaxCurveEvalTwoConstants: return (m_MinScalar + (m_Scalar - m_MinScalar) * r) * t;
        case kMinMaxCurveEvalOptimizedCurve: return m_Forms.max.EvaluateIntegrated4(t);
        case kMinMaxCurveEvalTwoOptimizedCurves: return blend(m_Forms.min.EvaluateIntegrated4(t), m_Forms.max.EvaluateIntegrated4(t));
        case kMinMaxCurveEvalCurve: break;
    }
    return blend(EvaluateIntegratedCurveSegments(m_Cache.min, t), EvaluateIntegratedCurveSegments(m_Cache.max, t));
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
    const Float4 speed = squared * RsqrtFloat4(rest ? SplatFloat4(1.0f) : squared);
    return rest ? SplatFloat4(0.0f) : speed;
}
