/*
 * Adds the Video module's spec to the module registry, passing null for both other arguments.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kVideoModuleSpec = { "Video", nullptr, 0 };
}

void RegisterModule_Video()
{
    GetModuleRegistry().AddModule(kVideoModuleSpec, nullptr, nullptr);
}
