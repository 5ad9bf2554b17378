#pragma once

#include <cstdint>
#include <set>

#include "Modules/VorelAnalytics/AdsIdRequest.h"
#include "Modules/VorelAnalytics/BaseVorelConnectClient.h"
#include "Runtime/Paths/FileUtilities.h"

namespace VorelEngine
{
namespace Analytics
{
// The analytics service's connect client: follows the analytics session, reads the project's
// connect settings, asks for the advertising identifier and keeps the set of enabled services
// that decides whether its built-in events go out.
class VorelConnectClient : public BaseVorelConnectClient, public IAdsIdListener
{
public:
    VorelConnectClient();
    ~VorelConnectClient() override;

    // The session service's notice: pauses, stops or (re)starts the client.
    void OnSessionStateChanged(int32_t sessionState, uint64_t sessionId);
    // From the connect settings (test endpoints in test mode); false without settings or,
    // outside test mode, in a session nobody watches.
    bool InitializeFromSettings();

    // Drops the event unless a service is enabled and the remote configuration allows it.
    bool SendEvent(CloudServiceEvent& event, uint32_t queueFlags) override;
    void OnAdsIdReceived(const core::string& identifier, bool trackingEnabled, const core::string& error) override;
    void RequestAdsId();

    // Joins the session notices, the "prefs" remote settings and the player loop's
    // "EarlyUpdate/VorelConnectClientUpdate"; Unregister undoes them.
    virtual void Register();
    virtual void Unregister();

    // Adds or removes a service name; the count of names is the any-service answer.
    void SetServiceEnabled(const char* name, bool enabled);
    bool IsServiceEnabled(const char* name) const;
    bool GetLimitUserTracking() const;
    bool GetDeviceStatsEnabled() const;
    void SetDeviceStatsEnabled(bool enabled);

    CloudWebService::PersistentValues& GetPersistentValues() { return m_PersistentValues; }
    // "unknown" while user tracking is limited, else the vendor identifier.
    core::string DeviceIdForHeader() const;
    CloudWebService::RemoteConfigSettings& GetRemotePrefs() { return m_Prefs; }

protected:
    bool AnyServiceEnabled() override { return m_ServiceCount != 0; }
    void OnEnterReady() override;
    void SendAppRunning() override;
    void SendInstallEvents() override;
    void SendAppStop() override;
    void UpdateDeviceInfo(bool installedBefore) override;
    void RefreshDeviceStatsService();

    CloudWebService::PersistentValues m_PersistentValues;
    CloudWebService::RemoteConfigSettings m_Prefs;
    bool m_Registered = false;
    bool m_LimitUserTracking = false;
    bool m_DeviceStats = true;
    int32_t m_ServiceCount = 0;
    std::set<core::string, PathLess> m_EnabledServices;

private:
    static void SessionStateChanged(void* self, int32_t state, uint64_t sessionId, uint64_t elapsed);
    static void PrefsUpdated(CloudWebService::RemoteConfigSettings& settings);

    // The identity of the last deviceInfo check.
    core::string m_LastOsText;
    core::string m_LastAppVersion;
    core::string m_LastEngineVersion;
    bool m_LastDebugBuild = false;
};
}
}
