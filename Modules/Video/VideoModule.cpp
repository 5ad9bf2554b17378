#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kVideoModuleSpec = { "Video", nullptr, 0 };
}

void RegisterModule_Video()
{
    GetModuleRegistry().AddModule(kVideoModuleSpec, nullptr, nullptr);
}
