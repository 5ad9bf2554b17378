#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"

void ParticleSystemModule::InitCurve(MinMaxCurve& curve, MemLabelId label, float value)
{
    curve.label = label;
    curve.Reset(kMinMaxCurveScalar, value);
}

void ParticleSystemModule::InitGradient(MinMaxGradient& gradient, MemLabelId label)
{
    gradient.label = label;
    gradient.Reset(kMinMaxGradientSingleColor);
}

void ClampCurveScalarsBounded(MinMaxCurve& curve, float low, float high)
{
    auto clamp = [&](float value) { return value < low ? low : value > high ? high : value; };
    curve.scalar = clamp(curve.scalar);
    curve.minScalar = clamp(curve.minScalar);
    curve.SetOptimized(curve.BuildCurves());
}
