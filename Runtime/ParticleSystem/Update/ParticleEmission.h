#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class InitialModule;
class ParticleArrays;
struct Matrix4x4f;
struct ParticleSystemMainSettings;
struct ParticleSystemModules;
struct ParticleSystemState;
struct ParticleSystemUpdateJobData;

// Salts of the per-particle random streams drawn at birth.
constexpr uint32_t kStartSpeedSalt = 2527743459u;
constexpr uint32_t kInheritVelocitySalt = 3401255u;

// From `first` on: velocity times the start speed (unless `applyStartSpeed` is off) plus, in world
// space, the inherited share of `emitterVelocity` at birth.
void ApplyStartSpeedAndInheritVelocity(ParticleSystemModules& modules, ParticleArrays& particles, size_t first, const Vector3f& emitterVelocity, float t,
    bool worldSpace, bool applyStartSpeed = true);

// Makes room for up to `requested` particles under `maxParticles`; `requested` becomes the
// number added and `start` the old live count. New particles go from the returned 4-aligned
// start. A live count already above the maximum adds nothing.
size_t AddParticles(ParticleArrays& particles, uint64_t maxParticles, size_t& requested, size_t& start);

// The part of the emission step that lane `index` of a batch has lived: rate particles spread
// by the interval, burst particles a millionth.
float BirthFraction(float interval, float fraction, size_t index, size_t rateCount);

// An emission into a sub-emitter for an event of one parent particle, from the parent's job: the
// batch has its own emitter and timing, and is stepped over the time the parent still runs.
struct ParentEventEmission
{
    Matrix4x4f emitter;        // into the child's simulation space
    Vector3f emitterVelocity;  // the parent particle's, in the child's simulation space
    float spacing;             // the event count's birth spacing and carry
    float carry;
    float normalizedTime;      // of the start values
    float catchUpTime;         // what the parent still runs of its update
    float catchUpStep;         // 0.0001 or less: no catch-up
    Vector3f gravity;          // in the child's simulation space
    const ParticleSystemUpdateJobData* childJob = nullptr;  // the child's record in the chain, if any
};

// What one emission batch needs of its system.
struct ParticleEmitContext
{
    ParticleSystemModules& modules;
    const ParticleSystemMainSettings& settings;
    const ParticleSystemState& state;
    // With it, the new particles emit into its birth sub-emitters over their first partial step.
    const ParticleSystemUpdateJobData* job = nullptr;
    const ParentEventEmission* parentEvent = nullptr;
};

// Emits `totalCount` particles, the first `rateCount` spread over the emission step ending at
// `playbackTime`, and advances each by the time it has lived. A parent event's batch then runs
// whole catch-up steps over its new particles only while at least one step of its time is left. `extraCatchUp` counts the further
// steps of this length still pending. Returns the number of particles that survive their birth.
size_t EmitParticles(const ParticleEmitContext& system, ParticleArrays& particles, size_t rateCount, size_t totalCount,
    float playbackTime, float emissionStep, float extraCatchUp);

// Runs the time loop over the state's accumulated time: steps of at most `stepLimit` (long
// catch-ups in longer ones), each simulating every particle under `gravity` (simulation space) and
// then emitting by rate over time and bursts. With `fixedSteps` the loop stops once less than one
// step is pending. A non-looping system stops emitting at the step reaching its duration (with
// `job`, its system stops and finishes, so the next Play restarts it). In
// `procedural` mode the steps only age and append the state's emission records. With `job`, the
// particles alive after each step emit into the job's birth sub-emitters.
void AdvanceTime(ParticleSystemModules& modules, const ParticleSystemMainSettings& settings, ParticleSystemState& state,
    ParticleArrays& particles, float stepLimit, bool fixedSteps, const Vector3f& gravity = Vector3f::zero, bool procedural = false,
    const ParticleSystemUpdateJobData* job = nullptr);
