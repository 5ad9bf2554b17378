/*
 * Builds and tears down the record that one particle system's update works from. The constructor
 * copies pointers to the owner's settings and state, then resolves what the enabled modules need,
 * namely collision planes, trigger colliders, a template light and wind records, followed by the
 * renderer's needs and the sub-emitters. Creation and destruction are a pair, because the record
 * is placed by hand in labelled temporary job memory.
 */
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"

#include <algorithm>
#include <new>

#include "Modules/Wind/WindZones.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

ParticleSystemUpdateJobData::ParticleSystemUpdateJobData(ParticleSystem& owner, float delta)
    : system(&owner), mainSettings(&owner.GetMainSettings()), state(&owner.GetState()), deltaTime(delta), subEmitters(kMemTempJobAlloc)
    , subEmittersByType { dynamic_array<ParticleSubEmitterEntry>(kMemTempJobAlloc), dynamic_array<ParticleSubEmitterEntry>(kMemTempJobAlloc),
          dynamic_array<ParticleSubEmitterEntry>(kMemTempJobAlloc), dynamic_array<ParticleSubEmitterEntry>(kMemTempJobAlloc),
          dynamic_array<ParticleSubEmitterEntry>(kMemTempJobAlloc) }
    , collisionPlanes(kMemTempJobAlloc), triggerColliders(kMemTempJobAlloc)
{
    ParticleSystemModules& modules = owner.GetModules();
    if (modules.collision.enabled)
        modules.collision.PreparePlanes(collisionPlanes);
    if (modules.trigger.enabled)
        modules.trigger.CollectColliders(triggerColliders);
    if (modules.lights.enabled)
        modules.lights.AcquireTemplateLight();
    if (modules.externalForces.enabled)
    {
        ExternalForcesModule::PrepareWindRecords(wind, GetActiveWindZones());
        ExternalForcesModule::FillWindRecords(wind, GetActiveWindZones());
    }
    GameObject* gameObject = owner.GetGameObjectPtr();
    // Without a game object or a renderer on it, rendererNeeds keeps its default value.
    if (auto* renderer = gameObject != nullptr ? static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord)) : nullptr)
        rendererNeeds = renderer->GetParticleNeeds();
    const SubModule& sub = owner.GetModules().sub;
    const int32_t capacity = sub.MaxSubEmitterCount();
    // Leaving here keeps all sub-emitter lists empty and the parent's emit accumulator count
    // untouched.
    if (!sub.enabled || capacity == 0)
        return;
    dynamic_array<ParticleSystem*> collected(kMemTempAlloc);
    dynamic_array<int32_t> properties(kMemTempAlloc);
    collected.resize_uninitialized(size_t(capacity));
    properties.resize_uninitialized(size_t(capacity));
    // Nothing is preset here, so CollectSubEmitters has to write a count for every kind; the loops
    // below read them all.
    int32_t counts[kSubEmitterTypeCount];
    sub.CollectSubEmitters(collected.data(), properties.data(), counts);
    // The first two birth sub-emitters carry their fractions in the parent's particles.
    if (counts[kSubEmitterBirth] > 0)
        owner.GetParticles().SetEmitAccumulatorCount(uint32_t(std::min(counts[kSubEmitterBirth], 2)));
    // Runs on across the kinds, since the collected entries lie grouped in kind order. With counts
    // of 2, 0 and 1, entries 0 and 1 go to kind 0 and entry 2 to kind 2.
    size_t next = 0;
    for (int32_t kind = 0; kind < kSubEmitterTypeCount; ++kind)
    {
        for (int32_t index = 0; index < counts[kind]; ++index)
        {
            ParticleSystem* emitter = collected[next];
            subEmittersByType[kind].push_back({ properties[next++], emitter });
            // An emitter used for both birth and death gets an entry under each kind but only one
            // job record.
            const bool listed = std::any_of(subEmitters.begin(), subEmitters.end(), [&](const ParticleSubEmitterJob& job) { return job.system == emitter; });
            if (!listed)
                subEmitters.push_back({ emitter, nullptr });
        }
    }
}

void ParticleSystemUpdateJobData::RemoveSubEmitter(const ParticleSystem* removed)
{
    // Both views must drop the system; an entry left in either would still lead to it.
    subEmitters.erase(std::remove_if(subEmitters.begin(), subEmitters.end(), [&](const ParticleSubEmitterJob& job) { return job.system == removed; }), subEmitters.end());
    for (dynamic_array<ParticleSubEmitterEntry>& list : subEmittersByType)
        list.erase(std::remove_if(list.begin(), list.end(), [&](const ParticleSubEmitterEntry& entry) { return entry.system == removed; }), list.end());
}

ParticleSystemUpdateJobData* CreateUpdateJobData(ParticleSystem& system, float deltaTime)
{
    void* memory = AllocateWithLabel(sizeof(ParticleSystemUpdateJobData), 16, kMemTempJobAlloc, 0, __FILE__, __LINE__);
    return new (memory) ParticleSystemUpdateJobData(system, deltaTime);
}

void DestroyUpdateJobData(ParticleSystemUpdateJobData* data)
{
    if (data == nullptr)
        return;
    // Placement new built the object, so its destructor has to run explicitly, and before the
    // memory is freed under the label it was allocated with.
    data->~ParticleSystemUpdateJobData();
    FreeWithLabel(data, kMemTempJobAlloc);
}
