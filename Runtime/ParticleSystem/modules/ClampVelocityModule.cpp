#include "Runtime/ParticleSystem/modules/ClampVelocityModule.h"

ClampVelocityModule::ClampVelocityModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(z, label);
    InitCurve(magnitude, label);
    InitCurve(drag, label);
    ResetDefaults();
}

void ClampVelocityModule::ResetDefaults()
{
    enabled = false;
    x.Reset(kMinMaxCurveScalar, 1.0f);
    y.Reset(kMinMaxCurveScalar, 1.0f);
    z.Reset(kMinMaxCurveScalar, 1.0f);
    magnitude.Reset(kMinMaxCurveScalar, 1.0f);
    drag.Reset(kMinMaxCurveScalar, 0.0f);
    separateAxis = false;
    inWorldSpace = false;
    multiplyDragByParticleSize = true;
    multiplyDragByParticleVelocity = true;
    dampen = 0.0f;
}
