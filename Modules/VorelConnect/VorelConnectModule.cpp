/*
 * Registers the VorelConnect module with the engine's module registry, passing null for both
 * remaining arguments.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kVorelConnectModuleSpec = { "VorelConnect", nullptr, 0 };
}

void RegisterModule_VorelConnect()
{
    GetModuleRegistry().AddModule(kVorelConnectModuleSpec, nullptr, nullptr);
}
