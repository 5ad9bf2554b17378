#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/ComponentDependencies.h"

namespace
{
// The core module does no work of its own when the registry's lists run.
void DoNothing()
{
}
}

void RegisterModule_Core()
{
    static ModuleSpec s_CoreModuleSpec = { "Core", nullptr, 0 };
    s_CoreModuleSpec.dependencies = GetCoreComponentDependencies(s_CoreModuleSpec.dependencyCount);
    ModuleRegistry& registry = GetModuleRegistry();
    registry.m_SecondPassCallbacks.Register(DoNothing);
    registry.AddModule(s_CoreModuleSpec, DoNothing, DoNothing);
}
