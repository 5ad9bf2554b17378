/*
 * Prepares three curves with the caller's label, then applies the defaults: disabled, zero for x
 * and y, 0.7853982 for curve, range 0 to 1.
 */
#include "Runtime/ParticleSystem/modules/RotationBySpeedModule.h"

RotationBySpeedModule::RotationBySpeedModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(curve, label);
    ResetDefaults();
}

void RotationBySpeedModule::ResetDefaults()
{
    enabled = false;
    x.Reset(kMinMaxCurveScalar, 0.0f);
    y.Reset(kMinMaxCurveScalar, 0.0f);
    curve.Reset(kMinMaxCurveScalar, 0.7853982f);
    separateAxes = false;
    rangeMin = 0.0f;
    rangeMax = 1.0f;
}
