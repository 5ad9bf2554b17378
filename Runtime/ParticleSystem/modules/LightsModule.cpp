/*
 * Prepares a disabled module with constant curves of 1; the generator is seeded in the constructor
 * and not by ResetDefaults.
 */
#include "Runtime/ParticleSystem/modules/LightsModule.h"

LightsModule::LightsModule(MemLabelId label)
{
    InitCurve(rangeCurve, label);
    InitCurve(intensityCurve, label);
    random.SetSeed(0);
    ResetDefaults();
}

void LightsModule::ResetDefaults()
{
    enabled = false;
    rangeCurve.Reset(kMinMaxCurveScalar, 1.0f);
    intensityCurve.Reset(kMinMaxCurveScalar, 1.0f);
    ratio = 0.0f;
    range = true;
    maxLights = 20;
}
