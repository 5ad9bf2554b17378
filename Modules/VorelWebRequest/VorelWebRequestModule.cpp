#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kVorelWebRequestModuleSpec = { "VorelWebRequest", nullptr, 0 };
}

void RegisterModule_VorelWebRequest()
{
    GetModuleRegistry().AddModule(kVorelWebRequestModuleSpec, nullptr, nullptr);
}
