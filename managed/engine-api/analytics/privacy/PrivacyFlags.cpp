/*
 * Describes the four plain records of the data-privacy exchange to the managed runtime. Each is a
 * value type, marked serializable, with its fields registered as public. PrivacyJson boxes the
 * user record and the flags to write them as JSON, and gets the two response records back when it
 * parses an answer. There is no logic here: the layouts stand in the header, and a field added
 * there needs its own line here to be known to the runtime.
 */
#include "managed/engine-api/analytics/privacy/PrivacyFlags.h"

#include <cstddef>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"

using namespace VorelEngine::Analytics;

ORVANE_CLASS(PrivacyFlags, "VorelEngine.Analytics", "PrivacyFlags", kDataPrivacyModule, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(reported, kOrvaneFieldPublic);
    ORVANE_FIELD(analytics, kOrvaneFieldPublic);
    ORVANE_FIELD(deviceStats, kOrvaneFieldPublic);
    ORVANE_FIELD(limitUserTracking, kOrvaneFieldPublic);
    ORVANE_FIELD(performanceReporting, kOrvaneFieldPublic);
}

ORVANE_CLASS(PrivacyUserRecord, "VorelEngine.Analytics", "PrivacyUserRecord", kDataPrivacyModule, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(appid, kOrvaneFieldPublic);
    ORVANE_FIELD(userid, kOrvaneFieldPublic);
    ORVANE_FIELD(sessionid, kOrvaneFieldPublic);
    ORVANE_FIELD(platform, kOrvaneFieldPublic);
    ORVANE_FIELD(platformid, kOrvaneFieldPublic);
    ORVANE_FIELD(sdk_ver, kOrvaneFieldPublic);
    ORVANE_FIELD(debug_device, kOrvaneFieldPublic);
    ORVANE_FIELD(deviceid, kOrvaneFieldPublic);
    ORVANE_FIELD(plugin_ver, kOrvaneFieldPublic);
}

// optOut is a whole PrivacyFlags value held inline, not a reference, so a parsed answer carries
// its five flags within itself.
ORVANE_CLASS(PrivacyFlagsResponse, "VorelEngine.Analytics", "PrivacyFlagsResponse", kDataPrivacyModule, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(status, kOrvaneFieldPublic);
    ORVANE_FIELD(optOut, kOrvaneFieldPublic);
}

ORVANE_CLASS(PrivacyPageResponse, "VorelEngine.Analytics", "PrivacyPageResponse", kDataPrivacyModule, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(url, kOrvaneFieldPublic);
    ORVANE_FIELD(expires, kOrvaneFieldPublic);
}
