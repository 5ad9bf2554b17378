/*
 * Adds the "OnlineServices" spec to the engine's module registry when
 * RegisterModule_OnlineServices is called.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kOnlineServicesModuleSpec = { "OnlineServices", nullptr, 0 };
}

void RegisterModule_OnlineServices()
{
    GetModuleRegistry().AddModule(kOnlineServicesModuleSpec, nullptr, nullptr);
}
