#include "Runtime/Director/Core/DirectorManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "Modules/Audio/Public/IAudio.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/ThreadUtility.h"

// A queued request; its record comes from the job allocator and is freed once read.
struct GraphChange : AtomicNode
{
    PlayableGraph* graph;
    int32_t kind;
};

enum : int32_t
{
    // A graph is far cheaper to prepare than a job is to schedule, so work is handed out in
    // chunks of at least this many graphs.
    kMinGraphsPerJobChunk = 8,
    // Each taking thread owns a lane of this many chunks; the spare ones let a thread that is
    // done help one that is late.
    kJobChunksPerLane = 4,
    kMaxJobLanes = 32,
    kMaxJobChunks = kMaxJobLanes * kJobChunksPerLane,
    // Pauses the main thread spins for chunks still running elsewhere before it waits on the
    // fence, which may put it to sleep: a chunk takes microseconds, a wake-up far longer.
    kJobChunkSpinRounds = 1 << 12,
};

// One thread's share of a job list: chunks [front, back), front in the low half. The owner takes
// from the front and helpers from the back, so a thread finds the same graphs, still in its cache,
// frame after frame.
struct alignas(64) DirectorJobLane
{
    std::atomic<uint64_t> chunks{ 0 };
};

// The job list being prepared, split into chunks of consecutive entries and the chunks into one
// lane per taking thread: the main thread takes lane 0, each worker the lane of its slot. Lives as
// long as the manager; a run is over before RunPhase returns.
struct DirectorJobRun
{
    DirectorJobLane lanes[kMaxJobLanes];
    alignas(64) std::atomic<int32_t> chunksDone{ 0 };
    DirectorGraphEntry* entries = nullptr;
    int32_t entryCount = 0;
    int32_t chunkCount = 0;
    int32_t laneCount = 0;
    uint8_t chunkSourceChanged[kMaxJobChunks] = {};  // set when a graph of the chunk has an output to notify
    // Per phase: the chunks of the main thread's lane, fitted to how much it could take last
    // time (workers join late), so that each thread keeps the same graphs; 0 until the first run
    // with the phase's current chunk count.
    int32_t mainLaneChunks[kDirectorPhaseCount] = {};
    int32_t fittedChunkCount[kDirectorPhaseCount] = {};
};

