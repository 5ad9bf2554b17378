#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct Matrix4x4f;
struct MinMaxAABB;
struct ParticleSystemMainSettings;
struct ParticleSystemState;

// Random salt of the three force curves; a particle keeps its draws for life unless
// randomizePerFrame draws anew from the module's generator in every step.
constexpr uint32_t kForceSalt = 306581307u;

// A force (an acceleration) over each particle's normalized age, one curve per axis, in the
// system's local space or in world space; it changes the velocity (never the animated velocity).
// Particles built at an age get the exact velocity and displacement the force would have given
// them; the bounds take the farthest the force can carry a particle.
class ForceModule : public ParticleSystemModule
{
public:
    explicit ForceModule(MemLabelId label);
    // Disabled, local space, fixed draws, the three axes constant 0; the generator is kept.
    void Reset();

    static const char* GetTypeString() { return "ForceModule"; }
    // "enabled", "x", "y", "z" (optimized bits rebuilt), "inWorldSpace", "randomizePerFrame".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // velocity += dt x force for [first, end), groups of four from `first`. With
    // randomizePerFrame every group advances the generator by three draws per lane.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles, size_t first,
        size_t end, Float4 dt);
    // Every particle given the velocity and displacement of the force over its age at once.
    // Particles of endless lifetime (inverse lifetime 0) are left as they are.
    void IntegrateAgedParticles(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles);
    // The box the force can carry a particle from rest over `duration` seconds; with
    // inWorldSpace the box of its corners under the 3x3 part of `matrix` (its translation is ignored).
    MinMaxAABB CalculateForceBounds(const Matrix4x4f& matrix, float duration) const;
    // The per-frame generator seeded from the system's random seed.
    void SeedRandom(const ParticleSystemMainSettings& settings);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    Rand4 random;  // per-frame draws, one lane per particle of a group
};

// "enabled", the scalars of x, y and z (unclamped) and "randomizePerFrame".
extern const ModulePropertyTable<ForceModule> kForceProperties;
using ForceModulePropertyBindings = ModulePropertyBindings<ForceModule, kForceProperties>;
