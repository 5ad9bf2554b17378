/*
 * Connects the analytics client to the session, the settings and the player loop. Register hooks
 * up the session notices, which drive the client: the first start reads the settings and
 * initializes, later ones pause, resume or stop it. Built-in events are filled here and go through
 * SendEvent, which drops them unless some service is enabled and the remote configuration allows
 * it. Persistent values remember the installation, the versions and a hash of the device identity,
 * so those events are not repeated on every run.
 */
#include "Modules/VorelAnalytics/VorelConnectClient.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <ctime>

#include "Modules/VorelAnalytics/AnalyticsEvents.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GUID.h"

namespace VorelEngine
{
namespace Analytics
{
using namespace CloudWebService;

namespace
{
// "EarlyUpdate/VorelConnectClientUpdate" in the default loop.
const uint32_t kPlayerLoopStepVorelConnectClientUpdate = 8;
// Changing the seed changes every hash, so no stored one would match and each device would send
// its information again.
const uint32_t kDeviceInfoHashSeed = 0x8f37154b;
const char kDeviceStatsService[] = "deviceStats";

// The one client that the player loop updates: the last to register, or null.
VorelConnectClient* s_UpdatedClient = nullptr;

void VorelConnectClientUpdate()
{
    if (s_UpdatedClient != nullptr)
        s_UpdatedClient->UpdateAppRunningTimer();
}

bool IsDebugBuild()
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr && settings->isDebugBuild;
}

// The XR description; without an XR display device it carries its timestamp only.
class XRDeviceInfoEvent : public CloudServiceEvent
{
public:
    XRDeviceInfoEvent() : CloudServiceEvent("xrDeviceInfo", kEventSaveBlockNow) {}
};
}

VorelConnectClient::VorelConnectClient()
    : BaseVorelConnectClient("analytics", m_PersistentValues)
    , m_Prefs(core::string("prefs"), PrefsUpdated, false)
{
    // The device statistics switch starts on, so the service is already added here if the settings
    // and the configuration allow it.
    RefreshDeviceStatsService();
}

VorelConnectClient::~VorelConnectClient()
{
    // Removes the callbacks that hold this object's address before the object is gone.
    Unregister();
}

// The set keeps each name once and the count is copied from its size, so enabling a name twice
// still needs only one disable.
void VorelConnectClient::SetServiceEnabled(const char* name, bool enabled)
{
    const core::string key(name);
    const bool present = m_EnabledServices.count(key) != 0;
    if (enabled == present)
        return;
    if (enabled)
        m_EnabledServices.insert(key);
    else
        m_EnabledServices.erase(key);
    m_ServiceCount = static_cast<int32_t>(m_EnabledServices.size());
}

bool VorelConnectClient::IsServiceEnabled(const char* name) const
{
    return m_EnabledServices.count(core::string(name)) != 0;
}

bool VorelConnectClient::GetDeviceStatsEnabled() const
{
    VorelConnectSettings* settings = GetVorelConnectSettings();
    // All switches must agree: the client's own, the remote configuration's and the project's.
    // Missing settings count as off.
    return m_DeviceStats && GetConnectConfig().enabled && settings != nullptr && settings->GetEnabled();
}

void VorelConnectClient::SetDeviceStatsEnabled(bool enabled)
{
    if (enabled == m_DeviceStats)
        return;
    m_DeviceStats = enabled;
    RefreshDeviceStatsService();
}

void VorelConnectClient::RefreshDeviceStatsService()
{
    // The service entry is a stored result, so this has to run again whenever one of the inputs
    // may have changed.
    SetServiceEnabled(kDeviceStatsService, GetDeviceStatsEnabled());
}

bool VorelConnectClient::GetLimitUserTracking() const
{
    // Either side can impose the limit; the remote configuration cannot lift one set locally.
    return m_LimitUserTracking || GetConnectConfig().limit_user_tracking;
}

core::string VorelConnectClient::DeviceIdForHeader() const
{
    return GetLimitUserTracking() ? core::string("unknown") : systeminfo::GetDeviceUniqueIdentifier();
}

void VorelConnectClient::OnEnterReady()
{
    // The configuration may differ from the one seen at construction, so the service is worked out
    // again. The header is filled before the base class takes over, so that its work finds the
    // current values.
    RefreshDeviceStatsService();
    m_CommonHeader.deviceid = DeviceIdForHeader();
    BuildSettings* build = GetBuildSettings();
    m_CommonHeader.build_guid = build != nullptr ? GUIDToString(build->buildGUID) : core::string();
    m_CommonHeader.debug_device = IsDebugBuild();
    // Without the service the user id keeps its earlier value.
    if (VorelConnectService* service = GetVorelConnectServicePtr())
        m_CommonHeader.userid = service->GetCloudUserId();
    BaseVorelConnectClient::OnEnterReady();
}

bool VorelConnectClient::SendEvent(CloudServiceEvent& event, uint32_t queueFlags)
{
    // A false result means that no entry was made: the event is lost, not kept for later.
    if (!AnyServiceEnabled() || !GetConnectConfig().enabled)
        return false;
    return MakeEventEntry(event, m_ServiceName.c_str(), m_ProtocolVersion, queueFlags);
}

void VorelConnectClient::SessionStateChanged(void* self, int32_t state, uint64_t sessionId, uint64_t elapsed)
{
    (void)elapsed;
    // The pointer is the one handed over in Register; the elapsed time is not used.
    static_cast<VorelConnectClient*>(self)->OnSessionStateChanged(state, sessionId);
}

void VorelConnectClient::OnSessionStateChanged(int32_t sessionState, uint64_t sessionId)
{
    // Compared before the new id is stored, or a change could never be seen. The member flag only
    // gathers changes here and is not cleared.
    const bool sessionChanged = sessionId != m_CommonHeader.sessionid;
    m_SessionChanged = m_SessionChanged || sessionChanged;
    m_CommonHeader.sessionid = sessionId;
    if (sessionState == kAnalyticsSessionPaused)
    {
        ChangeState(kConnectClientPaused);
        return;
    }
    if (sessionState == kAnalyticsSessionStopped)
    {
        Shutdown();
        return;
    }
    const int32_t state = GetState();
    // Settings are read only from the idle or stopped state. If that fails the client stays where
    // it is, though the header already has the new session id.
    if ((state == kConnectClientNone || state == kConnectClientStopped) && !InitializeFromSettings())
        return;
    // A new session, or a new id, also asks for the advertising identifier. Resuming under the
    // same id only restarts the client.
    if (sessionState == kAnalyticsSessionStarted || sessionChanged)
    {
        if (ChangeState(kConnectClientStarted))
            RequestAdsId();
    }
    else
    {
        ChangeState(kConnectClientStarted);
    }
}

bool VorelConnectClient::InitializeFromSettings()
{
    VorelConnectSettings* settings = GetVorelConnectSettings();
    if (settings == nullptr)
        return false;
    int32_t folderMode = 0;
    if (settings->m_TestMode)
    {
        // An empty test address leaves the override as it was; a given event address serves both
        // event overrides.
        if (!settings->m_TestConfigUrl.empty())
            m_ConfigUrlOverride = settings->m_TestConfigUrl;
        if (!settings->m_TestEventUrl.empty())
        {
            m_EventsUrlOverride = settings->m_TestEventUrl;
            m_SecondEventsUrlOverride = settings->m_TestEventUrl;
        }
        // Values outside 0 to 2 are ignored: 3 leaves the folder mode at 0.
        if (settings->m_TestInitMode >= 0 && settings->m_TestInitMode <= 2)
            folderMode = settings->m_TestInitMode;
    }
    else if (!IsInteractiveSession())
    {
        return false;
    }
    PlayerSettings* player = GetPlayerSettings();
    // Missing player settings do not stop the start: the client then gets an empty project id and
    // a zero product GUID.
    const core::string cloudProjectId = player != nullptr ? player->GetCloudProjectId() : core::string();
    const core::string productGuid = GUIDToString(player != nullptr ? player->productGUID : GUID {});
    InitializeClient(cloudProjectId, productGuid, folderMode);
    return true;
}

void VorelConnectClient::RequestAdsId()
{
    VorelConnectSettings* settings = GetVorelConnectSettings();
    // The tracking limit is checked before the request is made, so a limited client does not ask
    // at all. The answer arrives in OnAdsIdReceived.
    if (settings == nullptr || !settings->adsServiceSettings.m_Enabled || !IsInteractiveSession() || GetLimitUserTracking())
        return;
    GetAdsIdRequest().Request(this);
}

void VorelConnectClient::OnAdsIdReceived(const core::string& identifier, bool trackingEnabled, const core::string& error)
{
    if (!error.empty() || identifier.empty())
        return;
    DeviceInfoEvent event;
    // Selects the advertising form of the event, which carries the identifier and the tracking
    // flag.
    event.advertisingForm = true;
    event.adsid = identifier;
    event.ads_tracking = trackingEnabled;
    SendEvent(event, 0);
}

void VorelConnectClient::SendAppRunning()
{
    AppRunningEvent event;
    const time_t now = time(nullptr);
    VorelConnectService* service = GetVorelConnectServicePtr();
    // Whole seconds, rounded down: 1999 ms gives 1. Without the service the duration is 0.
    event.duration = service != nullptr ? static_cast<uint32_t>(service->GetSessionElapsedMs() / 1000) : 0;
    event.local_time_offset = LocalTimeOffsetMs(now);
    SendEvent(event, 0);
}

void VorelConnectClient::SendInstallEvents()
{
    AppStartEvent start;
    SendEventNow(start);
    // The start event goes out on every call, the install event only until the stored flag is set.
    if (m_PersistentValues.app_installed)
        return;
    AppInstallEvent install;
    install.vorel_ver = EngineVersionString();
    install.app_ver = BundleVersion();
    SendEvent(install, kQueueEventNow);
    m_PersistentValues.app_installed = true;
}

void VorelConnectClient::SendAppStop()
{
    AppStopEvent stop;
    SendEvent(stop, kQueueEventNow);
}

void VorelConnectClient::UpdateDeviceInfo(bool installedBefore)
{
    DeviceInfoEvent info;
    info.os_ver = GetOperatingSystemString();
    info.app_ver = BundleVersion();
    const core::string engineVersion(EngineVersionString());
    info.debug_build = IsDebugBuild();
    info.ar_plugin_loaded = IsARKitAvailable();
    // The hash covers the OS, app and engine versions, the debug flag and the VR names. Adding a
    // part or changing the order alters it for every device, which makes the information go out
    // once more.
    const core::string identity = FormatString("%s%s%s%d%s%s", info.os_ver.c_str(), info.app_ver.c_str(), engineVersion.c_str(),
        info.debug_build ? 1 : 0, info.vr_device_name.c_str(), info.vr_device_model.c_str());
    info.device_info_hash = XXH32(identity.data(), identity.size(), kDeviceInfoHashSeed);

    // Compared with the last check before those values are overwritten just below.
    const bool changed = !(info.os_ver == m_LastOsText) || !(info.app_ver == m_LastAppVersion) || !(engineVersion == m_LastEngineVersion)
        || info.debug_build != m_LastDebugBuild;
    m_LastOsText = info.os_ver;
    m_LastAppVersion = info.app_ver;
    m_LastEngineVersion = engineVersion;
    m_LastDebugBuild = info.debug_build;
    // Two guards: nothing changed since the last check by this client, or the stored hash shows
    // that this identity was already handled, perhaps in an earlier run. The remaining facts are
    // gathered only after both.
    if (!changed || info.device_info_hash == m_PersistentValues.app_info_hash)
        return;

    if (BuildSettings* build = GetBuildSettings())
    {
        for (const core::string& device : build->enabledVRDevices)
            info.vr_devices.push_back(device);
        for (const core::string& tag : build->buildTags)
            info.build_tags.push_back(tag);
        info.app_build_ver = build->m_Version;
    }
    FillDeviceFacts(info);
    m_PersistentValues.app_info_hash = info.device_info_hash;

    bool updateFound = false;
    // Only an earlier installation can be updated. Each version is filled in only if it differs:
    // going from app 1.0 to 1.1 on the same engine sets app_ver alone. A new OS version by itself
    // sends device information but no update.
    if (installedBefore)
    {
        AppUpdateEvent update;
        if (!(engineVersion == m_PersistentValues.engine_ver))
            update.vorel_ver = engineVersion;
        if (!(info.app_ver == m_PersistentValues.app_ver))
            update.app_ver = info.app_ver;
        updateFound = !update.vorel_ver.empty() || !update.app_ver.empty();
        if (updateFound)
            SendEvent(update, kQueueEventNow);
    }
    SendEvent(info, kQueueEventNow);
    // Stored after the comparison above, which needs the old versions. A first installation stores
    // them as the base for later updates.
    if (updateFound || !installedBefore)
    {
        m_PersistentValues.engine_ver = engineVersion;
        m_PersistentValues.app_ver = info.app_ver;
    }
    if (!info.vr_devices.empty())
    {
        XRDeviceInfoEvent xr;
        SendEvent(xr, kQueueEventNow);
    }
}

void VorelConnectClient::Register()
{
    // A second call does nothing, so the callback is not added twice.
    if (m_Registered)
        return;
    m_Registered = true;
    GetAnalyticsSessionStateCallbacks().Register(nullptr, SessionStateChanged, this);
    m_Prefs.Connect(m_ConfigNotifier);
    s_UpdatedClient = this;
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepVorelConnectClientUpdate] = VorelConnectClientUpdate;
}

void VorelConnectClient::Unregister()
{
    if (!m_Registered)
        return;
    m_Registered = false;
    // The same function and object pair as in Register, so other clients' callbacks stay.
    GetAnalyticsSessionStateCallbacks().Unregister(SessionStateChanged, this);
    m_Prefs.Disconnect();
    // Only the client that holds the loop step clears it; one that was replaced by a later client
    // leaves the step alone.
    if (s_UpdatedClient == this)
    {
        s_UpdatedClient = nullptr;
        GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepVorelConnectClientUpdate] = nullptr;
    }
}

void VorelConnectClient::PrefsUpdated(RemoteConfigSettings& settings)
{
    // Without the Mono manager there is no scripting side to tell, so the notice is dropped.
    if (GetMonoManager() != nullptr)
        InvokeRemoteSettingsUpdated(settings.CameFromServer());
}
}
}
