#include "Modules/VorelAnalytics/BaseVorelConnectClient.h"

#include <sys/time.h>

#include "Modules/CloudWebServices/CloudWebServicesManager.h"
#include "Modules/CloudWebServices/ConfigNotifier.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Strings/StringUtility.h"

namespace VorelEngine
{
namespace Analytics
{
using namespace CloudWebService;

namespace
{
const char kConfigFileName[] = "config";
const char kConnectKey[] = "connect";
const uint32_t kDefaultAppRunningInterval = 3600;

uint64_t SystemWallClockMs()
{
    struct timeval now = {};
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_usec) / 1000;
}

struct TimestampBase
{
    std::mutex mutex;
    TimestampWallClock clock = nullptr;
    bool taken = false;
    double uptime = 0.0;
    uint64_t wallClockMs = 0;
};

TimestampBase& GetTimestampBase()
{
    static TimestampBase base;
    return base;
}

uint32_t IntervalAt(const std::vector<uint32_t>& list, uint32_t index)
{
    return index < list.size() ? list[index] : kDefaultAppRunningInterval;
}
}

uint64_t GetTimestampMs()
{
    TimestampBase& base = GetTimestampBase();
    std::lock_guard<std::mutex> lock(base.mutex);
    const double uptime = GetUptimeSeconds();
    if (!base.taken)
    {
        base.taken = true;
        base.uptime = uptime;
        base.wallClockMs = base.clock != nullptr ? base.clock() : SystemWallClockMs();
    }
    return base.wallClockMs + static_cast<uint64_t>((uptime - base.uptime) * 1000.0);
}

void SetTimestampWallClock(TimestampWallClock clock)
{
    TimestampBase& base = GetTimestampBase();
    std::lock_guard<std::mutex> lock(base.mutex);
    base.clock = clock;
    base.taken = false;
}

BaseVorelConnectClient::BaseVorelConnectClient(const char* serviceName, BasePersistentValues& values)
    : m_ServiceName(serviceName)
    , m_ConfigNotifier(ConfigNotifier::Create())
    , m_ConnectSection(ReadConnectConfig)
    , m_Values(values)
{
}

BaseVorelConnectClient::~BaseVorelConnectClient()
{
    m_ConnectSection.Disconnect();
    for (EventEntry* entry : m_Pending)
        EntryRelease(entry);
    m_Pending.clear();
    if (m_Handler != nullptr)
    {
        m_Handler->SetListener(nullptr);
        m_Handler->Release();
        m_Handler = nullptr;
    }
    if (m_ConfigNotifier != nullptr)
        m_ConfigNotifier->Release();
}

void BaseVorelConnectClient::Release()
{
    if (m_ReferenceCount.fetch_sub(1) != 1)
        return;
    Shutdown();
    DeleteObjectWithLabel(this, kMemCloudService);
}

bool BaseVorelConnectClient::InitializeClient(const core::string& cloudProjectId, const core::string& projectGuid, int32_t folderMode)
{
    m_AppId = cloudProjectId.empty() ? FormatString("local.%s", projectGuid.c_str()) : cloudProjectId;
    m_CloudProjectId = cloudProjectId;
    m_ProjectGuid = projectGuid;
    m_FolderMode = folderMode;
    return ChangeState(kConnectClientReady);
}

bool BaseVorelConnectClient::ResolveStateChange(int32_t current, int32_t requested, int32_t& target) const
{
    target = requested;
    if (current == requested)
        return false;
    if (current == kConnectClientNone || current == kConnectClientStopped)
        return requested == kConnectClientReady;
    if (current == kConnectClientReady && requested == kConnectClientPaused)
        return false;
    if (requested == kConnectClientStarted)
    {
        if (current == kConnectClientReady)
            target = kConnectClientInitializing;
        else if (current == kConnectClientInitializing)
            target = m_RemoteEnabled ? kConnectClientStarted : kConnectClientPaused;
        else if (current == kConnectClientPaused)
            target = m_ConfigApplied && !m_SessionChanged ? kConnectClientStarted : kConnectClientInitializing;
    }
    return true;
}

bool BaseVorelConnectClient::ChangeState(int32_t requested)
{
    if (m_Busy)
        return false;
    const int32_t current = m_State.load();
    int32_t target = requested;
    if (!ResolveStateChange(current, requested, target))
        return false;
    m_Busy = true;
    RunEntryOperation(target, current);
    m_Busy = false;
    return true;
}

void BaseVorelConnectClient::RunEntryOperation(int32_t state, int32_t previous)
{
    switch (state)
    {
        case kConnectClientReady: OnEnterReady(); break;
        case kConnectClientInitializing: OnEnterInitializing(previous); break;
        case kConnectClientStarted: OnEnterStarted(); break;
        case kConnectClientPaused: OnEnterPaused(); break;
        case kConnectClientStopped: OnEnterStopped(); break;
        default: SetStateAtomic(state); break;
    }
}

bool BaseVorelConnectClient::CreateHandler()
{
    CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr();
    if (manager == nullptr)
        return false;
    m_Handler = manager->GetCloudServiceHandler(kCloudServiceAnalytics);
    if (m_Handler == nullptr)
        return false;
    m_Handler->Retain();
    return true;
}

void BaseVorelConnectClient::OnEnterReady()
{
    SetStateAtomic(kConnectClientReady);
    m_ConfigApplied = false;
    m_CommonHeader.appid = m_AppId;
    m_CommonHeader.sdk_ver = GetAnalyticsSdkVersion();
    m_CommonHeader.platform = "iPhonePlayer";
    m_CommonHeader.platformid = 8;
    m_CommonHeader.localprojectid = m_ProjectGuid;
    m_CommonHeader.service_disabled = !AnyServiceEnabled();
    if (m_Handler == nullptr && !CreateHandler())
        return;
    m_ConnectSection.Connect(m_ConfigNotifier, core::string(kConnectKey));
    m_Handler->Start(m_AppId, static_cast<uint32_t>(m_FolderMode));
    m_ValuesInFile = !m_Handler->GetServiceFolder().empty();
    m_Handler->SetListener(this);
}

void BaseVorelConnectClient::OnEnterInitializing(int32_t previous)
{
    SetStateAtomic(kConnectClientInitializing);
    if (previous == kConnectClientPaused && !m_ConfigApplied)
        return;
    m_ConfigApplied = false;
    m_FirstConfigSeen = false;
    m_ConfigFromServer = false;
    m_ConfigReceived = false;
    m_ResponseStatus = -1;
    m_ConfigNotifier->ResetHash();
    if (m_Handler != nullptr)
        m_Handler->ReadFileAsync(core::string(kConfigFileName));
}

void BaseVorelConnectClient::OnConfigData(const core::string& fileName, const core::string& text, bool result)
{
    (void)fileName;
    if (m_State.load() == kConnectClientStopped)
        return;
    // The sections parse here and reach the main thread as copies; the client's own flags are
    // only touched by the job below, on the main thread, after those copies are in place.
    m_ConfigNotifier->Apply(text, m_ConfigFromServer, result, m_ResponseStatus);
    Retain();
    GetBackgroundJobQueue()->ScheduleMainThreadJob(ConfigDataOnMainThread, this);
}

void BaseVorelConnectClient::ConfigDataOnMainThread(void* userData)
{
    BaseVorelConnectClient* client = static_cast<BaseVorelConnectClient*>(userData);
    if (client->m_State.load() != kConnectClientStopped && client->m_Handler != nullptr)
    {
        if (!client->m_ValuesRestored)
        {
            client->m_ValuesRestored = true;
            RestoreValues(client->m_Values, *client->m_Handler, client->m_ValuesInFile);
        }
        if (!client->m_FirstConfigSeen)
        {
            client->m_FirstConfigSeen = true;
            client->BuildConfigRequestBody();
        }
        else
        {
            client->m_ConfigReceived = true;
            if (client->m_State.load() == kConnectClientInitializing)
                client->OnConfigApplied();
        }
    }
    client->Release();
}

void BaseVorelConnectClient::BuildConfigRequestBody()
{
    m_ConfigNotifier->GetBeforeFetchCallbacks().Invoke();
    m_ConfigRequestBody = CommonHeaderToWrappedJson(m_CommonHeader, m_DispatchConfig.commonKey);
    m_ConfigRequestBody += "\n";
    const core::string& url = !m_ConfigUrlOverride.empty() ? m_ConfigUrlOverride : GetConnectConfig().config_end_point;
    CloudServiceHandler::HeaderList headers;
    headers.push_back({ core::string("Accept"), core::string("*/*") });
    headers.push_back({ core::string("Content-Type"), core::string("application/json") });
    m_ConfigFromServer = false;
    m_ResponseStatus = -1;
    // The download queue belongs to the main thread, which serves it from the handler's update.
    m_Handler->DownloadFile(core::string(kConfigFileName), url, headers, m_ConfigRequestBody);
}

void BaseVorelConnectClient::OnConfigRequestDone(const core::string& fileName, const core::string& etag, bool changed, uint32_t status)
{
    (void)fileName;
    (void)changed;
    if (m_State.load() == kConnectClientStopped || m_Handler == nullptr)
        return;
    if (!etag.empty())
        m_Values.config_etag = etag;
    m_ConfigFromServer = status != 0;
    m_ResponseStatus = static_cast<int32_t>(status);
    m_Handler->ReadFileAsync(core::string(kConfigFileName));
}

void BaseVorelConnectClient::OnConfigApplied()
{
    const ConnectConfig& config = GetConnectConfig();
    m_RemoteEnabled = config.enabled;
    if (!m_RemoteEnabled)
    {
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        for (EventEntry* entry : m_Pending)
            EntryRelease(entry);
        m_Pending.clear();
    }
    if (config.protocol_version >= 0)
        m_ProtocolVersion = config.protocol_version;
    m_IntervalIndex = 0;
    m_CurrentInterval = IntervalAt(config.app_running_timeout_in_sec, 0);
    m_ConfigApplied = true;
    if (m_State.load() == kConnectClientInitializing)
        ChangeState(kConnectClientStarted);
}

void BaseVorelConnectClient::OnEnterStarted()
{
    SetStateAtomic(kConnectClientStarted);
    if (m_Handler == nullptr)
        return;
    const ConnectConfig& config = GetConnectConfig();
    if (m_SessionChanged)
        m_Handler->ResetRetryDelay();
    const GroupingConfig& grouping = config.session.grouping;
    m_Handler->StartSession(CommonHeaderToJson(m_CommonHeader), static_cast<int32_t>(grouping.max_num_in_queue), static_cast<int32_t>(grouping.max_timeout_in_sec));

    m_DispatchConfig = MakeDispatchConfig(config);
    m_DispatchConfig.defaultForm = m_FormSelector != 0 ? 2 : 1;
    if (!m_EventsUrlOverride.empty())
        m_DispatchConfig.form1Url = m_EventsUrlOverride;
    if (!m_SecondEventsUrlOverride.empty())
        m_DispatchConfig.form2Url = m_SecondEventsUrlOverride;
    CloudServiceHandler::HeaderList headers;
    if (m_CommonHeader.debug_device)
        headers.push_back({ core::string("debug_device"), core::string("true") });
    m_Handler->Configure(m_DispatchConfig, headers);

    const bool installedBefore = m_Values.app_installed;
    if (m_SessionChanged)
        SendInstallEvents();
    UpdateDeviceInfo(installedBefore);
    SaveValues();
    {
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        for (EventEntry* entry : m_Pending)
        {
            m_Handler->QueueEntry(entry);
            EntryRelease(entry);
        }
        m_Pending.clear();
    }
    m_SessionChanged = false;
}

void BaseVorelConnectClient::PauseWork()
{
    SendAppRunning();
    SaveValues();
}

void BaseVorelConnectClient::OnEnterPaused()
{
    PauseWork();
    SetStateAtomic(kConnectClientPaused);
    if (m_Handler == nullptr)
        return;
    m_Handler->FlushNow();
    m_Handler->EndSession(true);
}

void BaseVorelConnectClient::OnEnterStopped()
{
    if (m_State.load() == kConnectClientStarted)
        PauseWork();
    SendAppStop();
    if (m_Handler != nullptr)
        m_Handler->FlushNow();
    SetStateAtomic(kConnectClientStopped);
    if (m_Handler == nullptr)
        return;
    m_Handler->StopSession();
    m_Handler->PauseDispatch();
}

bool BaseVorelConnectClient::Shutdown()
{
    if (m_State.load() == kConnectClientNone || m_Handler == nullptr || m_Busy)
        return false;
    ChangeState(kConnectClientStopped);
    m_ConnectSection.Disconnect();
    m_Handler->SetListener(nullptr);
    m_Handler->Release();
    m_Handler = nullptr;
    return true;
}

void BaseVorelConnectClient::SaveValues()
{
    if (m_Handler != nullptr)
        CloudWebService::SaveValues(m_Values, *m_Handler, m_ValuesInFile);
}

bool BaseVorelConnectClient::QueueEvent(EventEntry* entry, uint32_t queueFlags)
{
    if (m_Handler != nullptr && ((queueFlags & kQueueEventNow) != 0 || m_State.load() == kConnectClientStarted))
    {
        const bool queued = m_Handler->QueueEntry(entry);
        EntryRelease(entry);
        return queued;
    }
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    m_Pending.push_back(entry);
    return true;
}

size_t BaseVorelConnectClient::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    return m_Pending.size();
}

