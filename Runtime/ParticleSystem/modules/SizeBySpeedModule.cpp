/*
 * Prepares three curves with the caller's label, then resets the module to disabled, each curve to
 * the constant 1 and the range to 0 to 1.
 */
#include "Runtime/ParticleSystem/modules/SizeBySpeedModule.h"

SizeBySpeedModule::SizeBySpeedModule(MemLabelId label)
{
    InitCurve(curve, label);
    InitCurve(y, label);
    InitCurve(z, label);
    ResetDefaults();
}

void SizeBySpeedModule::ResetDefaults()
{
    enabled = false;
    curve.Reset(kMinMaxCurveScalar, 1.0f);
    y.Reset(kMinMaxCurveScalar, 1.0f);
    z.Reset(kMinMaxCurveScalar, 1.0f);
    separateAxes = false;
    rangeMin = 0.0f;
    rangeMax = 1.0f;
}