namespace
{
DirectorManager* s_Director = nullptr;

enum : int32_t
{
    kMaxChangeDrains = 10,
    kPreparedPlayableNodes = 128,
};

template<class T>
T* FromLink(ListElement* link)
{
    return static_cast<T*>(link);
}

void RunPhaseStep(int32_t phase)
{
    DirectorManager& director = GetDirectorManager();
    director.ProcessChanges();
    director.RunPhase(phase);
    director.RunPhaseCallbacks(phase);
}

void SampleTimeStep() { GetDirectorManager().SampleTime(); }
void FixedSampleTimeStep() { GetDirectorManager().SampleFixedTime(); }
void FixedUpdateStep() { RunPhaseStep(kDirectorFixedUpdate); }
void FixedUpdatePostPhysicsStep() { RunPhaseStep(kDirectorFixedUpdatePostPhysics); }
void UpdateStep() { RunPhaseStep(kDirectorUpdate); }
void AnimationBeginStep() { RunPhaseStep(kDirectorAnimationBegin); }
void AnimationEndStep() { RunPhaseStep(kDirectorAnimationEnd); }
void DeferredEvaluateStep() { GetDirectorManager().DeferredEvaluate(); }

void LateUpdateStep()
{
    RunPhaseStep(kDirectorLateUpdate);
    GetDirectorManager().LateFlush();
}

void RenderImageStep()
{
    if (!IsGraphicsActive() || !IsGfxDevice() || !GetGfxDevice().IsReadyForFrame())
        return;
    RunPhaseStep(kDirectorRenderImage);
}

struct StepSlot
{
    uint32_t step;
    PlayerLoopNativeFunction function;
};

const StepSlot kDirectorSteps[] = {
    { kDirectorStepSampleTime, SampleTimeStep },
    { kDirectorStepFixedSampleTime, FixedSampleTimeStep },
    { kDirectorStepFixedUpdate, FixedUpdateStep },
    { kDirectorStepFixedUpdatePostPhysics, FixedUpdatePostPhysicsStep },
    { kDirectorStepUpdate, UpdateStep },
    { kDirectorStepAnimationBegin, AnimationBeginStep },
    { kDirectorStepAnimationEnd, AnimationEndStep },
    { kDirectorStepDeferredEvaluate, DeferredEvaluateStep },
    { kDirectorStepLateUpdate, LateUpdateStep },
    { kDirectorStepRenderImage, RenderImageStep },
};

void ApplyChangesAndClearMethodCache()
{
    if (DirectorManager* director = GetDirectorManagerPtr())
    {
        director->ProcessChanges();
        director->ClearMethodCache();
    }
}

void ResetDirectorTimeSources()
{
    if (DirectorManager* director = GetDirectorManagerPtr())
        director->ResetTimeSources();
}

// Each list gets the callback once, however often the manager is created.
void RegisterOnce(CallbackArray<>& list, CallbackArray<>::FunctionType function)
{
    list.Unregister(function);
    list.Register(function);
}

void CreateFromRegistry(void*) { DirectorManager::Create(); }
void DestroyFromRegistry(void*) { DirectorManager::Destroy(); }
StaticInitRegistration s_Registration(CreateFromRegistry, DestroyFromRegistry, 0);

// Worker slots, handed out in the order threads first take part in a job list; a slot picks the
// thread's lane, so a worker keeps its lane from frame to frame.
std::atomic<int32_t> s_NextJobLaneSlot{ 0 };
thread_local int32_t t_JobLaneSlot = -1;

int32_t CallingThreadLane(int32_t laneCount)
{
    if (laneCount <= 1 || IsMainThread())
        return 0;
    if (t_JobLaneSlot < 0)
        t_JobLaneSlot = s_NextJobLaneSlot.fetch_add(1);
    return 1 + t_JobLaneSlot % (laneCount - 1);
}

uint64_t PackChunks(uint32_t front, uint32_t back)
{
    return uint64_t(front) | (uint64_t(back) << 32);
}

// The lane's next chunk, from the front for its owner and from the back for a helper; -1 when
// the lane is empty.
int32_t TakeChunk(DirectorJobLane& lane, bool owner)
{
    uint64_t chunks = lane.chunks.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint32_t front = uint32_t(chunks);
        const uint32_t back = uint32_t(chunks >> 32);
        if (front >= back)
            return -1;
        const uint64_t rest = owner ? PackChunks(front + 1, back) : PackChunks(front, back - 1);
        if (lane.chunks.compare_exchange_weak(chunks, rest, std::memory_order_relaxed))
            return int32_t(owner ? front : back - 1);
    }
}

// The whole part and the fraction of value added to a position, the fraction carried at 1.
void AddWithCarry(uint64_t& position, double& fraction, double value)
{
    const double whole = std::floor(value);
    position += uint64_t(whole);
    fraction += value - whole;
    if (fraction > 1.0)
    {
        position += 1;
        fraction -= 1.0;
    }
}
}

void DirectorTimeSample::ResetDspTracking()
{
    dspDeltaTime = 0.0f;
    dspPosition = 0;
    dspPositionFraction = 0.0;
    dspDrift = 0.0;
    idealPosition = 0;
    idealPositionFraction = 0.0;
    sampleRate = 0;
    dspBufferSize = 0;
    lastDspClock = 0;
}

DirectorManager::DirectorManager()
    : m_MethodTables(kMemDirector)
    , m_DeferredEvaluations(kMemDirector)
    , m_DrainedChanges(kMemDirector)
    , m_CollectedCallbacks(kMemDirector)
    , m_Changes(CreateAtomicStack())
    , m_JobRun(NewObjectWithLabel<DirectorJobRun>(kMemDirector))
{
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        m_JobLists[phase] = dynamic_array<DirectorGraphEntry>(kMemDirector);
        m_MainLists[phase] = dynamic_array<DirectorGraphEntry>(kMemDirector);
        m_CallbackGroups[phase] = dynamic_array<DirectorCallbackGroup>(kMemDirector);
    }
    m_PlayingGraphs.InitializeAsHead();
    m_StoppedGraphs.InitializeAsHead();
    m_DeferredEvaluations.reserve(10);
}

