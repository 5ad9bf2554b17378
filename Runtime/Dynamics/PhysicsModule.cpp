#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kPhysicsModuleSpec = { "Physics", nullptr, 0 };
}

void RegisterModule_Physics()
{
    GetModuleRegistry().AddModule(kPhysicsModuleSpec, nullptr, nullptr);
}
