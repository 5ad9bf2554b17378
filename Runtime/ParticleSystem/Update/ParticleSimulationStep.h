#pragma once

#include <cstddef>

#include "Runtime/Math/Float4.h"

class ParticleArrays;
struct ParticleSystemMainSettings;
struct ParticleSystemState;
struct ParticleSystemUpdateJobData;
struct ParticleSystemModules;
struct Vector3f;

// Above this a particle is dead; ageing never stores more.
constexpr float kParticleMaxAgePercent = 100.00001f;

// Removes particle `index` of the `count` tracked: the last particle takes its place and the count
// drops by one. The caller resizes the storage once its loop ends.
void KillParticle(ParticleArrays& particles, size_t index, size_t& count);

// Ages, moves and turns the particles from `from` by `step` (one step per lane) and removes the
// dead ones. With `keepDeadWithTrails` a dead particle stops and stays until its trail has no
// points. `trackedCount`, when given, drops by one per removal. With `job`, a removed particle
// first emits into the job's death sub-emitters.
void IntegrateAndAge(ParticleArrays& particles, size_t from, Float4 step, bool keepDeadWithTrails, size_t* trackedCount,
    const ParticleSystemUpdateJobData* job = nullptr);

// The size pass over [first, end), first a multiple of 4: the size module, then the size-by-speed
// module on top of it (or on the start sizes), then the noise size channel, each when enabled.
void UpdateSizes(ParticleSystemModules& modules, ParticleArrays& particles, size_t first, size_t end);

// What the velocity module's step reads besides the particles: the system's spaces and the step.
// With `birthShares` the particles are new ones, each living its birth share of the step (rate
// particles spread over `rateCount`), so the module runs four particles at a time.
struct VelocityModuleStep
{
    const ParticleSystemMainSettings& settings;
    const ParticleSystemState& state;
    float step;
    bool birthShares = false;
    size_t rateCount = 0;
    const ParticleSystemUpdateJobData* job = nullptr;  // for the wind records
};

// The rotation modules' angular speeds added to [first, end), each when enabled, with the
// velocity-changing modules between the two when `velocity` is given: the velocity module, then on
// full steps the noise and the force modules.
void UpdateRotationModules(ParticleSystemModules& modules, ParticleArrays& particles, size_t first, size_t end,
    const VelocityModuleStep* velocity = nullptr);

// One simulation step of the particles from `from`: the modules' per-step work (gravity first,
// then rotation), ageing, motion and removal, then the modules that react to the new places and
// the size pass. `t` is the
// normalized playback time, `gravity` in the simulation space.
void SimulateStep(ParticleSystemModules& modules, float t, const Vector3f& gravity, ParticleArrays& particles, size_t from,
    size_t* trackedCount, float step, const ParticleSystemUpdateJobData* job = nullptr);