DirectorManager::~DirectorManager()
{
    while (AtomicNode* node = m_Changes->Pop())
        FreeWithLabel(node, kMemTempJobAlloc);
    DestroyAtomicStack(m_Changes);
    DeleteObjectWithLabel(m_JobRun, kMemDirector);
}

void DirectorManager::Create()
{
    if (s_Director != nullptr)
        return;
    CreatePlayablePortPool();
    GetPlayablePortPool().SetGrowthFactor(1.0f);
    CreateHandleNodePools();
    GetHandleNodePool(kHandleNodePlayable).Fill(kPreparedPlayableNodes, 2);
    s_Director = NewObjectWithLabel<DirectorManager>(kMemDirector);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    for (const StepSlot& slot : kDirectorSteps)
        table.nativeSteps[slot.step] = slot.function;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    RegisterOnce(callbacks.beforeObjectsDestroyedAtShutdown, ApplyChangesAndClearMethodCache);
    RegisterOnce(callbacks.afterAllObjectsDestroyedAtShutdown, ApplyChangesAndClearMethodCache);
    RegisterOnce(callbacks.beforeDomainUnload, ApplyChangesAndClearMethodCache);
    RegisterOnce(callbacks.singleSceneLoadCompleted, ResetDirectorTimeSources);
}

void DirectorManager::Destroy()
{
    if (s_Director == nullptr)
        return;
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    for (const StepSlot& slot : kDirectorSteps)
        if (table.nativeSteps[slot.step] == slot.function)
            table.nativeSteps[slot.step] = nullptr;
    DeleteObjectWithLabel(s_Director, kMemDirector);
    s_Director = nullptr;
    DestroyHandleNodePools();
    DestroyPlayablePortPool();
}

DirectorManager& GetDirectorManager()
{
    return *s_Director;
}

DirectorManager* GetDirectorManagerPtr()
{
    return s_Director;
}

void DirectorManager::AddStoppedGraph(PlayableGraph* graph)
{
    m_StoppedGraphs.PushBack(*graph);
}

void DirectorManager::PostChange(PlayableGraph* graph, int32_t kind)
{
    void* memory = AllocateWithLabel(sizeof(GraphChange), alignof(GraphChange), kMemTempJobAlloc, 0, __FILE__, __LINE__);
    GraphChange* change = new (memory) GraphChange();
    change->next = nullptr;
    change->graph = graph;
    change->kind = kind;
    m_Changes->Push(change);
}

void DirectorManager::AdvanceFrameIds(int32_t firstPhase, int32_t lastPhase)
{
    for (int32_t phase = firstPhase; phase <= lastPhase; ++phase)
    {
        for (DirectorGraphEntry& entry : m_JobLists[phase])
            ++entry.graph->m_FrameId;
        for (DirectorGraphEntry& entry : m_MainLists[phase])
            ++entry.graph->m_FrameId;
    }
}

void DirectorManager::SampleTime()
{
    GetPlayablePortPool().PreGrow();
    if (TimeManager* time = GetTimeManager())
    {
        m_FrameSample.timeScale = time->GetTimeScale();
        m_FrameSample.deltaTime = time->GetDeltaTime();
        m_FrameSample.unscaledDeltaTime = time->GetFrameUnscaledDeltaTime();
    }
    UpdateDspClock(m_FrameSample);
    if (m_ZeroNextDelta)
    {
        m_FrameSample.deltaTime = 0.0f;
        m_FrameSample.unscaledDeltaTime = 0.0f;
        m_ZeroNextDelta = 0;
    }
    AdvanceFrameIds(kDirectorUpdate, kDirectorRenderImage);
}

void DirectorManager::SampleFixedTime()
{
    if (TimeManager* time = GetTimeManager())
    {
        m_FixedSample.timeScale = time->GetTimeScale();
        m_FixedSample.deltaTime = time->GetFixedDeltaTime();
        m_FixedSample.unscaledDeltaTime = time->GetFrameUnscaledDeltaTime();
    }
    AdvanceFrameIds(kDirectorFixedUpdate, kDirectorFixedUpdatePostPhysics);
}

