#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kJSONSerializeModuleSpec = { "JSONSerialize", nullptr, 0 };
}

void RegisterModule_JSONSerialize()
{
    GetModuleRegistry().AddModule(kJSONSerializeModuleSpec, nullptr, nullptr);
}
