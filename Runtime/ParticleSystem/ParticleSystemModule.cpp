#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kParticleSystemModuleSpec = { "ParticleSystem", nullptr, 0 };
}

void RegisterModule_ParticleSystem()
{
    GetModuleRegistry().AddModule(kParticleSystemModuleSpec, nullptr, nullptr);
}
