#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kUIModuleSpec = { "UI", nullptr, 0 };
}

void RegisterModule_UI()
{
    GetModuleRegistry().AddModule(kUIModuleSpec, nullptr, nullptr);
}
