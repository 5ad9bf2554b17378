#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kOnlineServicesModuleSpec = { "OnlineServices", nullptr, 0 };
}

void RegisterModule_OnlineServices()
{
    GetModuleRegistry().AddModule(kOnlineServicesModuleSpec, nullptr, nullptr);
}
