#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class IPhysics;
class ParticleArrays;
struct Matrix4x4f;
struct EmitParams;
struct ParticleRecord;

// Emission of one step not simulated yet: particle k is firstAge + ageStep (spacingIndex + k)
// seconds old at the end of the interval.
struct ParticleIntervalBatch
{
    float time;          // playback time of the emission
    float firstAge;
    float spacingIndex;
    float ageStep;
    int32_t count;
};

// What the next emission puts on top of the start values; the defaults leave them as they are.
struct ParticleEmissionOverrides
{
    uint8_t colorMultiplier[4] = { 255, 255, 255, 255 };  // r, g, b, a
    Vector3f sizeMultiplier = Vector3f::one;
    Vector3f rotationOffset = Vector3f::zero;  // radians
    Vector3f rotationAxis = Vector3f(0.0f, 0.0f, 1.0f);
    float lifetimeMultiplier = 1.0f;
    int32_t emissionInteger = 0;
};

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

    // The start values of the new particles [first, end), four at a time from first: a seed, the
    // emitter's place (the translation of `emitterTransform`) and direction (its z axis,
    // normalized), lifetime, sizes, rotations, colour at normalized time `t`, every other
    // attribute cleared; the overrides applied. Draws from the emission generator in a fixed
    // order: seed, lifetime, size (y and z with size3D), rotation (x and y with rotation3D), colour.
    void InitializeParticles(ParticleArrays& particles, const Matrix4x4f& emitterTransform, size_t first, size_t end, float t);
    // The particles of `batch` still alive at the end of its interval, written from
    // `runningCount` on, which grows past them; their ages set, no overrides. A group of four
    // wholly past its lifetimes writes nothing but spends its lifetime draw. Draws per group:
    // lifetime, then as InitializeParticles. Returns the number written.
    size_t InitializeIntervalBatch(ParticleArrays& particles, const Matrix4x4f& emitterTransform, const ParticleIntervalBatch& batch,
        float duration, size_t& runningCount);
    // The values of `count` script records that `params` does not give, value by value over all
    // records (rotation, size, colour, seed, lifetime), a draw per group of four each; per-axis
    // rotation and size where the arrays hold them; no signs and no overrides.
    void InitializeEmitParams(const ParticleArrays& particles, const Matrix4x4f& emitterTransform, const EmitParams& params,
        ParticleRecord* records, size_t count, float t);
    // The world gravity this module applies: none while the modifier's scalar is 0; the physics
    // settings' gravity, or (0, -9.81, 0) with a warning once per process when there is no physics.
    Vector3f GetGravity(IPhysics* physics) const;
    // The step's gravity on the particles [from, to): `gravity` (in the simulation space) times
    // the modifier at normalized time `t` times each lane's step added to the velocity; the
    // velocity the modules add each step cleared, and the spin too when rotation modules give it.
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
    Rand4 random;  // the emission generator: every start-value draw
    ParticleEmissionOverrides overrides;
    // The seed of the parent particle a sub-emitter emission comes from, kept by its particles as
    // their ribbon key; 0 for every other emission.
    uint32_t inheritedSeed = 0;
    float oldInheritVelocity = 0.0f;  // only from version-1 data; see ParticleSystemModules
};

// "looping", "simulationSpeed" and "startDelay" of the main settings (written without a sync),
// then the start values' scalars, colours, randomizeRotationDirection and gravityModifier.
extern const ModulePropertyTable<InitialModule> kInitialProperties;
using InitialModulePropertyBindings = ModulePropertyBindings<InitialModule, kInitialProperties>;
