#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/IParticleSystemModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;

class InitialModule : public ParticleSystemModule
{
public:
    explicit InitialModule(MemLabelId label);
    // The defaults; the emission generator keeps its state.
    void Reset();

    static const char* GetTypeString() { return "InitialModule"; }
    // Version 3, always written as enabled; every curve and value clamped into its range after it
    // is transferred. The converting read takes a float "gravityModifier" (version 2 and older) and
    // keeps a version-1 "inheritVelocity" in oldInheritVelocity.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Every curve and value in its range, the curves' polynomial forms rebuilt.
    void ClampToRanges();

    // The step's gravity on the particles [from, to): clears the velocity modules add each step
    // (and the spin, when rotation modules give it), then adds `gravity` times the modifier at
    // normalized time `t` times the step.
    void UpdateGravity(ParticleArrays& particles, size_t from, size_t to, Float4 step, const Vector3f& gravity, float t, bool rotationModules);

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    MinMaxCurve gravityModifier;
    MinMaxGradient startColor;
    int32_t maxNumParticles = 1000;  // live particles at most
    bool rotation3D = false;
    bool size3D = false;
    float randomizeRotationDirection = 0.0f;  // share of particles spinning the other way, 0-1
    Rand4 random;  // draws the particles' seeds
    float oldInheritVelocity = 0.0f;  // only from version-1 data; see ParticleSystemModules
};

// "looping", "simulationSpeed" and "startDelay" of the main settings (written without a sync),
// then the start values' scalars, colours, randomizeRotationDirection and gravityModifier.
class InitialModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void RegisterProperties(dynamic_array<BoundPropertyEntry>& list) override;
    float GetFloat(ParticleSystem& system, int32_t index) override;
    void SetFloat(ParticleSystem& system, int32_t index, float value) override;
};
