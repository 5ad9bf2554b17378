#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

ParticleSystemUpdateJobData::ParticleSystemUpdateJobData(ParticleSystem& owner, float delta)
    : system(&owner), mainSettings(&owner.GetMainSettings()), state(&owner.GetState()), deltaTime(delta), subEmitters(kMemTempJobAlloc)
    , subEmittersByType { dynamic_array<ParticleSystem*>(kMemTempJobAlloc), dynamic_array<ParticleSystem*>(kMemTempJobAlloc),
          dynamic_array<ParticleSystem*>(kMemTempJobAlloc), dynamic_array<ParticleSystem*>(kMemTempJobAlloc),
          dynamic_array<ParticleSystem*>(kMemTempJobAlloc) }
{
    const SubModule& sub = owner.GetModules().sub;
    if (!sub.enabled)
        return;
    for (const SubEmitterData& entry : sub.subEmitters)
    {
        if (entry.emitter == nullptr || entry.type < 0 || entry.type >= kSubEmitterTypeCount)
            continue;
        subEmittersByType[entry.type].push_back(entry.emitter);
        const bool listed = std::any_of(subEmitters.begin(), subEmitters.end(), [&](const ParticleSubEmitterJob& job) { return job.system == entry.emitter; });
        if (!listed)
            subEmitters.push_back({ entry.emitter, nullptr });
    }
}

void ParticleSystemUpdateJobData::RemoveSubEmitter(const ParticleSystem* removed)
{
    subEmitters.erase(std::remove_if(subEmitters.begin(), subEmitters.end(), [&](const ParticleSubEmitterJob& job) { return job.system == removed; }), subEmitters.end());
    for (dynamic_array<ParticleSystem*>& list : subEmittersByType)
        list.erase(std::remove(list.begin(), list.end(), removed), list.end());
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
    data->~ParticleSystemUpdateJobData();
    FreeWithLabel(data, kMemTempJobAlloc);
}
