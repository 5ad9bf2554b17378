#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kVorelConnectModuleSpec = { "VorelConnect", nullptr, 0 };
}

void RegisterModule_VorelConnect()
{
    GetModuleRegistry().AddModule(kVorelConnectModuleSpec, nullptr, nullptr);
}
