#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Director/Core/PlayableMethodTable.h"
#include "Runtime/Director/Core/PlayableOutput.h"

class AtomicStack;
class PlayableGraph;

// The clock of one kind of director step. The DSP fields smooth the audio clock.
struct DirectorTimeSample
{
    float timeScale = 1.0f;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    // From here to lastDspClock: the DSP tracking that ResetDspTracking zeroes.
    float dspDeltaTime = 0.0f;
    uint64_t dspPosition = 0;
    double dspPositionFraction = 0.0;
    double dspDrift = 0.0;
    uint64_t idealPosition = 0;
    double idealPositionFraction = 0.0;
    uint32_t sampleRate = 0;
    uint32_t dspBufferSize = 0;
    uint64_t lastDspClock = 0;

    void ResetDspTracking();
};

// A playing graph in a phase list, with its own copy of the sample so jobs read nothing shared.
struct DirectorGraphEntry
{
    DirectorTimeSample sample;
    PlayableGraph* graph;
};

struct DirectorCallbackGroup
{
    OutputPhaseCallback callback;
    dynamic_array<PlayableOutput*> outputs;
};

enum GraphChangeKind : int32_t
{
    kGraphChangePlay = 0,
    kGraphChangeStop = 1,
    kGraphChangeDestroy = 2,
    kGraphChangeRecomputeJobs = 3,
    kGraphChangeWithdrawJobs = 4,
};

// Default-loop steps the director fills.
enum DirectorPlayerLoopStep : uint32_t
{
    kDirectorStepSampleTime = 34,             // "EarlyUpdate/DirectorSampleTime"
    kDirectorStepFixedSampleTime = 40,        // "FixedUpdate/DirectorFixedSampleTime"
    kDirectorStepFixedUpdate = 43,            // "FixedUpdate/DirectorFixedUpdate"
    kDirectorStepFixedUpdatePostPhysics = 48, // "FixedUpdate/DirectorFixedUpdatePostPhysics"
    kDirectorStepUpdate = 62,                 // "Update/DirectorUpdate"
    kDirectorStepAnimationBegin = 64,         // "PreLateUpdate/DirectorUpdateAnimationBegin"
    kDirectorStepAnimationEnd = 66,           // "PreLateUpdate/DirectorUpdateAnimationEnd"
    kDirectorStepDeferredEvaluate = 67,       // "PreLateUpdate/DirectorDeferredEvaluate"
    kDirectorStepLateUpdate = 74,             // "PostLateUpdate/DirectorLateUpdate"
    kDirectorStepRenderImage = 91,            // "PostLateUpdate/DirectorRenderImage"
};

// Runs every playing graph once per frame in the phase it chose, then the callbacks its outputs
// registered, batched over all graphs. Graph state changes are queued (from any thread) and
// applied at the start of the next director step. Main thread, except PostChange.
class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    static void Create();
    static void Destroy();

    void SampleTime();
    void SampleFixedTime();
    void UpdateDspClock(DirectorTimeSample& sample);
    void ProcessChanges();
    void RebuildPhaseLists();
    void RunPhase(int32_t phase);
    void RunPhaseCallbacks(int32_t phase);
    void DeferredEvaluate();
    // Flushes destroyed playables of every playing graph, then applies changes.
    void LateFlush();
    void SetPaused(bool paused);
    void ResetTimeSources();

    // Queues a change; lock-free, any thread.
    void PostChange(PlayableGraph* graph, int32_t kind);
    void AddStoppedGraph(PlayableGraph* graph);
    void QueueDeferredEvaluation(const HPlayableGraph& graph) { m_DeferredEvaluations.push_back(graph); }

    int16_t LookupMethodTable(ScriptingClassPtr klass);
    const PlayableMethodTable& ResolveMethodTable(int16_t index) const;
    void ClearMethodCache();

    const DirectorTimeSample& GetFrameSample() const { return m_FrameSample; }
    const DirectorTimeSample& GetFixedSample() const { return m_FixedSample; }
    const dynamic_array<DirectorGraphEntry>& GetJobList(int32_t phase) const { return m_JobLists[phase]; }
    const dynamic_array<DirectorGraphEntry>& GetMainList(int32_t phase) const { return m_MainLists[phase]; }
    const dynamic_array<DirectorCallbackGroup>& GetCallbackGroups(int32_t phase) const { return m_CallbackGroups[phase]; }
    bool IsPaused() const { return m_Paused != 0; }

private:
    void ApplyChange(PlayableGraph* graph, int32_t kind, bool& changed);
    // Drains the queue in posting order into m_DrainedChanges; whether there was any.
    bool DrainChanges();
    // Prepares a phase's job list: its parallel job and the main thread share it out in
    // chunks (DirectorJobRun); returns once every graph is prepared.
    void RunJobList(dynamic_array<DirectorGraphEntry>& jobs, int32_t phase);
    // One iteration of the job list's parallel job: takes chunks until none is left.
    static void PrepareJobEntries(void* userData, uint32_t iteration);
    void AdvanceFrameIds(int32_t firstPhase, int32_t lastPhase);

    DirectorTimeSample m_FrameSample;
    DirectorTimeSample m_FixedSample;
    dynamic_array<DirectorGraphEntry> m_JobLists[kDirectorPhaseCount];
    dynamic_array<DirectorGraphEntry> m_MainLists[kDirectorPhaseCount];
    dynamic_array<DirectorCallbackGroup> m_CallbackGroups[kDirectorPhaseCount];
    std::map<ScriptingClassPtr, int16_t, std::less<ScriptingClassPtr>, stl_allocator<std::pair<ScriptingClassPtr const, int16_t>, kMemDirector>> m_MethodCache;
    dynamic_array<PlayableMethodTable> m_MethodTables;
    ListElement m_PlayingGraphs;
    ListElement m_StoppedGraphs;
    dynamic_array<HPlayableGraph> m_DeferredEvaluations;
    dynamic_array<struct GraphChange*> m_DrainedChanges;
    dynamic_array<OutputPhaseCallbackEntry> m_CollectedCallbacks;
    AtomicStack* m_Changes;
    struct DirectorJobRun* m_JobRun;
    PlayableMethodTable m_EmptyMethodTable;
    uint8_t m_MethodCacheGeneration = 0;
    uint8_t m_Paused = 0;
    uint8_t m_ApplyingChanges = 0;
    uint8_t m_ZeroNextDelta = 0;
};

DirectorManager& GetDirectorManager();
DirectorManager* GetDirectorManagerPtr();
