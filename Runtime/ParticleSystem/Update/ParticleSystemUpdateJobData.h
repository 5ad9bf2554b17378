#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/modules/Collision/CollisionContacts.h"
#include "Runtime/ParticleSystem/modules/Emission/SubModule.h"
#include "Runtime/ParticleSystem/modules/Motion/ExternalForcesModule.h"

class ParticleSystem;
struct ParticleSystemMainSettings;
struct ParticleSystemState;
struct ParticleSystemUpdateJobData;

// A sub-emitter of the updated system and, once scheduled in the same chain, its own job record.
// A collected sub-emitter of one kind and what its particles inherit.
struct ParticleSubEmitterEntry
{
    int32_t properties;  // SubEmitterInherit bits
    ParticleSystem* system;
};

struct ParticleSubEmitterJob
{
    ParticleSystem* system;
    ParticleSystemUpdateJobData* job;
};

// What one system's update of one frame works on: built on the main thread when the job is
// scheduled (or for an immediate update) and destroyed by the job. Allocated under
// "TempJobAlloc".
struct ParticleSystemUpdateJobData
{
    // `deltaTime` is the step the system runs this frame (0 unless playing).
    ParticleSystemUpdateJobData(ParticleSystem& system, float deltaTime);

    // Drops `system` from every sub-emitter list, so that no job writes a system another job of
    // the chain updates.
    void RemoveSubEmitter(const ParticleSystem* system);

    ParticleSystem* system;
    ParticleSystemMainSettings* mainSettings;
    ParticleSystemState* state;
    float deltaTime;
    // Read on the main thread so that the job touches no manager.
    float maximumParticleTimestep = 0.03f;
    float fixedTimestep = 0.02f;
    Vector3f gravity = Vector3f::zero;  // world space
    ParticleRendererNeeds rendererNeeds;  // from the renderer on the system's game object
    // Each distinct enabled sub-emitter once, then the emitters by kind (deaths are kind 2).
    dynamic_array<ParticleSubEmitterJob> subEmitters;
    dynamic_array<ParticleSubEmitterEntry> subEmittersByType[kSubEmitterTypeCount];
    // The collision module's planes in world space, resolved when the record is built.
    dynamic_array<CollisionPlane> collisionPlanes;
    // The trigger module's colliders (instance ids), resolved when the record is built.
    dynamic_array<int32_t> triggerColliders;
    // The active wind zones, taken when the record is built while the external forces module is on.
    ParticleWindRecords wind;
};

// Builds a job record under "TempJobAlloc"; DestroyUpdateJobData frees it.
ParticleSystemUpdateJobData* CreateUpdateJobData(ParticleSystem& system, float deltaTime);
void DestroyUpdateJobData(ParticleSystemUpdateJobData* data);
