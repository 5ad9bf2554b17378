#pragma once

#include <cstdint>
#include <map>

#include "Modules/VorelAnalytics/VorelConnectClient.h"

namespace VorelEngine
{
namespace Analytics
{
class UserCustomEvent;

enum CustomEventResult : int32_t
{
    kCustomEventOk = 0,
    kCustomEventNotInitialized = 1,   // analytics settings absent or off
    kCustomEventDisabled = 2,
    kCustomEventTooManyItems = 3,
    kCustomEventSizeLimitReached = 4,
    kCustomEventTooManyRequests = 5,  // the name's hourly limit
    kCustomEventInvalidData = 6,
};

// Events of a name (or of all unlisted names) in the current hourly window.
struct EventRateCounter
{
    uint32_t count = 0;
    uint32_t dropped = 0;
    uint64_t windowStart = 0;  // uptime ms
};

// The analytics service client that managed code reaches: checks custom events against the
// remote limits, counts them per name in hourly windows and hands accepted ones to the connect
// client. Main thread.
class VorelAnalytics : public VorelConnectClient
{
public:
    static const uint64_t kRateWindowMs = 3600000;

    VorelAnalytics();
    ~VorelAnalytics() override;

    void Register() override;
    void Unregister() override;

    int32_t GetAvailability() const;
    int32_t SendCustomEventName(const core::string& name);
    int32_t SendCustomEvent(UserCustomEvent* event);
    int32_t CheckCustomEvent(const UserCustomEvent& event);
    bool CheckEventRate(uint32_t limit, EventRateCounter& counter, const core::string& name);

    bool GetEnabled() const;
    void SetEnabled(bool enabled);
    void SetLimitUserTracking(bool limit);
    const CloudWebService::AnalyticsConfig& GetAnalyticsConfig() const { return m_AnalyticsSection.Get(); }

protected:
    void OnEnterReady() override;

private:
    void RefreshAnalyticsService();

    bool m_ApiEnabled = true;
    bool m_AnalyticsRegistered = false;
    CloudWebService::ConfigNotifier* m_AnalyticsNotifier = nullptr;  // one reference while registered
    CloudWebService::ConfigSection<CloudWebService::AnalyticsConfig> m_AnalyticsSection;
    std::map<core::string, EventRateCounter, PathLess> m_Counters;
    EventRateCounter m_DefaultCounter;
};

// The one client between the analytics module's start and its clean-up; null otherwise.
VorelAnalytics* GetVorelAnalytics();

// The client's identifiers as texts, for the platform's crash report: the project's cloud
// project id, the cloud user id the client sends (empty until it is ready), the session id
// ("0" before the first session) and the device id ("unknown" while user tracking is limited).
// Reads only; nothing is generated or stored.
struct AnalyticsIdentifierTexts
{
    core::string projectId;
    core::string userId;
    core::string sessionId;
    core::string deviceId;
};
AnalyticsIdentifierTexts GetAnalyticsIdentifierTexts();
// Creates, registers and publishes the client (module start); DestroyVorelAnalytics undoes it.
VorelAnalytics* CreateVorelAnalytics();
void DestroyVorelAnalytics();
}
}
