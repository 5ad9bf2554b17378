#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Modules/CloudWebServices/CloudServiceHandler.h"
#include "Modules/CloudWebServices/CommonHeader.h"
#include "Modules/CloudWebServices/PersistentValues.h"
#include "Modules/CloudWebServices/RemoteConfig.h"
#include "Runtime/Containers/CoreString.h"

namespace VorelEngine
{
namespace CloudWebService
{
class ConfigNotifier;
}

namespace Analytics
{
using CloudWebService::CloudServiceEvent;
using CloudWebService::CloudServiceHandler;
using CloudWebService::EventEntry;

enum ConnectClientState : int32_t
{
    kConnectClientNone = 0,
    kConnectClientReady = 1,
    kConnectClientInitializing = 2,
    kConnectClientStarted = 3,
    kConnectClientPaused = 4,
    kConnectClientStopped = 5,
};

// Queue flags: bit 0 hands the entry to the handler even before the client has started.
enum { kQueueEventNow = 1 };

// The engine's client of the online analytics service: its state machine, the remote
// configuration request, the events waiting for the client to start, the common header and
// the values kept between runs. Lives on the main thread; only OnConfigData comes from the
// cloud job thread, and it hands what it learns to the main thread as a job.
class BaseVorelConnectClient : public CloudWebService::ICloudServiceHandlerListener
{
public:
    BaseVorelConnectClient(const char* serviceName, CloudWebService::BasePersistentValues& values);
    ~BaseVorelConnectClient() override;
    BaseVorelConnectClient(const BaseVorelConnectClient&) = delete;
    BaseVorelConnectClient& operator=(const BaseVorelConnectClient&) = delete;

    void OnConfigRequestDone(const core::string& fileName, const core::string& etag, bool changed, uint32_t status) override;
    void OnConfigData(const core::string& fileName, const core::string& text, bool result) override;

    // Stops the client and lets go of its handler; false in kConnectClientNone, without a handler or
    // while a state change runs.
    virtual bool Shutdown();
    // Hands the entry (its reference) to the handler once started or when asked to, else keeps
    // it until the start.
    virtual bool QueueEvent(EventEntry* entry, uint32_t queueFlags);
    virtual bool SendEvent(CloudServiceEvent& event, uint32_t queueFlags);
    bool SendEventNow(CloudServiceEvent& event) { return SendEvent(event, kQueueEventNow); }

    // App id from the cloud project id ("local." and the project GUID when there is none), then
    // the ready state.
    bool InitializeClient(const core::string& cloudProjectId, const core::string& projectGuid, int32_t folderMode);
    // False while another change runs or when the change is not allowed.
    bool ChangeState(int32_t requested);
    // Whether the change is allowed, and the state it leads to.
    bool ResolveStateChange(int32_t current, int32_t requested, int32_t& target) const;
    // Stamps and serializes the event and queues its entry.
    bool MakeEventEntry(CloudServiceEvent& event, const char* serviceName, int32_t protocolVersion, uint32_t queueFlags);

    // The app-running timer's per-frame check; does nothing unless enabled and started.
    void UpdateAppRunningTimer();

    void Retain() { m_ReferenceCount.fetch_add(1); }
    // The last release shuts the client down and destroys it.
    void Release();

    int32_t GetState() const { return m_State.load(); }
    const core::string& GetAppId() const { return m_AppId; }
    int32_t GetFolderMode() const { return m_FolderMode; }
    int32_t GetProtocolVersion() const { return m_ProtocolVersion; }
    const core::string& GetServiceName() const { return m_ServiceName; }
    CloudServiceHandler* GetHandler() const { return m_Handler; }
    CloudWebService::CommonHeader& GetCommonHeader() { return m_CommonHeader; }
    CloudWebService::ConfigNotifier* GetConfigNotifier() const { return m_ConfigNotifier; }
    const CloudWebService::ConnectConfig& GetConnectConfig() const { return m_ConnectSection.Get(); }
    size_t GetPendingCount();
    // The texts of the events waiting for the start, oldest first.
    std::vector<core::string> CopyPendingTexts();
    uint32_t GetCurrentAppRunningInterval() const { return m_CurrentInterval; }
    bool IsRemoteEnabled() const { return m_RemoteEnabled; }
    void SetAppRunningTimerEnabled(bool enabled) { m_AppRunningTimerEnabled = enabled; }

protected:
    virtual bool CreateHandler();
    virtual bool AnyServiceEnabled() { return true; }
    virtual void OnEnterReady();
    virtual void OnEnterInitializing(int32_t previous);
    virtual void OnEnterStarted();
    virtual void PauseWork();
    virtual void OnEnterPaused();
    virtual void OnEnterStopped();
    virtual void SendAppRunning() {}
    // The built-in device events of a start; the base sends none.
    virtual void UpdateDeviceInfo(bool installedBefore) { (void)installedBefore; }
    // appStart and, on the first run, appInstall; the base sends none.
    virtual void SendInstallEvents() {}
    virtual void SendAppStop() {}

    void SaveValues();
    // Takes the connect section's switches, protocol version and app-running intervals.
    void OnConfigApplied();
    void SetStateAtomic(int32_t state) { m_State.store(state); }

    std::atomic<int32_t> m_State { kConnectClientNone };
    int32_t m_FormSelector = 0;
    int32_t m_ProtocolVersion = 1;
    core::string m_ServiceName;
    core::string m_AppId;
    core::string m_CloudProjectId;
    core::string m_ProjectGuid;
    int32_t m_ResponseStatus = -1;
    bool m_ConfigFromServer = false;
    bool m_ValuesRestored = false;
    uint32_t m_LastTick = 0;           // uptime seconds; 0: the timer has not started
    uint32_t m_IntervalIndex = 0;
    uint32_t m_CurrentInterval = 3600;
    bool m_AppRunningTimerEnabled = false;
    bool m_SessionChanged = false;
    bool m_ConfigReceived = false;
    bool m_ValuesInFile = false;
    bool m_ConfigApplied = false;
    bool m_FirstConfigSeen = false;
    bool m_RemoteEnabled = true;
    bool m_Busy = false;
    core::string m_ConfigUrlOverride;
    core::string m_EventsUrlOverride;
    core::string m_SecondEventsUrlOverride;
    core::string m_ConfigRequestBody;
    CloudWebService::DispatchConfig m_DispatchConfig;
    CloudServiceHandler* m_Handler = nullptr;  // one reference while ready
    std::atomic<int32_t> m_ReferenceCount { 1 };
    std::mutex m_PendingMutex;
    int32_t m_FolderMode = 0;
    CloudWebService::CommonHeader m_CommonHeader;
    CloudWebService::ConfigNotifier* m_ConfigNotifier;  // one reference
    CloudWebService::ConfigSection<CloudWebService::ConnectConfig> m_ConnectSection;
    CloudWebService::BasePersistentValues& m_Values;  // the derived client's
    std::vector<EventEntry*> m_Pending;  // one reference each, oldest first

private:
    void RunEntryOperation(int32_t state, int32_t previous);
    void BuildConfigRequestBody();
    static void ConfigDataOnMainThread(void* userData);
};

// Milliseconds of the wall clock, read once and then advanced by the uptime clock, so the
// stamps never step back.
uint64_t GetTimestampMs();
// The wall clock of the first GetTimestampMs (null: the system's); forgets the reading taken.
typedef uint64_t (*TimestampWallClock)();
void SetTimestampWallClock(TimestampWallClock clock);
}
}
