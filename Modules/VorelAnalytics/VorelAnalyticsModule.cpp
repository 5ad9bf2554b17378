#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kVorelAnalyticsModuleSpec = { "VorelAnalytics", nullptr, 0 };
}

void RegisterModule_VorelAnalytics()
{
    GetModuleRegistry().AddModule(kVorelAnalyticsModuleSpec, nullptr, nullptr);
}