void DirectorManager::UpdateDspClock(DirectorTimeSample& sample)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
    {
        sample.ResetDspTracking();
        return;
    }
    if (sample.sampleRate == 0)
    {
        sample.sampleRate = uint32_t(audio->GetOutputSampleRate());
        if (sample.dspBufferSize == 0)
            sample.dspBufferSize = uint32_t(audio->GetMixerBlockLength());
    }
    const uint64_t clock = audio->GetDSPClock();
    if (sample.lastDspClock == 0)
        sample.lastDspClock = clock;
    double advance = double(sample.sampleRate) * double(sample.unscaledDeltaTime);
    AddWithCarry(sample.idealPosition, sample.idealPositionFraction, advance);
    if (std::fabs(double(int64_t(sample.idealPosition - clock))) > 2.0 * double(sample.dspBufferSize))
    {
        sample.idealPosition = clock;
        sample.idealPositionFraction = 0.0;
    }
    if (sample.dspPosition == 0)
    {
        sample.dspPositionFraction = 0.0;
        sample.dspDrift = 0.0;
        advance = 0.0;
        sample.dspPosition = clock;
    }
    if (clock != sample.lastDspClock)
        sample.dspDrift = 0.5 * sample.dspDrift + 0.5 * double(int32_t(clock - sample.dspPosition));
    const double correction = std::fabs(sample.dspDrift) > double(sample.dspBufferSize / 2)
        ? sample.dspDrift * double(sample.unscaledDeltaTime) * 0.5
        : 0.0;
    const double step = std::max(advance + correction, 0.0);
    AddWithCarry(sample.dspPosition, sample.dspPositionFraction, step);
    sample.dspDeltaTime = sample.sampleRate != 0 ? float(step / double(sample.sampleRate)) : 0.0f;
    sample.lastDspClock = clock;
}

bool DirectorManager::DrainChanges()
{
    m_DrainedChanges.clear();
    for (AtomicNode* node = m_Changes->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->next;
        m_DrainedChanges.push_back(static_cast<GraphChange*>(node));
        node = next;
    }
    return !m_DrainedChanges.empty();
}

void DirectorManager::ApplyChange(PlayableGraph* graph, int32_t kind, bool& changed)
{
    ++graph->m_FrameId;
    switch (kind)
    {
        case kGraphChangePlay:
            graph->RemoveFromList();
            graph->PrepareFrame(kFrameGraphStart, 0, 0, false, 0.0);
            ++graph->m_FrameId;
            m_PlayingGraphs.PushBack(*graph);
            changed = true;
            break;
        case kGraphChangeStop:
            graph->RemoveFromList();
            graph->PrepareFrame(kFrameGraphStop, 0, 0, false, 0.0);
            m_StoppedGraphs.PushBack(*graph);
            changed = true;
            break;
        case kGraphChangeDestroy:
            graph->RemoveFromList();
            graph->PrepareFrame(kFrameGraphDestroy, 0, 0, false, 0.0);
            graph->DestroyAll();
            graph->~PlayableGraph();
            FreeWithLabel(graph, kMemDirector);
            changed = true;
            break;
        case kGraphChangeRecomputeJobs:
        {
            const bool allowed = graph->AllPlayablesRunInJobs();
            changed = changed || allowed != graph->HasFlag(kGraphJobsAllowed);
            graph->SetFlag(kGraphJobsAllowed, allowed);
            break;
        }
        case kGraphChangeWithdrawJobs:
            graph->SetFlag(kGraphJobsAllowed, false);
            changed = true;
            break;
        default:
            break;
    }
}

void DirectorManager::ProcessChanges()
{
    if (m_ApplyingChanges)
        return;
    m_ApplyingChanges = 1;
    bool changed = false;
    // Changes posted while the last pass runs stay queued for the next step.
    for (int32_t drain = 0; drain < kMaxChangeDrains && DrainChanges(); ++drain)
    {
        for (size_t index = m_DrainedChanges.size(); index-- > 0;)
        {
            GraphChange* change = m_DrainedChanges[index];
            PlayableGraph* graph = change->graph;
            const int32_t kind = change->kind;
            FreeWithLabel(change, kMemTempJobAlloc);
            ApplyChange(graph, kind, changed);
        }
    }
    m_DrainedChanges.clear();
    if (changed)
        RebuildPhaseLists();
    m_ApplyingChanges = 0;
}

