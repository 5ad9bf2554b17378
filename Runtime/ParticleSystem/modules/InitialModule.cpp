#include "Runtime/ParticleSystem/modules/InitialModule.h"

#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

namespace
{
constexpr uint32_t kGravityModifierSalt = 0x6A09E667u;
}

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

void InitialModule::UpdateGravity(ParticleArrays& particles, size_t from, size_t to, Float4 step, const Vector3f& gravity, float t, bool rotationModules)
{
    const bool constantModifier = gravityModifier.GetMode() == kMinMaxCurveScalar;
    for (size_t group = from; group < to; group += 4)
    {
        Float4 modifier = SplatFloat4(gravityModifier.scalar);
        for (size_t lane = 0; !constantModifier && lane < 4 && group + lane < to; ++lane)
            modifier[lane] = EvaluateMinMaxCurve(gravityModifier, t, ParticleSeedRandom(particles.seed[group + lane], kGravityModifierSalt));
        for (int axis = 0; axis < 3; ++axis)
        {
            StoreFloat4(&particles.animatedVelocity[axis][group], SplatFloat4(0.0f));
            const Float4 velocity = LoadFloat4(&particles.velocity[axis][group]);
            StoreFloat4(&particles.velocity[axis][group], velocity + SplatFloat4(gravity[axis]) * modifier * step);
            if (rotationModules && particles.usesAngularVelocity && (axis == 2 || particles.usesRotation3D))
                StoreFloat4(&particles.angularVelocity[axis][group], SplatFloat4(0.0f));
        }
    }
}
