/*
 * Holds the shipped table of fixed texts and a changeable copy of it, which is the one handed out
 * for use.
 */
#include "managed/engine-api/analytics/privacy/PrivacySettings.h"

namespace VorelEngine::Analytics
{
namespace
{
const PrivacySettings kDefaultSettings = {
    "https://privacy.analytics.vorel-services.com/v1/",
    "https://privacy.analytics.vorel-services.com/v1/page",
    "flags?appid={0}&userid={1}&deviceid={2}",
    "User-Agent",
    "VorelPlayer/{0} ({1}; {2}){3} DataPrivacy/{4}",
    " Debug",
    "1.0.0",
    "Content-Type",
    "application/json",
    { "vorel.privacy.reported", "vorel.privacy.analytics", "vorel.privacy.deviceStats", "vorel.privacy.limitUserTracking",
        "vorel.privacy.performanceReporting" },
    "VorelPrivacyClient",
};

// A copy of the table, so changes made through GetPrivacySettings leave the defaults intact, and
// assigning the defaults back undoes them.
PrivacySettings s_Settings = kDefaultSettings;
}

PrivacySettings& GetPrivacySettings() { return s_Settings; }
const PrivacySettings& GetDefaultPrivacySettings() { return kDefaultSettings; }
}
