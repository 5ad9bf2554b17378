#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class Playable;
class PlayableOutput;

// Graphs and outputs start on a cache line of this size.
constexpr size_t kDirectorCacheLineSize = 64;

enum PlayableGraphFlags : uint8_t
{
    kGraphPlaying = 0x1,
    kGraphEvaluationRequested = 0x2,
    kGraphJobsAllowed = 0x4,
    kGraphTopologyChanged = 0x8,
};

// Owns playables and outputs. Created stopped; play, stop and destroy are requests that the
// director applies at its next step. Main thread only.
class PlayableGraph : public ListElement
{
public:
    // A new graph in the director's stopped list.
    static PlayableGraph* Create(const char* name = "");

    HPlayableGraph GetHandle() { return GetOrCreateHandle(m_HandleNode, kHandleNodeGraph, this); }

    // Appends the playable; the caller withdraws job permission when it cannot run in a job.
    void AddPlayable(Playable* playable);
    // Allocates (label "Director", alignment 16), constructs, adds and withdraws job permission
    // when needed.
    template<class T, class... Args>
    T* CreatePlayable(Args&&... args);
    // Takes ownership of an output created for this graph.
    void AddOutput(PlayableOutput* output);
    template<class T, class... Args>
    T* CreateOutput(Args&&... args);

    static bool Connect(Playable* source, int32_t sourcePort, Playable* destination, int32_t destinationInput);
    static void Disconnect(Playable* playable, int32_t inputIndex);
    void DestroyPlayable(const HPlayable& handle);
    void DestroySubgraph(const HPlayable& handle);
    void DestroyAll();
    void FlushDestroyed();

    void Play();
    void Stop();
    // Invalidates the handle at once; the director destroys the graph at its next step.
    void Destroy();
    void SetTimeSource(int32_t source);
    void SetPhase(int32_t phase);
    void WithdrawJobPermission();
    void RequestJobRecompute();
    // Whether every playable can run in a job.
    bool AllPlayablesRunInJobs() const;

    // One traversal of every output.
    void PrepareFrame(int32_t evaluationType, uint64_t ticks, int32_t tickRate, bool inJob, double delta);
    // Immediate evaluation: an Evaluate traversal and the callbacks of all seven phases.
    void Evaluate(uint64_t ticks, int32_t tickRate, double delta);

    void MarkTopologyChanged() { m_Flags |= kGraphTopologyChanged; }
    bool HasFlag(uint8_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint8_t flag, bool set) { m_Flags = set ? (m_Flags | flag) : (m_Flags & ~flag); }
    int32_t GetTimeSource() const { return m_TimeSource; }
    int32_t GetPhase() const { return m_Phase; }
    int32_t GetPlayableCount() const { return m_PlayableCount; }
    double GetLastDeltaTime() const { return m_LastDeltaTime; }
    const core::string& GetName() const { return m_Name; }
    ListElement& GetPlayables() { return m_Playables; }
    ListElement& GetOutputs() { return m_Outputs; }
    int32_t GetOutputCount() const;
    PlayableOutput* GetOutput(int32_t index) const;
    // The source-changed notification for every output that awaits one.
    void NotifySourceChanges();
    // Whether an output awaits that notification.
    bool HasSourceChanges() const;
    // Calls every playable's pause notification.
    void NotifyPause();
    // Starts loading the fields PrepareFrame reads first.
    void PrefetchFrameFields() const
    {
        __builtin_prefetch(&m_FrameId);
        __builtin_prefetch(&m_Evaluating);
    }

    uint64_t m_FrameId = 0xdeadbeef;

private:
    friend class DirectorManager;

    explicit PlayableGraph(const char* name);
    ~PlayableGraph();

    void DestroyOutputs();
    void* AllocatePlayableMemory(size_t size, size_t alignment);

    // What preparing a frame reads comes first, beside the frame id.
    ListElement m_Outputs;
    double m_LastDeltaTime = 0.0;
    int32_t m_TimeSource = kGraphTimeDSPClock;
    uint8_t m_Flags = kGraphJobsAllowed | kGraphTopologyChanged;
    uint8_t m_Evaluating = 0;  // recursion guard of PrepareFrame and Evaluate
    int32_t m_Phase = kDirectorUpdate;
    int32_t m_PlayableCount = 0;
    HandleNode* m_HandleNode = nullptr;
    ListElement m_Playables;
    dynamic_array<HPlayable> m_DestroyQueue;
    ScriptingGCHandle m_ManagedHandle;
    core::string m_Name;
};

template<class T, class... Args>
T* PlayableGraph::CreatePlayable(Args&&... args)
{
    T* playable = new (AllocatePlayableMemory(sizeof(T), 16)) T(std::forward<Args>(args)...);
    playable->SetBaseOperations(T::template BaseOperationsOf<T>());
    AddPlayable(playable);
    if (!playable->CanRunInJob())
        WithdrawJobPermission();
    return playable;
}

template<class T, class... Args>
T* PlayableGraph::CreateOutput(Args&&... args)
{
    // Line-aligned, so that the fields a traversal reads first share one cache line.
    T* output = new (AllocatePlayableMemory(sizeof(T), kDirectorCacheLineSize)) T(std::forward<Args>(args)...);
    AddOutput(output);
    return output;
}
