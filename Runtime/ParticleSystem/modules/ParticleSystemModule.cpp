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