void DirectorManager::RebuildPhaseLists()
{
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        m_JobLists[phase].clear();
        m_MainLists[phase].clear();
        m_CallbackGroups[phase].clear();
    }
    for (ListElement* link = m_PlayingGraphs.next; link != &m_PlayingGraphs; link = link->next)
    {
        PlayableGraph* graph = FromLink<PlayableGraph>(link);
        DirectorGraphEntry entry = { DirectorTimeSample(), graph };
        const int32_t phase = graph->GetPhase();
        (graph->HasFlag(kGraphJobsAllowed) ? m_JobLists[phase] : m_MainLists[phase]).push_back(entry);
        ListElement& outputs = graph->GetOutputs();
        for (ListElement* outputLink = outputs.next; outputLink != &outputs; outputLink = outputLink->next)
        {
            PlayableOutput* output = FromLink<PlayableOutput>(outputLink);
            m_CollectedCallbacks.clear();
            output->CollectPhaseCallbacks(m_CollectedCallbacks);
            for (const OutputPhaseCallbackEntry& pair : m_CollectedCallbacks)
            {
                if (pair.phase < 0 || pair.phase >= kDirectorPhaseCount)
                    continue;
                dynamic_array<DirectorCallbackGroup>& groups = m_CallbackGroups[pair.phase];
                DirectorCallbackGroup* group = nullptr;
                for (DirectorCallbackGroup& candidate : groups)
                    if (candidate.callback == pair.callback)
                        group = &candidate;
                if (group == nullptr)
                {
                    groups.push_back(DirectorCallbackGroup{ pair.callback, dynamic_array<PlayableOutput*>(kMemDynamicArray) });
                    group = &groups.back();
                }
                group->outputs.push_back(output);
            }
        }
    }
}

