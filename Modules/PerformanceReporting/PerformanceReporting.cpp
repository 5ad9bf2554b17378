/*
 * Times each frame of a started session and sends the collected statistics as "renderingInfo"
 * events, plus one "sceneLoadingTime" event per reported load of a scene with a build index.
 * FrameStep feeds m_Stats; scene changes and target-rate changes go through SendRenderingInfo,
 * which writes the statistics and clears them, so each event covers the time since the one before.
 * Start and Stop register and remove the callbacks. The remote switch arrives on another thread
 * and is applied by a main-thread job.
 */
#include "Modules/PerformanceReporting/PerformanceReporting.h"

#include <rapidjson/document.h>

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Modules/CloudWebServices/ConfigNotifier.h"
#include "Modules/JSONSerialize/JsonAllocator.h"
#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"
#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

using VorelEngine::Analytics::GetVorelAnalytics;
using VorelEngine::Analytics::VorelAnalytics;
using namespace VorelEngine::CloudWebService;

namespace
{
// Used both as the service name in the analytics client and as the key of the remote configuration
// section.
const char kPerformanceKey[] = "performance";
const char kPerformancePrefix[] = "perf";
const uint32_t kRenderingInfoVersion = 3;
const uint32_t kSceneLoadVersion = 1;

class SceneLoadTimeEvent : public CloudServiceEvent
{
public:
    SceneLoadTimeEvent() : CloudServiceEvent("sceneLoadingTime", 0) {}
    void WriteFields(JsonTransferWrite& writer) override
    {
        CloudServiceEvent::WriteFields(writer);
        JsonWriteStringField(writer, sceneName.c_str(), "scene_name");
        JsonWriteIntField(writer, sceneIndex, "scene_index");
        writer.TransferUInt64(backgroundTime, "background_time");
        writer.TransferUInt64(integrateTime, "integrate_time");
        writer.TransferUInt64(timeSlicedIntegrateTime, "ts_integrate_time");
        writer.TransferUInt64(totalTime, "total_time");
    }

    core::string sceneName;
    int32_t sceneIndex = 0;
    uint64_t backgroundTime = 0;
    uint64_t integrateTime = 0;
    uint64_t timeSlicedIntegrateTime = 0;
    uint64_t totalTime = 0;
};

// Carries the remote switch between threads; ReadRemoteSection allocates it and ApplyRemoteEnabled
// frees it.
struct RemoteEnabledJob
{
    bool enabled;
};

// Either of the two settings is enough; without a settings object reporting is off.
bool ReportingAllowed()
{
    VorelConnectSettings* settings = GetVorelConnectSettings();
    return settings != nullptr && (settings->analyticsSettings.m_Enabled || settings->performanceReportingSettings.m_Enabled);
}

double Now()
{
    return GetSecondsSinceStart();
}

uint64_t Microseconds(double seconds)
{
    return static_cast<uint64_t>(seconds * 1000000.0);
}

// The returned text belongs to the scene, so use it before the scene can change or go away.
const char* SceneName(const VorelScene* scene)
{
    return scene != nullptr ? scene->name.c_str() : "null";
}
}

// The "renderingInfo" event: its context and statistics in the parameter object, then "ts".
class PerformanceRenderingInfo : public CloudServiceEventWithParam
{
public:
    PerformanceRenderingInfo() : CloudServiceEventWithParam("renderingInfo", 0) {}
};

const char* SceneLoadModeName(int32_t mode)
{
    static const char* const kNames[] = { "scene_load", "scene_load_additive", "scene_load_first_scene", "scene_open_editor",
        "scene_open_editor_playmode", "scene_open_additive_editor" };
    return mode >= 0 && mode <= 5 ? kNames[mode] : "";
}

// Starting from the current rate keeps the first CheckTargetFrameRate from reporting a change that
// never happened.
PerformanceReporting::PerformanceReporting() : m_LastTargetFrameRate(GetEffectiveTargetFrameRate())
{
    UpdateServiceSet();
}

PerformanceReporting::~PerformanceReporting()
{
    Stop();
}

