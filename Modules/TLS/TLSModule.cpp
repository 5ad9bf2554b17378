#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/TLS/TLSInterface.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kTLSModuleSpec = { "TLS", nullptr, 0 };

void InitializeTLS()
{
    orvane_set_tls_interface(GetTLSInterface());
}
}

void RegisterModule_TLS()
{
    GetModuleRegistry().AddModule(kTLSModuleSpec, InitializeTLS, nullptr);
}
