/*
 * Registers the web request module with the engine's module registry, handing over two plain
 * functions that forward to the manager's Initialize and Shutdown.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/VorelWebRequest/VorelWebRequestManager.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kVorelWebRequestModuleSpec = { "VorelWebRequest", nullptr, 0 };

void InitializeWebRequests()
{
    GetVorelWebRequestManager().Initialize();
}

void ShutdownWebRequests()
{
    GetVorelWebRequestManager().Shutdown();
}
}

void RegisterModule_VorelWebRequest()
{
    GetModuleRegistry().AddModule(kVorelWebRequestModuleSpec, InitializeWebRequests, ShutdownWebRequests);
}
