/*
 * Adds an entry named CloudWebServices to the engine's module registry each time its registration
 * function is called.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kCloudWebServicesModuleSpec = { "CloudWebServices", nullptr, 0 };
}

void RegisterModule_CloudWebServices()
{
    GetModuleRegistry().AddModule(kCloudWebServicesModuleSpec, nullptr, nullptr);
}
