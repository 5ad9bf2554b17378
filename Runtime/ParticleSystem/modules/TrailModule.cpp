/*
 * Prepares the trail's two curves and two gradients with the caller's label, then applies the
 * defaults. ResetDefaults assigns every field the class declares, so it also returns a changed
 * module to its starting state: disabled, mode 0, one ribbon.
 */
#include "Runtime/ParticleSystem/modules/TrailModule.h"

TrailModule::TrailModule(MemLabelId label)
{
    InitCurve(lifetime, label);
    InitCurve(widthOverTrail, label);
    InitGradient(colorOverLifetime, label);
    InitGradient(colorOverTrail, label);
    ResetDefaults();
}

void TrailModule::ResetDefaults()
{
    enabled = false;
    lifetime.Reset(kMinMaxCurveScalar, 1.0f);
    widthOverTrail.Reset(kMinMaxCurveScalar, 1.0f);
    colorOverLifetime.Reset(kMinMaxGradientSingleColor);
    colorOverTrail.Reset(kMinMaxGradientSingleColor);
    mode = 0;
    ribbonCount = 1;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    generateLightingData = false;
    splitSubEmitterRibbons = false;
    textureMode = 0;
    minVertexDistance = 0.2f;
}
