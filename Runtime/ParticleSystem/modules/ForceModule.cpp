/*
 * Prepares three curves and a random generator, then applies the defaults: disabled, with zero
 * curves.
 */
#include "Runtime/ParticleSystem/modules/ForceModule.h"

ForceModule::ForceModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(z, label);
    // Seeded here and not in ResetDefaults, so a later reset leaves the generator's state alone.
    random.SetSeed(0);
    ResetDefaults();
}

void ForceModule::ResetDefaults()
{
    enabled = false;
    x.Reset(kMinMaxCurveScalar, 0.0f);
    y.Reset(kMinMaxCurveScalar, 0.0f);
    z.Reset(kMinMaxCurveScalar, 0.0f);
    inWorldSpace = false;
    randomizePerFrame = false;
}
