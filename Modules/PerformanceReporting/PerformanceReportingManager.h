#pragma once

#include <cstdint>

#include "Modules/PerformanceReporting/PerformanceReporting.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"

struct VorelScene;

// Start-up milestones in microseconds of the uptime clock; 0 until recorded.
struct StartupTimestamps
{
    enum Milestone
    {
        kGraphicsDone,
        kAssembliesDone,
        kDomainDone,
        kFirstScene,
        kSceneInit,
        kSceneDone,
        kSplashBegin,
        kSplashFadingOut,
        kSplashDone,
        kMilestoneCount,
    };
    uint64_t values[kMilestoneCount] = {};
};

// Reports performance data to the online service: the start-up milestones once per run and,
// through its PerformanceReporting, frame statistics and scene load times.
class PerformanceReportingManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PerformanceReportingManager, GlobalGameManager)
public:
    // Joins the engine's notices and installs "EarlyUpdate/PerformanceAnalyticsUpdate".
    explicit PerformanceReportingManager(MemLabelId label);
    ~PerformanceReportingManager() override;

    PerformanceReporting& GetReporting() { return m_Reporting; }
    const StartupTimestamps& GetStartupTimestamps() const { return m_Timestamps; }
    bool WasStartupSent() const { return m_StartupSent; }

    void RecordMilestone(int32_t milestone);
    // The first scene's objects have woken: the last milestone and the "startupTime" event,
    // once per run.
    void OnSceneAwake(const VorelScene* scene, int32_t loadMode);

private:
    static void OnGraphicsInitialized(void* self);
    static void OnAssembliesLoaded(void* self);
    static void OnDomainLoaded(void* self);
    static void OnFirstSceneLoad(void* self);
    static void OnSceneIntegrating(void* self, VorelScene* scene, int32_t loadMode);
    static void OnSceneIntegrated(void* self, VorelScene* scene, int32_t loadMode);
    static void OnSplashState(void* self, int32_t state);
    static void OnSessionState(void* self, int32_t state, uint64_t sessionId, uint64_t elapsed);
    static void OnSceneUnloaded(void* self, VorelScene* scene);
    static void OnActiveSceneChanged(void* self, VorelScene* previous, VorelScene* next);
    static void OnScenesMerged(void* self, VorelScene* first, VorelScene* second);
    void SendStartupTime();

    bool m_CallbacksRegistered = true;
    bool m_StartupSent = false;
    PerformanceReporting m_Reporting;
    StartupTimestamps m_Timestamps;
};

// The manager in its slot of the manager table; null when there is none.
PerformanceReportingManager* GetPerformanceReportingManagerPtr();

void RegisterPerformanceReportingManagerType();
