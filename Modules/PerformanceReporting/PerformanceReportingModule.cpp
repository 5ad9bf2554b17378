/*
 * Adds the "PerformanceReporting" spec to the engine's module registry when
 * RegisterModule_PerformanceReporting is called.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kPerformanceReportingModuleSpec = { "PerformanceReporting", nullptr, 0 };
}

void RegisterModule_PerformanceReporting()
{
    GetModuleRegistry().AddModule(kPerformanceReportingModuleSpec, nullptr, nullptr);
}
