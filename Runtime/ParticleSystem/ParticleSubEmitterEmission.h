#pragma once

#include <cstddef>
#include <cstdint>

class ParticleArrays;
struct EmissionAccumulator;
struct ParticleSystemUpdateJobData;

// Emits into one sub-emitter for one event of one parent particle: entry `entryIndex` of the
// parent job's `kind` list, parent particle `parentIndex`. Counts with the sub-emitter's emission
// settings on `accumulator`: birth (kind 0) by distance and by time over the sub-emitter's window
// [start, end] of a cycle of `duration`; other kinds the first burst slot's count at normalized
// time `normalizedTime` (nothing without bursts). The new particles start at the parent's world
// place and take over what the entry's properties word names (colour, size, rotation, and
// `end` as lifetime multiplier). Returns the number emitted. Runs in the parent's update job.
size_t TriggerSubEmitter(EmissionAccumulator& accumulator, const ParticleSystemUpdateJobData& parent, ParticleArrays& particles,
    int32_t kind, size_t entryIndex, size_t parentIndex, float start, float end, float normalizedTime, float duration);

// One event of parent particle `parentIndex` for every sub-emitter of `kind` (collision, death,
// trigger) in list order, each with an accumulator of its own seeded from the run state's first
// random word plus the particle's seed, over the window [0, end] at `normalizedTime`.
void EmitEventSubEmitters(const ParticleSystemUpdateJobData& parent, ParticleArrays& particles, int32_t kind, size_t parentIndex, float end,
    float normalizedTime);

// The death events of parent particle `parentIndex` before it is removed: every death
// sub-emitter of `parent` in list order, each with an accumulator of its own seeded from the run
// state's first random word plus the particle's seed, at normalized time 1.
void TriggerDeathSubEmitters(const ParticleSystemUpdateJobData& parent, ParticleArrays& particles, size_t parentIndex);
