/*
 * Forwards the static enabled property of scripts to the engine through two internal calls,
 * keeping no copy of the setting on this side.
 */
#include "managed/engine-api/analytics/PerformanceReporting.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"

namespace
{
// One slot per engine function, null at start. Each is handed to OrvaneInternalCall with the full
// managed signature, and what comes back is called at once.
bool (*s_GetEnabled)() = nullptr;
void (*s_SetEnabled)(bool) = nullptr;
}

namespace VorelEngine::Analytics
{
bool PerformanceReporting::get_enabled()
{
    return OrvaneInternalCall(s_GetEnabled, "VorelEngine.Analytics.PerformanceReporting::get_enabled()")();
}

void PerformanceReporting::set_enabled(bool enabled)
{
    // The signature text names the parameter type in managed form, System.Boolean, and must stay
    // in step with the binding's name.
    OrvaneInternalCall(s_SetEnabled, "VorelEngine.Analytics.PerformanceReporting::set_enabled(System.Boolean)")(enabled);
}
}

using VorelEngine::Analytics::PerformanceReporting;

ORVANE_CLASS(PerformanceReporting, "VorelEngine.Analytics", "PerformanceReporting", kVorelAnalyticsModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassAbstract);
    ORVANE_METHOD("get_enabled", &PerformanceReporting::get_enabled, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_enabled", &PerformanceReporting::set_enabled, kOrvaneStatic, kOrvaneNotVirtual);
}
