/*
 * Connects the engine's notices to performance reporting. Callbacks registered in the constructor
 * stamp the start-up milestones until the first scene has been integrated, when they are sent once
 * as "startupTime"; scene changes are passed on to m_Reporting as events. Analytics session
 * notices start and stop m_Reporting, and a player loop step drives its FrameStep. The callbacks
 * hold a plain pointer to the manager, so the destructor has to remove every one of them.
 */
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

TypeRecord PerformanceReportingManager::s_TypeRecord {};

namespace
{
// "EarlyUpdate/PerformanceAnalyticsUpdate" in the default loop.
const uint32_t kPlayerLoopStepPerformanceAnalyticsUpdate = 37;

// The loop step receives no object, so the manager is looked up on each frame; without one the
// step does nothing.
void PerformanceAnalyticsUpdate()
{
    if (PerformanceReportingManager* manager = GetPerformanceReportingManagerPtr())
        manager->GetReporting().FrameStep();
}

class StartupTimeEvent : public VorelEngine::CloudWebService::CloudServiceEvent
{
public:
    StartupTimeEvent() : CloudServiceEvent("startupTime", VorelEngine::CloudWebService::kEventSendBlockNow) {}
    void WriteFields(JsonTransferWrite& writer) override
    {
        // The order must match StartupTimestamps::Milestone, whose values index this table:
        // kSceneDone is 5 and gives "scene_done".
        static const char* const kNames[StartupTimestamps::kMilestoneCount] = { "gfx_done", "assemblies_done", "domain_done", "first_scene",
            "scene_init", "scene_done", "splash_begin", "splash_fading_out", "splash_done" };
        CloudServiceEvent::WriteFields(writer);
        for (int32_t milestone = 0; milestone < StartupTimestamps::kMilestoneCount; ++milestone)
        {
            // Zero marks a milestone that was not recorded, and its member is left out of the
            // event.
            if (timestamps.values[milestone] != 0)
                writer.TransferUInt64(timestamps.values[milestone], kNames[milestone]);
        }
    }

    StartupTimestamps timestamps;
};
}

// A callback added here needs its Unregister in the destructor. Reporting does not begin yet; it
// waits for the session-started notice.
PerformanceReportingManager::PerformanceReportingManager(MemLabelId label) : GlobalGameManager(label)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.afterGraphicsInitialized.Register(nullptr, OnGraphicsInitialized, this);
    callbacks.afterAssembliesLoaded.Register(nullptr, OnAssembliesLoaded, this);
    callbacks.afterManagedDomainLoaded.Register(nullptr, OnDomainLoaded, this);
    callbacks.firstSceneAboutToLoad.Register(nullptr, OnFirstSceneLoad, this);
    callbacks.beforeSceneIntegration.Register(nullptr, OnSceneIntegrating, this);
    callbacks.afterSceneIntegration.Register(nullptr, OnSceneIntegrated, this);
    callbacks.splashStateChanged.Register(nullptr, OnSplashState, this);
    callbacks.sceneUnloaded.Register(nullptr, OnSceneUnloaded, this);
    callbacks.activeSceneChanged.Register(nullptr, OnActiveSceneChanged, this);
    callbacks.scenesMerged.Register(nullptr, OnScenesMerged, this);
    GetAnalyticsSessionStateCallbacks().Register(nullptr, OnSessionState, this);
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepPerformanceAnalyticsUpdate] = PerformanceAnalyticsUpdate;
}

// The session callback is removed before m_Reporting is stopped, so no late notice can start it
// again during destruction.
PerformanceReportingManager::~PerformanceReportingManager()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.afterGraphicsInitialized.Unregister(OnGraphicsInitialized, this);
    callbacks.afterAssembliesLoaded.Unregister(OnAssembliesLoaded, this);
    callbacks.afterManagedDomainLoaded.Unregister(OnDomainLoaded, this);
    callbacks.firstSceneAboutToLoad.Unregister(OnFirstSceneLoad, this);
    callbacks.beforeSceneIntegration.Unregister(OnSceneIntegrating, this);
    callbacks.afterSceneIntegration.Unregister(OnSceneIntegrated, this);
    callbacks.splashStateChanged.Unregister(OnSplashState, this);
    callbacks.sceneUnloaded.Unregister(OnSceneUnloaded, this);
    callbacks.activeSceneChanged.Unregister(OnActiveSceneChanged, this);
    callbacks.scenesMerged.Unregister(OnScenesMerged, this);
    GetAnalyticsSessionStateCallbacks().Unregister(OnSessionState, this);
    // Clears the step only if it is still this function, so that another one installed there since
    // is kept.
    if (GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepPerformanceAnalyticsUpdate] == PerformanceAnalyticsUpdate)
        GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepPerformanceAnalyticsUpdate] = nullptr;
    m_Reporting.Stop();
}

