#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kPerformanceReportingModuleSpec = { "PerformanceReporting", nullptr, 0 };
}

void RegisterModule_PerformanceReporting()
{
    GetModuleRegistry().AddModule(kPerformanceReportingModuleSpec, nullptr, nullptr);
}
