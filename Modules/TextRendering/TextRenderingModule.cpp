#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kTextRenderingModuleSpec = { "TextRendering", nullptr, 0 };
}

void RegisterModule_TextRendering()
{
    GetModuleRegistry().AddModule(kTextRenderingModuleSpec, nullptr, nullptr);
}
