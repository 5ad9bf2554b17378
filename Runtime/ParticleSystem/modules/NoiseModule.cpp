/*
 * Sets up the noise settings in two passes: the constructor labels every curve, then ResetDefaults
 * gives each field its default value.
 */
#include "Runtime/ParticleSystem/modules/NoiseModule.h"

NoiseModule::NoiseModule(MemLabelId label)
{
    InitCurve(strength, label);
    InitCurve(strengthY, label);
    InitCurve(strengthZ, label);
    InitCurve(scrollSpeed, label);
    InitCurve(remap, label);
    InitCurve(remapY, label);
    InitCurve(remapZ, label);
    InitCurve(positionAmount, label);
    InitCurve(rotationAmount, label);
    InitCurve(sizeAmount, label);
    // Must follow the InitCurve calls: they leave every curve at constant 1, and this sets
    // scrollSpeed, rotationAmount and sizeAmount to 0.
    ResetDefaults();
}

void NoiseModule::ResetDefaults()
{
    enabled = false;
    strength.Reset(kMinMaxCurveScalar, 1.0f);
    strengthY.Reset(kMinMaxCurveScalar, 1.0f);
    strengthZ.Reset(kMinMaxCurveScalar, 1.0f);
    scrollSpeed.Reset(kMinMaxCurveScalar, 0.0f);
    remap.Reset(kMinMaxCurveScalar, 1.0f);
    remapY.Reset(kMinMaxCurveScalar, 1.0f);
    remapZ.Reset(kMinMaxCurveScalar, 1.0f);
    positionAmount.Reset(kMinMaxCurveScalar, 1.0f);
    rotationAmount.Reset(kMinMaxCurveScalar, 0.0f);
    sizeAmount.Reset(kMinMaxCurveScalar, 0.0f);
    separateAxes = false;
    frequency = 0.5f;
    octaves = 1;
    scrollOffset = 0.0f;
}
