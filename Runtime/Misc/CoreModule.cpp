#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kCoreModuleSpec = { "Core", nullptr, 0 };
}

void RegisterModule_Core()
{
    GetModuleRegistry().AddModule(kCoreModuleSpec, nullptr, nullptr);
}