namespace
{
void PrepareGraph(const DirectorTimeSample& sample, PlayableGraph& graph, bool inJob)
{
    double delta = 0.0;
    switch (graph.GetTimeSource())
    {
        case kGraphTimeUnscaledGameTime: delta = sample.unscaledDeltaTime; break;
        case kGraphTimeGameTime: delta = sample.deltaTime; break;
        case kGraphTimeDSPClock: delta = sample.dspDeltaTime; break;
        default: break;
    }
    const uint64_t ticks = graph.GetTimeSource() == kGraphTimeDSPClock ? sample.dspPosition : sample.idealPosition;
    graph.PrepareFrame(kFrameUpdate, ticks, int32_t(sample.sampleRate), inJob, delta);
}

// An entry's first output, null when it has none; only for starting loads.
const PlayableOutput* PrefetchableOutput(const DirectorGraphEntry& entry)
{
    const ListElement& outputs = entry.graph->GetOutputs();
    return outputs.next != &outputs ? static_cast<const PlayableOutput*>(outputs.next) : nullptr;
}

// The playable an entry's first output starts from, as far as the handle node says; only for
// starting loads, never for the traversal itself.
const Playable* PrefetchableSource(const DirectorGraphEntry& entry)
{
    const PlayableOutput* output = PrefetchableOutput(entry);
    const HandleNode* node = output != nullptr ? output->GetSourceHandle().node : nullptr;
    return node != nullptr ? static_cast<const Playable*>(node->target) : nullptr;
}

// Starts loading, for each input of the playable, what the given member of Playable starts
// loading; the inputs' own fields were requested one graph earlier.
template<void (Playable::*Prefetch)() const>
__attribute__((always_inline)) inline void PrefetchInputs(const Playable& playable)
{
    for (int32_t input = 0; input < playable.GetInputCount(); ++input)
        if (const Playable* child = playable.GetInput(input).source)
            (child->*Prefetch)();
}

// Preparing a graph starts with a chain of dependent loads (graph, output, source handle node,
// source playable, its input list, its inputs, their input lists, their inputs) that the
// processor cannot overlap with the graph before. Before preparing entries[index], this starts
// those loads for the graphs that follow, one link further for each nearer graph: every link read
// here was requested one graph earlier and has arrived meanwhile. Forced inline: the compiler
// takes a separate function that only reads and prefetches for one without effect, and drops
// the call.
__attribute__((always_inline)) inline void PrefetchGraphHeads(const DirectorGraphEntry* entries, int32_t index, int32_t count)
{
    if (index + 8 < count)
        entries[index + 8].graph->PrefetchFrameFields();
    if (index + 7 < count)
        if (const PlayableOutput* output = PrefetchableOutput(entries[index + 7]))
            output->PrefetchFrameFields();
    if (index + 6 < count)
        if (const PlayableOutput* output = PrefetchableOutput(entries[index + 6]))
            if (const HandleNode* node = output->GetSourceHandle().node)
                __builtin_prefetch(&node->version);
    if (index + 5 < count)
        if (const Playable* source = PrefetchableSource(entries[index + 5]))
            source->PrefetchStepFields();
    if (index + 4 < count)
        if (const Playable* source = PrefetchableSource(entries[index + 4]))
            source->PrefetchInputList();
    if (index + 3 < count)
        if (const Playable* source = PrefetchableSource(entries[index + 3]))
            PrefetchInputs<&Playable::PrefetchStepFields>(*source);
    if (index + 2 < count)
        if (const Playable* source = PrefetchableSource(entries[index + 2]))
            PrefetchInputs<&Playable::PrefetchInputList>(*source);
    if (index + 1 < count)
        if (const Playable* source = PrefetchableSource(entries[index + 1]))
            for (int32_t input = 0; input < source->GetInputCount(); ++input)
                if (const Playable* child = source->GetInput(input).source)
                    PrefetchInputs<&Playable::PrefetchStepFields>(*child);
}

void RunJobChunk(DirectorJobRun& run, int32_t chunk)
{
    const int64_t count = run.entryCount;
    const int32_t first = int32_t(count * chunk / run.chunkCount);
    const int32_t last = int32_t(count * (chunk + 1) / run.chunkCount);
    bool sourceChanged = false;
    for (int32_t index = first; index < last; ++index)
    {
        PrefetchGraphHeads(run.entries, index, last);
        PrepareGraph(run.entries[index].sample, *run.entries[index].graph, true);
        sourceChanged = sourceChanged || run.entries[index].graph->HasSourceChanges();
    }
    if (sourceChanged)
        run.chunkSourceChanged[chunk] = 1;
    run.chunksDone.fetch_add(1, std::memory_order_release);
}

// The calling thread's own lane first, then whatever the other lanes still hold; answers how
// many chunks it took from other lanes.
int32_t TakeJobChunks(DirectorJobRun& run, int32_t home)
{
    for (int32_t chunk; (chunk = TakeChunk(run.lanes[home], true)) >= 0;)
        RunJobChunk(run, chunk);
    int32_t helped = 0;
    for (int32_t step = 1; step < run.laneCount; ++step)
    {
        DirectorJobLane& lane = run.lanes[(home + step) % run.laneCount];
        for (int32_t chunk; (chunk = TakeChunk(lane, false)) >= 0; ++helped)
            RunJobChunk(run, chunk);
    }
    return helped;
}
}

void DirectorManager::PrepareJobEntries(void* userData, uint32_t)
{
    DirectorJobRun& run = *static_cast<DirectorJobRun*>(userData);
    TakeJobChunks(run, CallingThreadLane(run.laneCount));
}

