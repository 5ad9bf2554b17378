/*
 * Prepares three curves with the caller's label, then leaves the module disabled with x and y at
 * zero and curve at 0.7853982.
 */
#include "Runtime/ParticleSystem/modules/RotationModule.h"

RotationModule::RotationModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(curve, label);
    ResetDefaults();
}

void RotationModule::ResetDefaults()
{
    enabled = false;
    x.Reset(kMinMaxCurveScalar, 0.0f);
    y.Reset(kMinMaxCurveScalar, 0.0f);
    curve.Reset(kMinMaxCurveScalar, 0.7853982f);
    separateAxes = false;
}