std::vector<core::string> BaseVorelConnectClient::CopyPendingTexts()
{
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    std::vector<core::string> texts;
    for (EventEntry* entry : m_Pending)
        texts.push_back(entry->text);
    return texts;
}

bool BaseVorelConnectClient::MakeEventEntry(CloudServiceEvent& event, const char* serviceName, int32_t protocolVersion, uint32_t queueFlags)
{
    event.SetTimestamp(GetTimestampMs());
    core::string text;
    ToJson(event, text, static_cast<uint32_t>(protocolVersion), serviceName);
    uint32_t kind = kEventEntryDefaultForm;
    if (m_FormSelector != protocolVersion)
        kind = protocolVersion != 0 ? kEventEntryCommonHeader : kEventEntryHeaderAndEvents;
    EventEntry* entry = CreateEventEntry(text, event.GetFlags(), kind);
    if (entry == nullptr)
        return false;
    return QueueEvent(entry, queueFlags);
}

bool BaseVorelConnectClient::SendEvent(CloudServiceEvent& event, uint32_t queueFlags)
{
    return MakeEventEntry(event, m_ServiceName.c_str(), m_ProtocolVersion, queueFlags);
}

void BaseVorelConnectClient::UpdateAppRunningTimer()
{
    if (!m_AppRunningTimerEnabled || m_State.load() != kConnectClientStarted)
        return;
    const uint32_t now = static_cast<uint32_t>(GetUptimeSeconds());
    if (m_LastTick == 0)
    {
        m_LastTick = now;
        return;
    }
    if (now - m_LastTick < m_CurrentInterval)
        return;
    const std::vector<uint32_t>& list = GetConnectConfig().app_running_timeout_in_sec;
    if (m_IntervalIndex + 1 < list.size())
    {
        m_IntervalIndex += 1;
        m_CurrentInterval = IntervalAt(list, m_IntervalIndex);
    }
    m_LastTick = now;
    SendAppRunning();
}
}
}
