#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const ComponentDependency kDependencies[] = {
    { &ParticleSystem::s_TypeRecord, &Transform::s_TypeRecord },
    { &ParticleSystemRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &ParticleSystemRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &ParticleSystemRenderer::s_TypeRecord, &Transform::s_TypeRecord },
};

const ModuleSpec kParticleSystemModuleSpec = { "ParticleSystem", kDependencies, sizeof(kDependencies) / sizeof(kDependencies[0]) };
}

void RegisterModule_ParticleSystem()
{
    GetModuleRegistry().AddModule(kParticleSystemModuleSpec, nullptr, nullptr);
}
