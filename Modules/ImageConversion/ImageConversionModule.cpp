/*
 * Adds this module to the registry by name alone, with null for its initialize and cleanup
 * callbacks.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kImageConversionModuleSpec = { "ImageConversion", nullptr, 0 };
}

void RegisterModule_ImageConversion()
{
    GetModuleRegistry().AddModule(kImageConversionModuleSpec, nullptr, nullptr);
}
