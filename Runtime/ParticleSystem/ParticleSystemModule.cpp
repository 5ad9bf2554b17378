/*
 * Registers the particle system as an engine module and supplies the object behind the
 * IParticleSystem slot. Initialize creates that object and publishes it, and Cleanup withdraws and
 * deletes it.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/ParticleSystem/IParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each pair names a component type and the type it depends on.
const ComponentDependency kDependencies[] = {
    { &ParticleSystem::s_TypeRecord, &Transform::s_TypeRecord },
    { &ParticleSystemRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &ParticleSystemRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &ParticleSystemRenderer::s_TypeRecord, &Transform::s_TypeRecord },
};

const ModuleSpec kParticleSystemModuleSpec = { "ParticleSystem", kDependencies, sizeof(kDependencies) / sizeof(kDependencies[0]) };

class ParticlesModule : public IParticleSystem
{
public:
    // Waits for the pending updates of all systems, so rendering does not read particles that are
    // still changing.
    void PrepareForRendering() override { ParticleSystem::SyncAllJobs(); }
};

ParticlesModule* s_Module = nullptr;

void ParticleSystemModule_Initialize()
{
    // A repeated call keeps the existing object instead of leaking it.
    if (s_Module != nullptr)
        return;
    s_Module = NewObjectWithLabel<ParticlesModule>(kMemParticles);
    SetIParticleSystem(s_Module);
}

void ParticleSystemModule_Cleanup()
{
    // The slot is emptied before the object is deleted, and only if it still holds this one;
    // another implementation stays in place.
    if (GetIParticleSystem() == s_Module)
        SetIParticleSystem(nullptr);
    DeleteObjectWithLabel(s_Module, kMemParticles);
    s_Module = nullptr;
}
}

void RegisterModule_ParticleSystem()
{
    GetModuleRegistry().AddModule(kParticleSystemModuleSpec, ParticleSystemModule_Initialize, ParticleSystemModule_Cleanup);
}
