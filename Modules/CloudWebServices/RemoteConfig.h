#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Modules/CloudWebServices/DataBlock.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Paths/FileUtilities.h"

class JsonTransferRead;

namespace VorelEngine
{
namespace CloudWebService
{
class ConfigNotifier;

// Where the player sends until a configuration names the service: a closed port on this
// machine, so nothing leaves it.
extern const char* const kDefaultConfigEndPoint;
extern const char* const kDefaultEventsEndPoint;
extern const char* const kDefaultEventsNewEndPoint;

struct LimitEventConfig
{
    bool enabled = true;
    uint32_t limits = 100;
    uint32_t max_event_per_hour = 100;
    uint32_t max_num_of_items = 10;
    uint32_t max_total_items_size = 500;
};

typedef std::map<core::string, LimitEventConfig, PathLess> NamedLimitEventConfig;

struct GroupingConfig
{
    uint32_t max_num_in_queue = 300;
    uint32_t max_num_in_group = 30;
    uint32_t min_wait_num_in_group = 1;
    uint32_t max_timeout_in_sec = 300;
    uint32_t archived_session_expiry_time_in_sec = 2592000;
    uint32_t max_continuous_request = 20;
    uint32_t max_continuous_request_timeout_in_sec = 60;
};

struct SessionConfig
{
    int32_t resume_timeout_in_sec = 1800;  // replaced only by a non-zero value
    std::vector<uint32_t> dispatch_retry_in_sec { 1, 2, 30, 60, 120, 300 };
    GroupingConfig grouping;
};

// The "connect" section.
struct ConnectConfig
{
    bool enabled = true;
    bool limit_user_tracking = false;
    core::string config_end_point = kDefaultConfigEndPoint;
    core::string events_end_point = kDefaultEventsEndPoint;
    core::string events_new_end_point = kDefaultEventsNewEndPoint;
    int32_t protocol_version = -1;
    std::vector<uint32_t> app_running_timeout_in_sec { 60, 120, 120, 300, 600, 900 };
    SessionConfig session;
    NamedLimitEventConfig event_limits;  // "events": {"limits": ...}; kept, not consulted
};

// The "analytics" section.
struct AnalyticsConfig
{
    bool enabled = true;
    LimitEventConfig custom_event;
    NamedLimitEventConfig custom_limits;
    NamedLimitEventConfig limits;
};

// Read the section of that key from the document's root into the record. Members that are
// missing keep their values; lists take at most their first 20 entries, zeros skipped, and
// change only when one is left.
void ReadConnectConfig(JsonTransferRead& reader, const char* key, ConnectConfig& config);
void ReadAnalyticsConfig(JsonTransferRead& reader, const char* key, AnalyticsConfig& config);

// The dispatch settings that a connect section gives.
DispatchConfig MakeDispatchConfig(const ConnectConfig& config);

// A section as the main thread sees it. The notifier's thread reads each new section into the
// section's pending record, which a main-thread job copies, so readers on the main thread never
// see a half-written record. The job names the
// section by a number, not its address: a section destroyed while its job waits, or a job
// dropped unrun with the queue, leaves nothing behind to free or to write to.
template<class Config>
class ConfigSection
{
public:
    typedef void (*ReadFunction)(JsonTransferRead& reader, const char* key, Config& config);

    explicit ConfigSection(ReadFunction read);
    ~ConfigSection();
    ConfigSection(const ConfigSection&) = delete;
    ConfigSection& operator=(const ConfigSection&) = delete;

    void Connect(ConfigNotifier* notifier, const core::string& key);
    void Disconnect();

    // Main thread.
    const Config& Get() const { return m_Live; }

private:
    static void OnSection(void* userData, const char* key, JsonTransferRead& reader, bool fromServer);
    static void Apply(void* userData);

    ReadFunction m_Read;
    Config m_Live;                         // main thread
    Config m_Pending;                      // under the live sections' lock
    uintptr_t m_Number = 0;                // what its jobs name it by; never reused
    ConfigSection* m_NextLive = nullptr;   // the live sections of this kind, under their lock
    ConfigNotifier* m_Notifier = nullptr;  // one reference
    core::string m_Key;
};

// The engine side of the managed remote settings: the members of one section by name.
class RemoteConfigSettings
{
public:
    enum ValueKind : int32_t
    {
        kInt32 = 0,
        kInt64 = 1,
        kUInt64 = 2,
        kDouble = 3,
        kBool = 4,
        kString = 5,
    };
    typedef TypedValue Value;
    typedef void (*UpdatedCallback)(RemoteConfigSettings& settings);

    RemoteConfigSettings(const core::string& sectionKey, UpdatedCallback updated, bool noFetchCallbacks);
    ~RemoteConfigSettings() { Disconnect(); }
    // A new record of its own (kMemCloudService); Destroy is its only way out.
    static RemoteConfigSettings* Create(const core::string& sectionKey, UpdatedCallback updated, bool noFetchCallbacks);
    // Disconnects and frees a record made by Create once no queued main-thread job still
    // refers to it.
    void Destroy();
    RemoteConfigSettings(const RemoteConfigSettings&) = delete;
    RemoteConfigSettings& operator=(const RemoteConfigSettings&) = delete;

    // Ignored for null or while connected.
    void Connect(ConfigNotifier* notifier);
    void Disconnect();

    // False when absent.
    bool GetValue(const core::string& name, Value& out);
    size_t GetValueCount();
    bool WasFromServer() const { return m_LastFromServer != 0; }
    // Whether the values now held came from the server.
    bool CameFromServer() const { return m_PendingFromServer != 0; }
    bool WasChanged() const { return m_LastChanged != 0; }
    int32_t GetLastStatus() const { return m_LastStatus; }

private:
    static void OnSection(void* userData, const char* key, JsonTransferRead& reader, bool fromServer);
    static void OnUpdateCompleted(void* userData, bool fromServer, bool changed, int32_t status);
    static void RunUpdated(void* userData);
    static void BeforeFetch(void* userData);
    static void RunUpdateCompleted(void* userData);
    void ScheduleJob(void (*job)(void*));
    // Ends a queued job; frees a destroyed record after its last one.
    void FinishJob();

    std::map<core::string, Value, PathLess> m_Values;
    std::mutex m_Mutex;  // guards the values
    core::string m_SectionKey;
    UpdatedCallback m_Updated;
    bool m_NoFetchCallbacks;
    ConfigNotifier* m_Notifier = nullptr;  // one reference while connected
    uint8_t m_LastFromServer = 0;
    uint8_t m_LastChanged = 0;
    int32_t m_LastStatus = 0;
    uint8_t m_PendingFromServer = 0;
    std::atomic<int32_t> m_QueuedJobs { 0 };
    std::atomic<bool> m_Destroyed { false };
    bool m_Owned = false;  // made by Create
};
}
}
