#include "Modules/CloudWebServices/RemoteConfig.h"

#include <rapidjson/document.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "Modules/CloudWebServices/ConfigNotifier.h"
#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Strings/StringUtility.h"

namespace VorelEngine
{
namespace CloudWebService
{
const char* const kDefaultConfigEndPoint = "http://127.0.0.1:1/";
const char* const kDefaultEventsEndPoint = "http://127.0.0.1:1/v1/events";
const char* const kDefaultEventsNewEndPoint = "http://127.0.0.1:2/v1/events";

namespace
{
const size_t kMaxListEntries = 20;

const JsonValue* Member(const JsonValue& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const JsonValue::ConstMemberIterator found = object.FindMember(name);
    return found != object.MemberEnd() ? &found->value : nullptr;
}

void ReadBool(const JsonValue& object, const char* name, bool& field)
{
    const JsonValue* value = Member(object, name);
    if (value == nullptr)
        return;
    if (value->IsBool())
        field = value->GetBool();
    else if (value->IsNumber())
        field = value->GetDouble() != 0.0;
    else if (value->IsString())
        field = strcmp(value->GetString(), "true") == 0;
}

// A number or a text (any other value is neither) as an Integer; false when it does not fit one.
// Text that is no number reads as 0.
template<class Integer>
bool ToInteger(const JsonValue& value, Integer& result)
{
    if (value.IsInt64())
        return std::in_range<Integer>(value.GetInt64()) && ((result = static_cast<Integer>(value.GetInt64())), true);
    if (value.IsUint64())
        return std::in_range<Integer>(value.GetUint64()) && ((result = static_cast<Integer>(value.GetUint64())), true);
    if (value.IsNumber())
        return FitsInteger<Integer>(value.GetDouble()) && ((result = static_cast<Integer>(value.GetDouble())), true);
    errno = 0;
    const long long number = strtoll(value.GetString(), nullptr, 10);
    return errno == 0 && std::in_range<Integer>(number) && ((result = static_cast<Integer>(number)), true);
}

void LogOutOfRange(const char* name)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Remote config value '%s' is out of range; it keeps its value.", name);
}

// A number that does not fit the field is refused with an error, and the field keeps its value.
template<class Integer>
void ReadInteger(const JsonValue& object, const char* name, Integer& field)
{
    const JsonValue* value = Member(object, name);
    if (value == nullptr)
        return;
    if (value->IsBool())
        field = value->GetBool() ? 1 : 0;
    else if ((value->IsNumber() || value->IsString()) && !ToInteger(*value, field))
        LogOutOfRange(name);
}

void ReadString(const JsonValue& object, const char* name, core::string& field)
{
    const JsonValue* value = Member(object, name);
    if (value == nullptr)
        return;
    if (value->IsString())
        field.assign(value->GetString(), value->GetStringLength());
    else if (value->IsBool())
        field = value->GetBool() ? "true" : "false";
    else if (value->IsInt64())
        field = FormatString("%lld", static_cast<long long>(value->GetInt64()));
    else if (value->IsUint64())
        field = FormatString("%llu", static_cast<unsigned long long>(value->GetUint64()));
    else if (value->IsNumber())
        field = FormatString("%g", value->GetDouble());
}

// A number of the first entries that does not fit 32 unsigned bits refuses the whole list with an
// error, and the field keeps its value.
void ReadPositiveList(const JsonValue& object, const char* name, std::vector<uint32_t>& field)
{
    const JsonValue* value = Member(object, name);
    if (value == nullptr || !value->IsArray())
        return;
    std::vector<uint32_t> taken;
    for (rapidjson::SizeType index = 0; index < value->Size() && index < kMaxListEntries; ++index)
    {
        const JsonValue& element = (*value)[index];
        uint32_t number = 0;
        if (element.IsNumber() && !ToInteger(element, number))
            return LogOutOfRange(name);
        if (number != 0)
            taken.push_back(number);
    }
    if (!taken.empty())
        field = taken;
}

void ReadLimit(const JsonValue& object, LimitEventConfig& limit)
{
    ReadBool(object, "enabled", limit.enabled);
    ReadInteger(object, "limits", limit.limits);
    ReadInteger(object, "max_event_per_hour", limit.max_event_per_hour);
    ReadInteger(object, "max_num_of_items", limit.max_num_of_items);
    ReadInteger(object, "max_total_items_size", limit.max_total_items_size);
}

void ReadNamedLimits(const JsonValue& object, const char* name, NamedLimitEventConfig& field)
{
    const JsonValue* value = Member(object, name);
    if (value == nullptr)
        return;
    if (value->IsNull())
    {
        field.clear();
    }
    else if (value->IsObject())
    {
        field.clear();
        for (JsonValue::ConstMemberIterator member = value->MemberBegin(); member != value->MemberEnd(); ++member)
        {
            LimitEventConfig limit;
            ReadLimit(member->value, limit);
            field[core::string(member->name.GetString(), member->name.GetStringLength())] = limit;
        }
    }
    else if (value->IsArray())
    {
        field.clear();
        for (rapidjson::SizeType index = 0; index < value->Size(); ++index)
        {
            const JsonValue& pair = (*value)[index];
            core::string eventName;
            ReadString(pair, "first", eventName);
            if (field.find(eventName) != field.end())
                continue;
            LimitEventConfig limit;
            if (const JsonValue* second = Member(pair, "second"))
                ReadLimit(*second, limit);
            field[eventName] = limit;
        }
    }
    else
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Unexpected node type.");
    }
}

const JsonValue* Section(JsonTransferRead& reader, const char* key)
{
    const JsonValue* root = reader.GetCurrentNode();
    if (root == nullptr)
        return nullptr;
    const JsonValue* section = Member(*root, key);
    return section != nullptr && section->IsObject() ? section : nullptr;
}
}

