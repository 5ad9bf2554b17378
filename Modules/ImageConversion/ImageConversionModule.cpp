#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kImageConversionModuleSpec = { "ImageConversion", nullptr, 0 };
}

void RegisterModule_ImageConversion()
{
    GetModuleRegistry().AddModule(kImageConversionModuleSpec, nullptr, nullptr);
}
