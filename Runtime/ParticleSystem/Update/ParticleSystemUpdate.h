#pragma once

#include <cstddef>
#include <cstdint>

class ParticleArrays;
struct ParticleSystemMainSettings;
struct ParticleSystemModules;
struct ParticleSystemState;
struct ParticleSystemUpdateJobData;
struct Vector3f;

// Flags of one system's update.
enum : uint32_t
{
    kParticleUpdateFixedSteps = 1,  // steps of the fixed timestep; stops once less than one is pending
    kParticleUpdateProcedural = 2,
};

// What the renderer asks of the particle storage.
struct ParticleRendererNeeds
{
    bool meshParticles = false;     // particles drawn as meshes turn about their own axis
    bool accumulatedNoise = false;  // a vertex stream reads the summed noise
    bool currentNoise = false;      // a vertex stream reads the latest noise
};

// Switches the storage's optional attribute sets on as the module settings need them; 3D size
// and 3D rotation, and trail history, are switched off (their arrays kept) when nothing wants
// them.
void UpdateParticleAttributes(const ParticleSystemModules& modules, const ParticleSystemState& state, ParticleArrays& particles,
    const ParticleRendererNeeds& renderer);

// One system's update of one frame: emitter velocity, start delay, distance emission, the time
// loop over the frame's scaled delta and the bounds (estimated from the settings for a procedural
// system whose culling is not blocked, else measured). Runs in the system's job, touching only the
// system and its sub-emitters' records.
void UpdateSystem(ParticleSystemUpdateJobData& job, uint32_t flags, int32_t raycastBudget);

// Room for the particles a system is expected to hold at most: the smaller of the maximum and the
// estimate, rounded up to 32, but never above 50,000. Larger systems grow on demand.
void ReserveForEstimate(ParticleArrays& particles, int32_t maxNumParticles, size_t estimate);

// The bounds of the live particles in the simulation space, padded by the largest size the start
// sizes and the enabled size modules allow; an empty
// system gets a tiny box at the emitter (world space) or at the origin.
void UpdateBounds(const ParticleSystemModules& modules, bool worldSpace, ParticleSystemState& state, ParticleArrays& particles);

// The bounds a procedural system's particles can reach, from its settings alone: start speed over
// the longest lifetime along +z, through the shape's reach when the shape is on, pulled by
// `gravity` (world space; turned into the simulation space unless that is world) and padded as
// UpdateBounds pads, widened by the reach of the velocity and force modules when they are on.
void EstimateBounds(const ParticleSystemModules& modules, const ParticleSystemMainSettings& settings, ParticleSystemState& state,
    const Vector3f& gravity);