void DirectorManager::RunJobList(dynamic_array<DirectorGraphEntry>& jobs, int32_t phase)
{
    DirectorJobRun& run = *m_JobRun;
    const int32_t count = int32_t(jobs.size());
    const int32_t lanes = std::min(GetJobWorkerCount() + 1, int32_t(kMaxJobLanes));
    run.entries = jobs.data();
    run.entryCount = count;
    run.chunkCount = std::clamp(count / kMinGraphsPerJobChunk, 1, lanes * kJobChunksPerLane);
    run.laneCount = std::min(lanes, run.chunkCount);
    if (run.fittedChunkCount[phase] != run.chunkCount)
    {
        run.fittedChunkCount[phase] = run.chunkCount;
        run.mainLaneChunks[phase] = run.chunkCount / run.laneCount;
    }
    // Lane 0 is the main thread's; the workers' lanes share the rest evenly.
    const int32_t mainChunks = run.laneCount > 1 ? run.mainLaneChunks[phase] : run.chunkCount;
    run.lanes[0].chunks.store(PackChunks(0, uint32_t(mainChunks)), std::memory_order_relaxed);
    for (int32_t lane = 1; lane < run.laneCount; ++lane)
    {
        const int32_t rest = run.chunkCount - mainChunks;
        const uint32_t front = uint32_t(mainChunks + rest * (lane - 1) / (run.laneCount - 1));
        const uint32_t back = uint32_t(mainChunks + rest * lane / (run.laneCount - 1));
        run.lanes[lane].chunks.store(PackChunks(front, back), std::memory_order_relaxed);
    }
    std::fill(run.chunkSourceChanged, run.chunkSourceChanged + run.chunkCount, uint8_t(0));
    run.chunksDone.store(0, std::memory_order_relaxed);

    // The workers take part through one parallel job, an iteration for each lane but the main
    // thread's; the main thread takes its own lane meanwhile instead of waiting idle.
    JobFence fence;
    if (run.laneCount > 1)
        ScheduleParallelJob(fence, PrepareJobEntries, &run, run.laneCount - 1, nullptr);
    const int32_t helped = TakeJobChunks(run, 0);
    const bool othersLast = run.chunksDone.load(std::memory_order_acquire) < run.chunkCount;
    for (int32_t round = 0; round < kJobChunkSpinRounds && run.chunksDone.load(std::memory_order_acquire) < run.chunkCount; ++round)
        ProcessorYield();
    CompleteJobFence(fence);
    // Next time the main thread's lane grows by the chunks it took from the others, or by one when
    // it had to wait for them, and shrinks by one when it finished last.
    if (run.laneCount > 1)
    {
        const int32_t grown = mainChunks + (helped > 0 ? helped : othersLast ? 1 : -1);
        run.mainLaneChunks[phase] = std::clamp(grown, 1, run.chunkCount);
    }
}

void DirectorManager::RunPhase(int32_t phase)
{
    if (phase < 0 || phase >= kDirectorPhaseCount)
        return;
    const DirectorTimeSample& sample = phase <= kDirectorFixedUpdatePostPhysics ? m_FixedSample : m_FrameSample;
    dynamic_array<DirectorGraphEntry>& jobs = m_JobLists[phase];
    dynamic_array<DirectorGraphEntry>& main = m_MainLists[phase];
    if (!jobs.empty())
    {
        for (DirectorGraphEntry& entry : jobs)
            entry.sample = sample;
        RunJobList(jobs, phase);
        // Only chunks with a graph that has an output to notify are walked again.
        const DirectorJobRun& run = *m_JobRun;
        for (int32_t chunk = 0; chunk < run.chunkCount; ++chunk)
        {
            if (!run.chunkSourceChanged[chunk])
                continue;
            const int32_t last = int32_t(int64_t(run.entryCount) * (chunk + 1) / run.chunkCount);
            for (int32_t index = int32_t(int64_t(run.entryCount) * chunk / run.chunkCount); index < last; ++index)
                jobs[index].graph->NotifySourceChanges();
        }
    }
    // Main-thread graphs read the manager's sample itself; only jobs need their own copies. The
    // notification pass runs when a prepared graph has an output to notify or a script replaced
    // some output's source meanwhile.
    const uint32_t replacements = PlayableOutput::GetSourceReplacementCount();
    bool sourceChanged = false;
    for (int32_t index = 0; index < int32_t(main.size()); ++index)
    {
        PrefetchGraphHeads(main.data(), index, int32_t(main.size()));
        PrepareGraph(sample, *main[index].graph, false);
        sourceChanged = sourceChanged || main[index].graph->HasSourceChanges();
    }
    if (!sourceChanged && PlayableOutput::GetSourceReplacementCount() == replacements)
        return;
    for (DirectorGraphEntry& entry : main)
        entry.graph->NotifySourceChanges();
}

