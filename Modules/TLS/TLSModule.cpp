#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kTLSModuleSpec = { "TLS", nullptr, 0 };
}

void RegisterModule_TLS()
{
    GetModuleRegistry().AddModule(kTLSModuleSpec, nullptr, nullptr);
}