void ReadConnectConfig(JsonTransferRead& reader, const char* key, ConnectConfig& config)
{
    const JsonValue* section = Section(reader, key);
    if (section == nullptr)
        return;
    ReadBool(*section, "enabled", config.enabled);
    ReadBool(*section, "limit_user_tracking", config.limit_user_tracking);
    ReadString(*section, "config_end_point", config.config_end_point);
    ReadString(*section, "events_end_point", config.events_end_point);
    ReadString(*section, "events_new_end_point", config.events_new_end_point);
    ReadInteger(*section, "protocol_version", config.protocol_version);
    ReadPositiveList(*section, "app_running_timeout_in_sec", config.app_running_timeout_in_sec);
    if (const JsonValue* session = Member(*section, "session"))
    {
        int32_t resume = 0;
        ReadInteger(*session, "resume_timeout_in_sec", resume);
        if (resume != 0)
            config.session.resume_timeout_in_sec = resume;
        ReadPositiveList(*session, "dispatch_retry_in_sec", config.session.dispatch_retry_in_sec);
        if (const JsonValue* grouping = Member(*session, "grouping"))
        {
            GroupingConfig& group = config.session.grouping;
            ReadInteger(*grouping, "max_num_in_queue", group.max_num_in_queue);
            ReadInteger(*grouping, "max_num_in_group", group.max_num_in_group);
            ReadInteger(*grouping, "min_wait_num_in_group", group.min_wait_num_in_group);
            ReadInteger(*grouping, "max_timeout_in_sec", group.max_timeout_in_sec);
            ReadInteger(*grouping, "archived_session_expiry_time_in_sec", group.archived_session_expiry_time_in_sec);
            ReadInteger(*grouping, "max_continuous_request", group.max_continuous_request);
            ReadInteger(*grouping, "max_continuous_request_timeout_in_sec", group.max_continuous_request_timeout_in_sec);
        }
    }
    if (const JsonValue* events = Member(*section, "events"))
        ReadNamedLimits(*events, "limits", config.event_limits);
}

void ReadAnalyticsConfig(JsonTransferRead& reader, const char* key, AnalyticsConfig& config)
{
    const JsonValue* section = Section(reader, key);
    if (section == nullptr)
        return;
    ReadBool(*section, "enabled", config.enabled);
    const JsonValue* events = Member(*section, "events");
    if (events == nullptr)
        return;
    if (const JsonValue* custom = Member(*events, "custom_event"))
        ReadLimit(*custom, config.custom_event);
    ReadNamedLimits(*events, "custom_limits", config.custom_limits);
    ReadNamedLimits(*events, "limits", config.limits);
}

DispatchConfig MakeDispatchConfig(const ConnectConfig& config)
{
    DispatchConfig dispatch;
    const GroupingConfig& grouping = config.session.grouping;
    dispatch.eventsPerRequest = grouping.max_num_in_group;
    dispatch.archiveExpiry = grouping.archived_session_expiry_time_in_sec;
    dispatch.continuousRequestLimit = grouping.max_continuous_request;
    dispatch.continuousRequestPause = grouping.max_continuous_request_timeout_in_sec;
    dispatch.form1Url = config.events_end_point;
    dispatch.form2Url = config.events_new_end_point;
    for (uint32_t delay : config.session.dispatch_retry_in_sec)
        dispatch.retryDelays.push_back(static_cast<int32_t>(delay));
    return dispatch;
}

