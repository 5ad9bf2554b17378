/*
 * Turns the data-privacy records into JSON and back, merges the received flags into the engine's
 * analytics switches, and reads the identifiers a user record needs. ApplyFlags combines each flag
 * with the switch's present value, so the result can only become more restrictive, and runs each
 * step through Guarded. Neither class keeps any state; both are static and registered at the end
 * for managed callers.
 */
#include "managed/engine-api/analytics/privacy/PrivacyJson.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/Analytics.h"
#include "managed/engine-api/analytics/AnalyticsSessionInfo.h"
#include "managed/engine-api/analytics/PerformanceReporting.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/services/JsonUtility.h"
#include "managed/engine-api/services/application/SystemInfo.h"

namespace
{
// Runs one switch; an exception is logged as an error unless `quietClass` names its class.
template<class Step>
void Guarded(Step step, OrvaneClass* quietClass = nullptr)
{
    // Only managed exceptions are caught here. A native C++ exception of another type passes
    // straight through and ends ApplyFlags.
    try
    {
        step();
    }
    catch (const OrvaneExceptionWrapper& raised)
    {
        OrvaneObject* exception = raised.Exception();
        // A raised object that is not a System::Exception is thrown on, and the switches after it
        // are then not set.
        if (!OrvaneIsInstance(exception, OrvaneClassOf<System::Exception>()))
            throw;
        if (quietClass == nullptr || !OrvaneIsInstance(exception, quietClass))
            VorelEngine::Debug::LogError(exception);
    }
}
}

namespace VorelEngine::Analytics
{
void PrivacyJson::ApplyFlags(PrivacyFlags flags)
{
    // With flags.analytics true and the switch already off, the result is still off. With the flag
    // false the getter is not even called, as && stops at the first false.
    Guarded([&] { Analytics::set_enabled(flags.analytics && Analytics::get_enabled()); });
    Guarded([&] { Analytics::set_deviceStatsEnabled(flags.deviceStats && Analytics::get_deviceStatsEnabled()); });
    // This one uses || because true is the restrictive value here: a limit already in force stays
    // on even when the flag is false.
    Guarded([&] { Analytics::set_limitUserTracking(flags.limitUserTracking || Analytics::get_limitUserTracking()); });
    // A MissingMethodException is passed over without a log entry, while other managed exceptions
    // from this step are logged as in the steps above.
    Guarded([&] { PerformanceReporting::set_enabled(flags.performanceReporting && PerformanceReporting::get_enabled()); },
        OrvaneClassOf<System::MissingMethodException>());
}

// The record is a value type, so it is boxed first to be handed over as an object.
OrvaneString* PrivacyJson::ToJson(PrivacyUserRecord record) { return JsonUtility::ToJson(OrvaneBoxValue(record)); }
OrvaneString* PrivacyJson::ToJson(PrivacyFlags flags) { return JsonUtility::ToJson(OrvaneBoxValue(flags)); }
PrivacyFlagsResponse PrivacyJson::ParseFlagsResponse(OrvaneString* json) { return JsonUtility::FromJson<PrivacyFlagsResponse>(json); }
PrivacyPageResponse PrivacyJson::ParsePageResponse(OrvaneString* json) { return JsonUtility::FromJson<PrivacyPageResponse>(json); }

OrvaneString* PrivacyIds::GetApplicationId() { return Application::get_cloudProjectId(); }
OrvaneString* PrivacyIds::GetUserId() { return AnalyticsSessionInfo::get_userId(); }
int64_t PrivacyIds::GetSessionId() { return AnalyticsSessionInfo::get_sessionId(); }
OrvaneString* PrivacyIds::GetDeviceId() { return SystemInfo::get_deviceUniqueIdentifier(); }
}

using namespace VorelEngine::Analytics;
using RecordToJson = OrvaneString* (*)(PrivacyUserRecord);
using FlagsToJson = OrvaneString* (*)(PrivacyFlags);

// Sealed together with abstract is how the managed metadata expresses a static class: it can be
// neither created nor derived from.
ORVANE_CLASS(PrivacyJson, "VorelEngine.Analytics", "PrivacyJson", kDataPrivacyModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassAbstract);
    ORVANE_METHOD("ApplyFlags", &PrivacyJson::ApplyFlags, kOrvaneStatic, kOrvaneNotVirtual);
    // ToJson is overloaded, so the cast picks which of the two functions this entry points to.
    ORVANE_METHOD("ToJson", static_cast<RecordToJson>(&PrivacyJson::ToJson), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ToJson", static_cast<FlagsToJson>(&PrivacyJson::ToJson), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ParseFlagsResponse", &PrivacyJson::ParseFlagsResponse, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ParsePageResponse", &PrivacyJson::ParsePageResponse, kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(PrivacyIds, "VorelEngine.Analytics", "PrivacyIds", kDataPrivacyModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassAbstract);
    ORVANE_METHOD("GetApplicationId", &PrivacyIds::GetApplicationId, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetUserId", &PrivacyIds::GetUserId, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetSessionId", &PrivacyIds::GetSessionId, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDeviceId", &PrivacyIds::GetDeviceId, kOrvaneStatic, kOrvaneNotVirtual);
}
