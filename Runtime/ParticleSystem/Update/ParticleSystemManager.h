#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Random/Random.h"

class ParticleSystem;

// The systems that take part in the per-frame update, and what the renderer's geometry jobs of
// the previous frame hand over so that particles are not changed under them. One per process,
// created by the particle system's class set-up. Main thread only.
class ParticleSystemManager
{
public:
    ParticleSystemManager();
    ~ParticleSystemManager();

    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // Appends; the system's index is the caller's to keep.
    void AddSystem(ParticleSystem* system) { m_ActiveSystems.push_back(system); }
    // A fresh seed for a system that asks for a random one.
    uint32_t NextSeed() { return m_SeedRandom.Get(); }

    dynamic_array<ParticleSystem*> m_ActiveSystems;
    uint32_t m_RendererCpuFenceA = 0;
    uint32_t m_RendererCpuFenceB = 0;
    uint32_t m_RendererCpuFenceC = 0;
    JobFence m_RendererJobFenceA;
    JobFence m_RendererJobFenceB;
    dynamic_array<JobFence> m_RendererJobFences;
    RandomState m_SeedRandom;
    // The frame's time steps as the latest scheduling took them, so that taking a job's results
    // back sees the delta the job ran with.
    float m_DeltaTime = 0.0f;
    float m_UnscaledDeltaTime = 0.0f;
};

// The process's manager; null before the particle system's class set-up and after its clean-up.
ParticleSystemManager* GetParticleSystemManagerPtr();
void CreateParticleSystemManager();
void DestroyParticleSystemManager();
