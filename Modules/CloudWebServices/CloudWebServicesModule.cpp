#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kCloudWebServicesModuleSpec = { "CloudWebServices", nullptr, 0 };
}

void RegisterModule_CloudWebServices()
{
    GetModuleRegistry().AddModule(kCloudWebServicesModuleSpec, nullptr, nullptr);
}
