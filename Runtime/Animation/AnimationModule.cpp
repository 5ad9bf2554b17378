#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kAnimationModuleSpec = { "Animation", nullptr, 0 };
}

void RegisterModule_Animation()
{
    GetModuleRegistry().AddModule(kAnimationModuleSpec, nullptr, nullptr);
}
