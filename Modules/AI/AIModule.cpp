#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kAIModuleSpec = { "AI", nullptr, 0 };
}

void RegisterModule_AI()
{
    GetModuleRegistry().AddModule(kAIModuleSpec, nullptr, nullptr);
}
