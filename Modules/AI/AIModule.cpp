#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

// The navigation module's record: it names no component dependencies.
const ModuleSpec* GetModuleSpec_AI()
{
    static ModuleSpec spec = { "AI", nullptr, 0 };
    spec.dependencies = nullptr;
    spec.dependencyCount = 0;
    return &spec;
}

void RegisterModule_AI()
{
    GetModuleRegistry().AddModule(*GetModuleSpec_AI(), nullptr, nullptr);
}
