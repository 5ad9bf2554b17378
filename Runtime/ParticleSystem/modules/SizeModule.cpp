/*
 * Prepares three curves with the caller's label, then resets each to the constant 1 and leaves the
 * module disabled.
 */
#include "Runtime/ParticleSystem/modules/SizeModule.h"

SizeModule::SizeModule(MemLabelId label)
{
    InitCurve(curve, label);
    InitCurve(y, label);
    InitCurve(z, label);
    ResetDefaults();
}

void SizeModule::ResetDefaults()
{
    enabled = false;
    curve.Reset(kMinMaxCurveScalar, 1.0f);
    y.Reset(kMinMaxCurveScalar, 1.0f);
    z.Reset(kMinMaxCurveScalar, 1.0f);
    separateAxes = false;
}
