#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Runtime/BaseClasses/ModuleRegistry.h"

namespace
{
const ModuleSpec kVorelAnalyticsModuleSpec = { "VorelAnalytics", nullptr, 0 };

void InitializeVorelAnalyticsModule()
{
    CreateVorelConnectService();
}

void CleanupVorelAnalyticsModule()
{
    DestroyVorelConnectService();
}
}

void RegisterModule_VorelAnalytics()
{
    GetModuleRegistry().AddModule(kVorelAnalyticsModuleSpec, &InitializeVorelAnalyticsModule, &CleanupVorelAnalyticsModule);
}
