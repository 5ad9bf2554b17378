/*
 * Registers one start and one cleanup function for the module. Start creates the connect service
 * before the analytics object and cleanup destroys them in reverse, so the service is there for
 * the analytics object's whole life.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

namespace
{
const ModuleSpec kVorelAnalyticsModuleSpec = { "VorelAnalytics", nullptr, 0 };

void InitializeVorelAnalyticsModule()
{
    CreateVorelConnectService();
    VorelEngine::Analytics::CreateVorelAnalytics();
}

void CleanupVorelAnalyticsModule()
{
    VorelEngine::Analytics::DestroyVorelAnalytics();
    DestroyVorelConnectService();
}
}

void RegisterModule_VorelAnalytics()
{
    GetModuleRegistry().AddModule(kVorelAnalyticsModuleSpec, &InitializeVorelAnalyticsModule, &CleanupVorelAnalyticsModule);
}