namespace
{
// The live sections of one kind, and the numbers their jobs name them by.
template<class Config>
struct LiveSections
{
    std::mutex mutex;
    ConfigSection<Config>* first = nullptr;
    uintptr_t lastNumber = 0;
};

template<class Config>
LiveSections<Config>& GetLiveSections()
{
    static LiveSections<Config> sections;
    return sections;
}
}

template<class Config>
ConfigSection<Config>::ConfigSection(ReadFunction read) : m_Read(read)
{
    LiveSections<Config>& live = GetLiveSections<Config>();
    std::lock_guard<std::mutex> lock(live.mutex);
    m_Number = ++live.lastNumber;
    m_NextLive = live.first;
    live.first = this;
}

template<class Config>
ConfigSection<Config>::~ConfigSection()
{
    Disconnect();
    LiveSections<Config>& live = GetLiveSections<Config>();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (ConfigSection** link = &live.first; *link != nullptr; link = &(*link)->m_NextLive)
    {
        if (*link == this)
        {
            *link = m_NextLive;
            break;
        }
    }
}

template<class Config>
void ConfigSection<Config>::Connect(ConfigNotifier* notifier, const core::string& key)
{
    if (notifier == nullptr || m_Notifier != nullptr)
        return;
    notifier->Retain();
    m_Notifier = notifier;
    m_Key = key;
    notifier->RegisterKeyCallback(key, OnSection, this);
}

template<class Config>
void ConfigSection<Config>::Disconnect()
{
    if (m_Notifier == nullptr)
        return;
    m_Notifier->UnregisterKeyCallback(m_Key, OnSection, this);
    m_Notifier->Release();
    m_Notifier = nullptr;
}

template<class Config>
void ConfigSection<Config>::OnSection(void* userData, const char* key, JsonTransferRead& reader, bool fromServer)
{
    (void)fromServer;
    ConfigSection* section = static_cast<ConfigSection*>(userData);
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    LiveSections<Config>& live = GetLiveSections<Config>();
    std::lock_guard<std::mutex> lock(live.mutex);
    section->m_Read(reader, key, section->m_Pending);
    if (queue != nullptr)
        queue->ScheduleMainThreadJob(Apply, reinterpret_cast<void*>(section->m_Number));
}

template<class Config>
void ConfigSection<Config>::Apply(void* userData)
{
    const uintptr_t number = reinterpret_cast<uintptr_t>(userData);
    LiveSections<Config>& live = GetLiveSections<Config>();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (ConfigSection* section = live.first; section != nullptr; section = section->m_NextLive)
    {
        if (section->m_Number == number)
        {
            section->m_Live = section->m_Pending;
            return;
        }
    }
}

template class ConfigSection<ConnectConfig>;
template class ConfigSection<AnalyticsConfig>;

RemoteConfigSettings::RemoteConfigSettings(const core::string& sectionKey, UpdatedCallback updated, bool noFetchCallbacks)
    : m_SectionKey(sectionKey), m_Updated(updated), m_NoFetchCallbacks(noFetchCallbacks)
{
}

void RemoteConfigSettings::Connect(ConfigNotifier* notifier)
{
    if (notifier == nullptr || m_Notifier != nullptr)
        return;
    notifier->Retain();
    m_Notifier = notifier;
    notifier->RegisterKeyCallback(m_SectionKey, OnSection, this);
    if (!m_NoFetchCallbacks)
    {
        notifier->GetBeforeFetchCallbacks().Register(nullptr, BeforeFetch, this);
        notifier->RegisterUpdateCompleted(OnUpdateCompleted, this);
    }
}

void RemoteConfigSettings::Disconnect()
{
    if (m_Notifier == nullptr)
        return;
    m_Notifier->UnregisterKeyCallback(m_SectionKey, OnSection, this);
    if (!m_NoFetchCallbacks)
    {
        m_Notifier->GetBeforeFetchCallbacks().Unregister(BeforeFetch, this);
        m_Notifier->UnregisterUpdateCompleted(OnUpdateCompleted, this);
    }
    m_Notifier->Release();
    m_Notifier = nullptr;
}

