#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kIMGUIModuleSpec = { "IMGUI", nullptr, 0 };
}

void RegisterModule_IMGUI()
{
    GetModuleRegistry().AddModule(kIMGUIModuleSpec, nullptr, nullptr);
}
