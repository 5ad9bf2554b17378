#include "Runtime/ParticleSystem/ParticleSystem.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

TypeRecord ParticleSystem::s_TypeRecord {};

namespace
{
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
    RegisterObjectClass<ParticleSystem>({ "ParticleSystem", "", "ParticleSystem", 198, kConcreteClass });
}
