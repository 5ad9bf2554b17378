/*
 * Runs the analytics client: it decides whether custom events may be sent, checks them against the
 * remote limits and queues the accepted ones through MakeEventEntry. Sending goes from
 * availability to size limits to the hourly rate, and the first refusal is returned as the result
 * code. The enabled state combines the script switch, the remote config and the project settings,
 * and RefreshAnalyticsService pushes it to the service. One static pointer holds the client
 * between CreateVorelAnalytics and DestroyVorelAnalytics.
 */
#include "Modules/VorelAnalytics/VorelAnalytics.h"

#include "Modules/CloudWebServices/ConfigNotifier.h"
#include "Modules/VorelAnalytics/AnalyticsEvents.h"
#include "Modules/VorelAnalytics/UserCustomEvent.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Strings/StringUtility.h"

namespace VorelEngine
{
namespace Analytics
{
using namespace CloudWebService;

namespace
{
const char kAnalyticsService[] = "analytics";
VorelAnalytics* s_Analytics = nullptr;

bool AnalyticsSettingsEnabled()
{
    VorelConnectSettings* settings = GetVorelConnectSettings();
    return settings != nullptr && settings->analyticsSettings.m_Enabled;
}
}

VorelAnalytics::VorelAnalytics() : m_AnalyticsSection(ReadAnalyticsConfig)
{
    RefreshAnalyticsService();
}

VorelAnalytics::~VorelAnalytics()
{
    // Inside a destructor the call stays with this class's version. After DestroyVorelAnalytics
    // the flag is already false, so only the base part runs again.
    Unregister();
}

void VorelAnalytics::Register()
{
    VorelConnectClient::Register();
    if (m_AnalyticsRegistered)
        return;
    m_AnalyticsRegistered = true;
    m_AnalyticsNotifier = m_ConfigNotifier;
    m_AnalyticsNotifier->Retain();
    SetAppRunningTimerEnabled(true);
    m_AnalyticsSection.Connect(m_AnalyticsNotifier, core::string(kAnalyticsService));
}

void VorelAnalytics::Unregister()
{
    if (m_AnalyticsRegistered)
    {
        m_AnalyticsRegistered = false;
        // Disconnect comes before Release, so the section lets go of the notifier while this
        // reference still keeps it alive.
        m_AnalyticsSection.Disconnect();
        m_AnalyticsNotifier->Release();
        m_AnalyticsNotifier = nullptr;
    }
    VorelConnectClient::Unregister();
}

void VorelAnalytics::OnEnterReady()
{
    RefreshAnalyticsService();
    VorelConnectClient::OnEnterReady();
}

bool VorelAnalytics::GetEnabled() const
{
    return m_ApiEnabled && GetAnalyticsConfig().enabled && AnalyticsSettingsEnabled();
}

void VorelAnalytics::SetEnabled(bool enabled)
{
    if (enabled == m_ApiEnabled)
        return;
    m_ApiEnabled = enabled;
    RefreshAnalyticsService();
}

void VorelAnalytics::RefreshAnalyticsService()
{
    SetServiceEnabled(kAnalyticsService, GetEnabled());
}

void VorelAnalytics::SetLimitUserTracking(bool limit)
{
    m_LimitUserTracking = limit;
    // The flag is stored in either case; only an existing handler needs its session header rebuilt
    // with the device id for the new setting.
    if (m_Handler == nullptr)
        return;
    m_CommonHeader.deviceid = DeviceIdForHeader();
    m_Handler->UpdateSessionHeader(CommonHeaderToJson(m_CommonHeader));
}

int32_t VorelAnalytics::GetAvailability() const
{
    // The settings are tested first, so with both them and the script switch off the answer is
    // kCustomEventNotInitialized, not kCustomEventDisabled.
    if (!AnalyticsSettingsEnabled())
        return kCustomEventNotInitialized;
    if (!m_ApiEnabled || !GetAnalyticsConfig().enabled)
        return kCustomEventDisabled;
    return kCustomEventOk;
}

int32_t VorelAnalytics::SendCustomEventName(const core::string& name)
{
    // Checked here so that no event is built while analytics is off; SendCustomEvent checks again
    // for callers that bring their own event.
    const int32_t availability = GetAvailability();
    if (availability != kCustomEventOk)
        return availability;
    UserCustomEvent event(name);
    return SendCustomEvent(&event);
}

int32_t VorelAnalytics::SendCustomEvent(UserCustomEvent* event)
{
    if (event == nullptr)
        return kCustomEventInvalidData;
    const int32_t availability = GetAvailability();
    if (availability != kCustomEventOk)
        return availability;
    const int32_t checked = CheckCustomEvent(*event);
    if (checked != kCustomEventOk)
        return checked;
    // Custom events wait in the pending list until the client starts, whatever the services.
    MakeEventEntry(*event, m_ServiceName.c_str(), m_ProtocolVersion, 0);
    return kCustomEventOk;
}

int32_t VorelAnalytics::CheckCustomEvent(const UserCustomEvent& event)
{
    const AnalyticsConfig& config = GetAnalyticsConfig();
    const LimitEventConfig* limit = &config.custom_event;
    EventRateCounter* counter = &m_DefaultCounter;
    // A listed name gets its own limits and counter. All unlisted names share the default pair, so
    // one busy unlisted name can use up the hourly quota of the others.
    auto listed = config.custom_limits.find(event.GetEventName());
    if (listed != config.custom_limits.end())
    {
        limit = &listed->second;
        counter = &m_Counters[event.GetEventName()];
    }
    if (!limit->enabled)
        return kCustomEventDisabled;
    if (event.GetEventName().size() > limit->limits)
        return kCustomEventSizeLimitReached;
    // The limits are inclusive: with max_num_of_items at 10, ten items pass and eleven are
    // refused.
    if (event.GetItemCount() > limit->max_num_of_items)
        return kCustomEventTooManyItems;
    if (event.GetTotalSize() > limit->max_total_items_size)
        return kCustomEventSizeLimitReached;
    // The rate comes last because checking it counts the event; one refused above uses none of the
    // hourly quota.
    return CheckEventRate(limit->max_event_per_hour, *counter, event.GetEventName()) ? kCustomEventOk : kCustomEventTooManyRequests;
}

// With limit 2 and a fresh counter, events at 1000 and 2000 ms of uptime raise count to 1 and 2.
// One at 3000 ms is dropped and queues the reached notice; another at 4000 ms is dropped silently.
// At 3600000 ms the resumed notice reports 2 dropped events, and a new window opens with count 1.
bool VorelAnalytics::CheckEventRate(uint32_t limit, EventRateCounter& counter, const core::string& name)
{
    const uint64_t now = static_cast<uint64_t>(GetUptimeSeconds() * 1000.0);
    const uint64_t elapsed = now - counter.windowStart;
    if (elapsed > kRateWindowMs - 1)
    {
        if (counter.dropped > 0)
        {
            EventLimitResumedEvent resumed;
            resumed.dropped_events = counter.dropped;
            resumed.name = name;
            MakeEventEntry(resumed, m_ServiceName.c_str(), m_ProtocolVersion, 0);
            counter.dropped = 0;
        }
        counter.windowStart = now;
        counter.count = 1;
        return true;
    }
    if (counter.count + 1 <= limit)
    {
        counter.count += 1;
        return true;
    }
    // Only the first drop of a window queues a notice. It goes directly to MakeEventEntry, so the
    // notice is not rate-checked itself.
    if (counter.dropped == 0)
    {
        EventLimitReachedEvent reached;
        reached.limit = limit;
        reached.time_remaining_in_msec = elapsed;
        reached.limit_reached_in_msec = kRateWindowMs - elapsed;
        reached.name = name;
        MakeEventEntry(reached, m_ServiceName.c_str(), m_ProtocolVersion, 0);
    }
    counter.dropped += 1;
    return false;
}

VorelAnalytics* GetVorelAnalytics()
{
    return s_Analytics;
}

AnalyticsIdentifierTexts GetAnalyticsIdentifierTexts()
{
    AnalyticsIdentifierTexts texts;
    if (const PlayerSettings* player = GetPlayerSettings())
        texts.projectId = player->GetCloudProjectId();
    const VorelConnectService* service = GetVorelConnectServicePtr();
    texts.sessionId = FormatString("%llu", static_cast<unsigned long long>(service != nullptr ? service->GetSessionId() : 0));
    if (VorelAnalytics* analytics = s_Analytics)
    {
        texts.userId = analytics->GetCommonHeader().userid;
        texts.deviceId = analytics->DeviceIdForHeader();
    }
    else
    {
        texts.deviceId = systeminfo::GetDeviceUniqueIdentifier();
    }
    return texts;
}

VorelAnalytics* CreateVorelAnalytics()
{
    if (s_Analytics != nullptr)
        return s_Analytics;
    s_Analytics = NewObjectWithLabel<VorelAnalytics>(kMemCloudService);
    if (s_Analytics != nullptr)
        s_Analytics->Register();
    return s_Analytics;
}

void DestroyVorelAnalytics()
{
    if (s_Analytics == nullptr)
        return;
    VorelAnalytics* analytics = s_Analytics;
    // Cleared first, so GetVorelAnalytics gives null during the teardown. Release then drops the
    // module's reference; a managed handler that retained the client can still keep the object
    // alive.
    s_Analytics = nullptr;
    analytics->Unregister();
    analytics->Release();
}
}
}
