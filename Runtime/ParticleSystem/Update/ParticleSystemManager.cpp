/*
 * Creates, hands out and destroys the one manager of the process; creating it again while it
 * exists changes nothing, and after destruction the pointer reads null.
 */
#include "Runtime/ParticleSystem/Update/ParticleSystemManager.h"

#include <ctime>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
ParticleSystemManager* s_Manager = nullptr;
}

ParticleSystemManager::ParticleSystemManager() : m_ActiveSystems(kMemManager), m_RendererJobFences(kMemManager)
{
    m_ActiveSystems.reserve(32);
    // The clock counts whole seconds, so managers made within the same second hand out the same
    // seeds.
    m_SeedRandom.SetSeed(uint32_t(std::time(nullptr)));
}

ParticleSystemManager::~ParticleSystemManager()
{
    ResetJobFence(m_RendererJobFenceA);
    ResetJobFence(m_RendererJobFenceB);
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return s_Manager;
}

void CreateParticleSystemManager()
{
    if (s_Manager == nullptr)
        s_Manager = NewObjectWithLabel<ParticleSystemManager>(kMemManager);
}

void DestroyParticleSystemManager()
{
    DeleteObjectWithLabel(s_Manager, kMemManager);
    s_Manager = nullptr;
}