// Worked out anew on each call, so a change in the connect settings takes effect at the next frame
// without a Stop.
bool PerformanceReporting::GetEnabled() const
{
    return m_Enabled && ReportingAllowed() && m_RemoteEnabled;
}

// Does nothing while there is no analytics client, which is why Start calls it again after the
// constructor has.
void PerformanceReporting::UpdateServiceSet()
{
    if (VorelAnalytics* analytics = GetVorelAnalytics())
        analytics->SetServiceEnabled(kPerformanceKey, GetEnabled());
}

void PerformanceReporting::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    UpdateServiceSet();
}

void PerformanceReporting::Start()
{
    if (m_Started)
        return;
    UpdateServiceSet();
    if (!GetEnabled())
        return;
    // Makes the first frame's time run from Start and not from the clock's zero.
    m_LastFrameTime = Now();
    m_Started = true;
    GetSceneLoadTimingCallbacks().Register(nullptr, OnSceneLoaded, this);
    VorelAnalytics* analytics = GetVorelAnalytics();
    if (m_ConfigNotifier == nullptr && analytics != nullptr && analytics->GetConfigNotifier() != nullptr)
    {
        m_ConfigNotifier = analytics->GetConfigNotifier();
        // The reference keeps the notifier alive until Stop, which must unregister the callback
        // before it releases the notifier.
        m_ConfigNotifier->Retain();
        m_ConfigNotifier->RegisterKeyCallback(core::string(kPerformanceKey), OnRemoteSection, this);
    }
}

// Does nothing when not started, so the destructor may call it again after the manager already
// has.
void PerformanceReporting::Stop()
{
    if (!m_Started)
        return;
    m_Started = false;
    GetSceneLoadTimingCallbacks().Unregister(OnSceneLoaded, this);
    if (m_ConfigNotifier != nullptr)
    {
        m_ConfigNotifier->UnregisterKeyCallback(core::string(kPerformanceKey), OnRemoteSection, this);
        m_ConfigNotifier->Release();
        m_ConfigNotifier = nullptr;
    }
}

void PerformanceReporting::OnSceneLoaded(void* self, const SceneLoadTimes& times)
{
    static_cast<PerformanceReporting*>(self)->OnSceneLoadTimes(times);
}

void PerformanceReporting::OnRemoteSection(void* self, const char* key, JsonTransferRead& reader, bool fromServer)
{
    (void)fromServer;
    static_cast<PerformanceReporting*>(self)->ReadRemoteSection(reader, key);
}

// A missing section, a section that is no object or an "enabled" that is no boolean leaves the
// switch as it was. {"performance":{"enabled":false}} queues a job that turns it off.
void PerformanceReporting::ReadRemoteSection(JsonTransferRead& reader, const char* key)
{
    const JsonValue* root = reader.GetCurrentNode();
    if (root == nullptr || !root->IsObject())
        return;
    const JsonValue::ConstMemberIterator section = root->FindMember(key);
    if (section == root->MemberEnd() || !section->value.IsObject())
        return;
    const JsonValue::ConstMemberIterator enabled = section->value.FindMember("enabled");
    if (enabled == section->value.MemberEnd() || !enabled->value.IsBool())
        return;
    // Read on the configuration's thread; the flag changes on the main thread.
    RemoteEnabledJob* job = NewObjectWithLabel<RemoteEnabledJob>(kMemCloudService, RemoteEnabledJob { enabled->value.GetBool() });
    if (job != nullptr)
        GetBackgroundJobQueue()->ScheduleMainThreadJob(ApplyRemoteEnabled, job);
}

// Looks the manager up again because it may be gone by the time the job runs; the job is freed in
// either case.
void PerformanceReporting::ApplyRemoteEnabled(void* userData)
{
    RemoteEnabledJob* job = static_cast<RemoteEnabledJob*>(userData);
    if (PerformanceReportingManager* manager = GetPerformanceReportingManagerPtr())
    {
        manager->GetReporting().m_RemoteEnabled = job->enabled;
        manager->GetReporting().UpdateServiceSet();
    }
    DeleteObjectWithLabel(job, kMemCloudService);
}