void DirectorManager::RunPhaseCallbacks(int32_t phase)
{
    if (phase < 0 || phase >= kDirectorPhaseCount)
        return;
    for (const DirectorCallbackGroup& group : m_CallbackGroups[phase])
        group.callback(group.outputs);
}

void DirectorManager::DeferredEvaluate()
{
    for (const HPlayableGraph& handle : m_DeferredEvaluations)
    {
        PlayableGraph* graph = handle.Get();
        if (graph == nullptr || !graph->HasFlag(kGraphEvaluationRequested))
            continue;
        const uint64_t ticks = graph->GetTimeSource() == kGraphTimeDSPClock ? m_FrameSample.dspPosition : m_FrameSample.idealPosition;
        graph->Evaluate(ticks, int32_t(m_FrameSample.sampleRate), 0.0);
    }
    m_DeferredEvaluations.clear();
    ProcessChanges();
}

void DirectorManager::LateFlush()
{
    for (ListElement* link = m_PlayingGraphs.next; link != &m_PlayingGraphs; link = link->next)
        FromLink<PlayableGraph>(link)->FlushDestroyed();
    ProcessChanges();
}

void DirectorManager::SetPaused(bool paused)
{
    m_Paused = paused ? 1 : 0;
    for (ListElement* link = m_PlayingGraphs.next; link != &m_PlayingGraphs; link = link->next)
        FromLink<PlayableGraph>(link)->NotifyPause();
    if (paused)
        return;
    m_FrameSample.ResetDspTracking();
    m_FixedSample.ResetDspTracking();
}

void DirectorManager::ResetTimeSources()
{
    m_FrameSample.ResetDspTracking();
    m_FixedSample.ResetDspTracking();
    m_ZeroNextDelta = 1;
}

int16_t DirectorManager::LookupMethodTable(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    auto found = m_MethodCache.find(klass);
    if (found != m_MethodCache.end())
        return found->second;
    const CoreScriptingClasses* core = PeekCoreScriptingClasses();
    ScriptingClassPtr behaviourClass = core != nullptr ? core->Class(kCorePlayableBehaviour) : nullptr;
    ScriptingClassPtr stop = klass;
    while (stop != behaviourClass && GetScriptingClassParent(stop) != nullptr)
        stop = GetScriptingClassParent(stop);
    ScriptingClassPtr effective = klass;
    while (effective != stop && IsScriptingClassGenericDefinition(effective) && GetScriptingClassParent(effective) != nullptr)
        effective = GetScriptingClassParent(effective);
    found = m_MethodCache.find(effective);
    if (found != m_MethodCache.end())
        return found->second;
    PlayableMethodTable table;
    bool any = false;
    for (int32_t method = 0; method < kPlayableMethodCount; ++method)
    {
        for (ScriptingClassPtr searched = effective; searched != nullptr && searched != stop; searched = GetScriptingClassParent(searched))
        {
            table.methods[method] = FindScriptingMethodByName(searched, kPlayableMethodNames[method]);
            if (table.methods[method] != nullptr)
                break;
        }
        any = any || table.methods[method] != nullptr;
    }
    if (!any)
    {
        m_MethodCache[effective] = -1;
        return -1;
    }
    m_MethodTables.push_back(table);
    const int16_t index = int16_t((int32_t(m_MethodTables.size()) << 2) | m_MethodCacheGeneration);
    m_MethodCache[effective] = index;
    return index;
}

const PlayableMethodTable& DirectorManager::ResolveMethodTable(int16_t index) const
{
    if (index < 1 || (index & 3) != m_MethodCacheGeneration)
        return m_EmptyMethodTable;
    const size_t position = size_t((index >> 2) - 1);
    return position < m_MethodTables.size() ? m_MethodTables[position] : m_EmptyMethodTable;
}

void DirectorManager::ClearMethodCache()
{
    m_MethodCache.clear();
    m_MethodTables.clear();
    m_MethodCacheGeneration = uint8_t((m_MethodCacheGeneration + 1) & 3);
}
