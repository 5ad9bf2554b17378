#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kAudioModuleSpec = { "Audio", nullptr, 0 };
}

void RegisterModule_Audio()
{
    GetModuleRegistry().AddModule(kAudioModuleSpec, nullptr, nullptr);
}