void PerformanceReporting::FrameStep()
{
    if (!IsActive())
        return;
    // Comes before AddFrame so that a rate change closes the old interval first, and this frame
    // counts towards the new one.
    CheckTargetFrameRate();
    const double now = Now();
    // Subtracts as double and narrows only the difference: at an uptime of 100000 s neighbouring
    // floats are about 0.0078 s apart, too coarse for a frame time.
    const float dt = static_cast<float>(now - m_LastFrameTime);
    uint32_t drawCalls = 0;
    uint32_t batches = 0;
    if (IsGfxDevice())
    {
        const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        drawCalls = stats.drawCalls;
        batches = stats.batches;
    }
    m_Stats.AddFrame(dt, GetEffectiveTargetFrameRate(), drawCalls, batches);
    m_LastFrameTime = now;
}

void PerformanceReporting::CheckTargetFrameRate()
{
    const int32_t rate = GetEffectiveTargetFrameRate();
    if (rate == m_LastTargetFrameRate)
        return;
    const int32_t previous = m_LastTargetFrameRate;
    // Must be stored before the event is sent, because SendRenderingInfo calls this method again;
    // with the old value still in place the two would recurse without end.
    m_LastTargetFrameRate = rate;
    if (!IsActive())
        return;
    PerformanceRenderingInfo event;
    JsonWriteStringField(event.GetParameters(), "changed_target_frame_rate", "ctx_name");
    JsonWriteIntField(event.GetParameters(), previous, "ctx_prev_frame_rate");
    SendRenderingInfo(event);
}

void PerformanceReporting::SendSceneEvent(const char* ctxName, const char* firstKey, const VorelScene* first, const char* secondKey, const VorelScene* second)
{
    if (!IsActive())
        return;
    PerformanceRenderingInfo event;
    JsonWriteStringField(event.GetParameters(), ctxName, "ctx_name");
    // A null key leaves its member out, while a null scene under a given key is written as "null".
    if (firstKey != nullptr)
        JsonWriteStringField(event.GetParameters(), SceneName(first), firstKey);
    if (secondKey != nullptr)
        JsonWriteStringField(event.GetParameters(), SceneName(second), secondKey);
    SendRenderingInfo(event);
}

void PerformanceReporting::SendSceneLoadedEvent(const VorelScene* scene, int32_t loadMode)
{
    if (!IsActive())
        return;
    PerformanceRenderingInfo event;
    JsonWriteStringField(event.GetParameters(), "scene_loaded_after_awake", "ctx_name");
    JsonWriteStringField(event.GetParameters(), SceneName(scene), "ctx_scene");
    JsonWriteStringField(event.GetParameters(), SceneLoadModeName(loadMode), "ctx_mode");
    SendRenderingInfo(event);
}

// A rate change not yet noticed is sent first as its own event and takes the statistics with it,
// so the event passed in then reports zero frames. The context members are already in the
// parameters, so the statistics follow them. Reset runs even when there is no client to take the
// event.
void PerformanceReporting::SendRenderingInfo(PerformanceRenderingInfo& event)
{
    CheckTargetFrameRate();
    m_Stats.WriteStats(event.GetParameters(), GetEffectiveTargetFrameRate());
    m_Stats.Reset();
    if (VorelAnalytics* analytics = GetVorelAnalytics())
        analytics->MakeEventEntry(event, kPerformancePrefix, kRenderingInfoVersion, 0);
}

// Scenes with a negative build index are not reported. Times arrive in seconds and leave as whole
// microseconds: 0.25 becomes 250000.
void PerformanceReporting::OnSceneLoadTimes(const SceneLoadTimes& times)
{
    if (times.buildIndex < 0 || !IsActive())
        return;
    SceneLoadTimeEvent event;
    event.sceneName = times.sceneName;
    event.sceneIndex = times.buildIndex;
    event.backgroundTime = Microseconds(times.backgroundTime);
    event.integrateTime = Microseconds(times.integrateTime);
    event.timeSlicedIntegrateTime = Microseconds(times.timeSlicedIntegrateTime);
    event.totalTime = Microseconds(times.totalTime);
    if (VorelAnalytics* analytics = GetVorelAnalytics())
        analytics->MakeEventEntry(event, kPerformancePrefix, kSceneLoadVersion, 0);
}