void RemoteConfigSettings::OnSection(void* userData, const char* key, JsonTransferRead& reader, bool fromServer)
{
    RemoteConfigSettings* settings = static_cast<RemoteConfigSettings*>(userData);
    const JsonValue* root = reader.GetCurrentNode();
    const JsonValue* section = root != nullptr ? Member(*root, key) : nullptr;
    if (section == nullptr || !section->IsObject())
        return;
    {
        std::lock_guard<std::mutex> lock(settings->m_Mutex);
        settings->m_Values.clear();
        settings->m_PendingFromServer = fromServer ? 1 : 0;
        for (JsonValue::ConstMemberIterator member = section->MemberBegin(); member != section->MemberEnd(); ++member)
        {
            const JsonValue& item = member->value;
            Value value;
            if (item.IsInt())
            {
                value.kind = kInt32;
                value.integer = item.GetInt();
            }
            else if (item.IsInt64())
            {
                value.kind = kInt64;
                value.integer = item.GetInt64();
            }
            else if (item.IsUint64())
            {
                value.kind = kUInt64;
                value.unsignedInteger = item.GetUint64();
            }
            else if (item.IsNumber())
            {
                value.kind = kDouble;
                value.number = item.GetDouble();
            }
            else if (item.IsBool())
            {
                value.kind = kBool;
                value.boolean = item.GetBool();
            }
            else if (item.IsString())
            {
                value.kind = kString;
                value.text.assign(item.GetString(), item.GetStringLength());
            }
            else
            {
                continue;
            }
            // The first member of a name wins.
            settings->m_Values.emplace(core::string(member->name.GetString(), member->name.GetStringLength()), value);
        }
    }
    settings->ScheduleJob(RunUpdated);
}

void RemoteConfigSettings::OnUpdateCompleted(void* userData, bool fromServer, bool changed, int32_t status)
{
    RemoteConfigSettings* settings = static_cast<RemoteConfigSettings*>(userData);
    {
        std::lock_guard<std::mutex> lock(settings->m_Mutex);
        settings->m_LastStatus = status;
        settings->m_LastFromServer = fromServer ? 1 : 0;
        settings->m_LastChanged = changed ? 1 : 0;
    }
    settings->ScheduleJob(RunUpdateCompleted);
}

void RemoteConfigSettings::ScheduleJob(void (*job)(void*))
{
    m_QueuedJobs.fetch_add(1);
    GetBackgroundJobQueue()->ScheduleMainThreadJob(job, this);
}

void RemoteConfigSettings::FinishJob()
{
    if (m_QueuedJobs.fetch_sub(1) == 1 && m_Destroyed.load())
        DeleteObjectWithLabel(this, kMemCloudService);
}

void RemoteConfigSettings::RunUpdated(void* userData)
{
    RemoteConfigSettings* settings = static_cast<RemoteConfigSettings*>(userData);
    if (!settings->m_Destroyed.load() && settings->m_Updated != nullptr)
        settings->m_Updated(*settings);
    settings->FinishJob();
}

void RemoteConfigSettings::BeforeFetch(void* userData)
{
    (void)userData;
    if (GetMonoManager() != nullptr)
        InvokeRemoteSettingsBeforeFetchFromServer();
}

void RemoteConfigSettings::RunUpdateCompleted(void* userData)
{
    RemoteConfigSettings* settings = static_cast<RemoteConfigSettings*>(userData);
    if (!settings->m_Destroyed.load() && GetMonoManager() != nullptr)
    {
        bool fromServer = false;
        bool changed = false;
        int32_t status = 0;
        {
            std::lock_guard<std::mutex> lock(settings->m_Mutex);
            fromServer = settings->m_LastFromServer != 0;
            changed = settings->m_LastChanged != 0;
            status = settings->m_LastStatus;
        }
        InvokeRemoteSettingsUpdateCompleted(fromServer, changed, status);
    }
    settings->FinishJob();
}

RemoteConfigSettings* RemoteConfigSettings::Create(const core::string& sectionKey, UpdatedCallback updated, bool noFetchCallbacks)
{
    RemoteConfigSettings* settings = NewObjectWithLabel<RemoteConfigSettings>(kMemCloudService, sectionKey, updated, noFetchCallbacks);
    if (settings != nullptr)
        settings->m_Owned = true;
    return settings;
}

void RemoteConfigSettings::Destroy()
{
    Disconnect();
    if (!m_Owned || m_Destroyed.exchange(true))
        return;
    if (m_QueuedJobs.load() == 0)
        DeleteObjectWithLabel(this, kMemCloudService);
}

bool RemoteConfigSettings::GetValue(const core::string& name, Value& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Values.find(name);
    if (found == m_Values.end())
        return false;
    out = found->second;
    return true;
}

size_t RemoteConfigSettings::GetValueCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Values.size();
}
}
}