// Until the event is sent, a repeated milestone overwrites its earlier time; afterwards the times
// are frozen. An index out of range is ignored. An uptime of 2.5 s is stored as 2500000.
void PerformanceReportingManager::RecordMilestone(int32_t milestone)
{
    if (milestone < 0 || milestone >= StartupTimestamps::kMilestoneCount || m_StartupSent)
        return;
    m_Timestamps.values[milestone] = static_cast<uint64_t>(GetSecondsSinceStart() * 1000000.0);
}

// The milestone has to be recorded before SendStartupTime, which sets m_StartupSent and so makes
// RecordMilestone refuse further times. The scene event that follows goes out for later scenes as
// well.
void PerformanceReportingManager::OnSceneAwake(const VorelScene* scene, int32_t loadMode)
{
    if (!m_StartupSent)
    {
        RecordMilestone(StartupTimestamps::kSceneDone);
        SendStartupTime();
    }
    m_Reporting.SendSceneLoadedEvent(scene, loadMode);
}

// The flag is set before the checks, so there is one attempt per run: if reporting is inactive or
// has no client when the first scene is done, the start-up times are not sent later. Splash
// milestones reached after this point are not recorded either.
void PerformanceReportingManager::SendStartupTime()
{
    m_StartupSent = true;
    if (!m_Reporting.IsActive())
        return;
    VorelEngine::Analytics::VorelAnalytics* analytics = VorelEngine::Analytics::GetVorelAnalytics();
    if (analytics == nullptr)
        return;
    StartupTimeEvent event;
    event.timestamps = m_Timestamps;
    analytics->MakeEventEntry(event, "perf", 1, 0);
}

void PerformanceReportingManager::OnGraphicsInitialized(void* self)
{
    static_cast<PerformanceReportingManager*>(self)->RecordMilestone(StartupTimestamps::kGraphicsDone);
}

void PerformanceReportingManager::OnAssembliesLoaded(void* self)
{
    static_cast<PerformanceReportingManager*>(self)->RecordMilestone(StartupTimestamps::kAssembliesDone);
}

void PerformanceReportingManager::OnDomainLoaded(void* self)
{
    static_cast<PerformanceReportingManager*>(self)->RecordMilestone(StartupTimestamps::kDomainDone);
}

void PerformanceReportingManager::OnFirstSceneLoad(void* self)
{
    static_cast<PerformanceReportingManager*>(self)->RecordMilestone(StartupTimestamps::kFirstScene);
}

void PerformanceReportingManager::OnSceneIntegrating(void* self, VorelScene*, int32_t)
{
    static_cast<PerformanceReportingManager*>(self)->RecordMilestone(StartupTimestamps::kSceneInit);
}

void PerformanceReportingManager::OnSceneIntegrated(void* self, VorelScene* scene, int32_t loadMode)
{
    static_cast<PerformanceReportingManager*>(self)->OnSceneAwake(scene, loadMode);
}

void PerformanceReportingManager::OnSplashState(void* self, int32_t state)
{
    // States 1, 2 and 3 map to consecutive milestones: state 2 gives kSplashBegin + 1, which is
    // kSplashFadingOut. Other states are ignored, so the three enum values must stay adjacent.
    if (state >= 1 && state <= 3)
        static_cast<PerformanceReportingManager*>(self)->RecordMilestone(StartupTimestamps::kSplashBegin + state - 1);
}

// Repeated notices are harmless, since Start and Stop return early when there is nothing to
// change. Other states leave reporting as it is.
void PerformanceReportingManager::OnSessionState(void* self, int32_t state, uint64_t, uint64_t)
{
    PerformanceReporting& reporting = static_cast<PerformanceReportingManager*>(self)->m_Reporting;
    if (state == kAnalyticsSessionStarted)
        reporting.Start();
    else if (state == kAnalyticsSessionStopped)
        reporting.Stop();
}

void PerformanceReportingManager::OnSceneUnloaded(void* self, VorelScene* scene)
{
    static_cast<PerformanceReportingManager*>(self)->m_Reporting.SendSceneEvent("unload_scene", "ctx_scene", scene, nullptr, nullptr);
}

void PerformanceReportingManager::OnActiveSceneChanged(void* self, VorelScene* previous, VorelScene* next)
{
    static_cast<PerformanceReportingManager*>(self)->m_Reporting.SendSceneEvent("change_active_scene", "ctx_prev_scene", previous, "ctx_new_scene", next);
}

void PerformanceReportingManager::OnScenesMerged(void* self, VorelScene* first, VorelScene* second)
{
    static_cast<PerformanceReportingManager*>(self)->m_Reporting.SendSceneEvent("merge_scenes", "ctx_scene1", first, "ctx_scene2", second);
}

PerformanceReportingManager* GetPerformanceReportingManagerPtr()
{
    return static_cast<PerformanceReportingManager*>(GetManagerFromContext(kPerformanceReportingManagerSlot));
}

void RegisterPerformanceReportingManagerType()
{
    RegisterObjectClass<PerformanceReportingManager>({ "PerformanceReportingManager", "", "PerformanceReporting", 305, kConcreteClass });
}
