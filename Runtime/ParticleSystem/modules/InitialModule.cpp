#include "Runtime/ParticleSystem/modules/InitialModule.h"

InitialModule::InitialModule(MemLabelId label)
{
    InitCurve(startLifetime, label);
    InitCurve(startSpeed, label);
    InitCurve(startSize, label);
    InitCurve(startSizeY, label);
    InitCurve(startSizeZ, label);
    InitCurve(startRotationX, label);
    InitCurve(startRotationY, label);
    InitCurve(startRotation, label);
    InitCurve(gravityModifier, label);
    InitGradient(startColor, label);
    random.SetSeed(0);
    ResetDefaults();
}

void InitialModule::ResetDefaults()
{
    enabled = true;
    startLifetime.Reset(kMinMaxCurveScalar, 5.0f);
    startSpeed.Reset(kMinMaxCurveScalar, 5.0f);
    startSize.Reset(kMinMaxCurveScalar, 1.0f);
    startSizeY.Reset(kMinMaxCurveScalar, 1.0f);
    startSizeZ.Reset(kMinMaxCurveScalar, 1.0f);
    startRotationX.Reset(kMinMaxCurveScalar, 0.0f);
    startRotationY.Reset(kMinMaxCurveScalar, 0.0f);
    startRotation.Reset(kMinMaxCurveScalar, 0.0f);
    gravityModifier.Reset(kMinMaxCurveScalar, 0.0f);
    startColor.Reset(kMinMaxGradientSingleColor);
    maxNumParticles = 1000;
    rotation3D = false;
    size3D = false;
    randomizeRotationDirection = 0.0f;
}
