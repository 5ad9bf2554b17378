#include "Runtime/ParticleSystem/ParticleSystem.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/RenamedFieldTable.h"
#include "Runtime/Transform/Transform.h"

TypeRecord ParticleSystem::s_TypeRecord {};
TransformChangeSystemHandle ParticleSystem::s_TRSInterest = -1;
TransformHierarchySystemHandle ParticleSystem::s_HierarchyInterest = -1;

namespace
{
template<class T>
void DestroyBlock(T*& block, MemLabelId label)
{
    if (block == nullptr)
        return;
    block->~T();
    FreeWithLabel(block, label);
    block = nullptr;
}

// Reparenting and emitter transforms are followed by the update itself.
void OnTransformHierarchyChanged(const TransformAccess*, uint32_t) {}

void CollectSystems(Transform& transform, bool includeChildren, dynamic_array<ParticleSystem*>& systems)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        if (Component* system = gameObject->QueryComponentByType(&ParticleSystem::s_TypeRecord))
            systems.push_back(static_cast<ParticleSystem*>(system));
    }
    if (!includeChildren)
        return;
    for (uint32_t index = 0; index < transform.GetChildCount(); ++index)
        CollectSystems(*transform.GetChild(static_cast<int32_t>(index)), true, systems);
}
}

ParticleSystem::ParticleSystem(MemLabelId label)
    : Component(label), m_EmittedOld(label), m_EmittedWithParams(label)
{
    m_State = CreateParticleBlock<ParticleSystemState>(label);
    m_MainSettings = CreateParticleBlock<ParticleSystemMainSettings>(label);
    m_Modules = CreateParticleBlock<ParticleSystemModules>(label);
    m_Particles = CreateParticleBlock<ParticleArrays>(label);
}

ParticleSystem::~ParticleSystem()
{
    ReleaseBlocks();
}

void ParticleSystem::ReleaseBlocks()
{
    const MemLabelId label = GetMemoryLabel();
    DestroyBlock(m_State, label);
    DestroyBlock(m_MainSettings, label);
    ReleaseSharedParticleBlocks(m_Particles, m_Modules, label);
}

size_t ParticleSystem::GetParticleCount() const
{
    return m_Particles->Count();
}

void ParticleSystem::AcquireSharedBlocks(ParticleArrays*& particles, ParticleSystemModules*& modules)
{
    m_Particles->refCount.fetch_add(1, std::memory_order_relaxed);
    particles = m_Particles;
    modules = m_Modules;
}

void ParticleSystem::InitializeClass()
{
    RegisterRenamedField("ParticleSystem", "speed", "simulationSpeed");
    s_TRSInterest = TransformChangeDispatch::RegisterSystem("gParticleSystemTRSInterest", 7);
    s_HierarchyInterest = TransformHierarchyChangeDispatch::RegisterSystem("gParticleSystemHierarchyInterest", 2, OnTransformHierarchyChanged);
}

void ParticleSystem::CleanupClass()
{
    TransformChangeDispatch::UnregisterSystem(s_TRSInterest);
    TransformHierarchyChangeDispatch::UnregisterSystem(s_HierarchyInterest);
}

void ParticleSystem::Clear(Transform& root, bool includeChildren, dynamic_array<ParticleSystem*>& systems)
{
    systems.clear();
    CollectSystems(root, includeChildren, systems);
    for (ParticleSystem* system : systems)
        ++system->m_ClearCount;
}

void ParticleSystem::EmitCount(int32_t count)
{
    if (count > 0)
        m_EmittedByCount += count;
}

void ParticleSystem::EmitOld(const ParticleSystemParticle& particle)
{
    if (particle.lifetime <= 0.0f)
        return;
    m_EmittedOld.push_back(particle);
}

void ParticleSystem::EmitWithParams(const ParticleSystemEmitParams& params, int32_t count)
{
    for (int32_t index = 0; index < count; ++index)
        m_EmittedWithParams.push_back(params);
}

void RegisterParticleSystemType()
{
    RegisterObjectClass<ParticleSystem>({ "ParticleSystem", "", "ParticleSystem", 198, kConcreteClass },
        { ParticleSystem::InitializeClass, nullptr, ParticleSystem::CleanupClass });
}
