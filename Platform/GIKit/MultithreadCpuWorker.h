#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/GIKit/GIKitBlocks.h"
#include "Platform/GIKit/GIKitCommandQueue.h"
#include "Platform/GIKit/GIKitCommands.h"
#include "Platform/GIKit/GIKitObjects.h"
#include "Platform/GIKit/GIKitSolver.h"
#include "Platform/GIKit/GIKitTypes.h"

namespace Enlighten
{
// The first index of the sorted keys whose key is not less than guid.
inline int32_t LowerBoundGuid(const std::vector<Geo::GeoGuid>& keys, Geo::GeoGuid guid)
{
    size_t low = 0;
    size_t high = keys.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (keys[middle] < guid)
            low = middle + 1;
        else
            high = middle;
    }
    return static_cast<int32_t>(low);
}

// Records of one kind by GUID: sorted keys with a parallel array of values.
template<class V>
class GuidKeyedRecords
{
public:
    // The index of guid, or -1.
    int32_t Find(Geo::GeoGuid guid) const
    {
        const int32_t index = LowerBoundGuid(m_Keys, guid);
        return index < static_cast<int32_t>(m_Keys.size()) && m_Keys[index] == guid ? index : -1;
    }
    // The record of guid; null when absent.
    const V* Get(Geo::GeoGuid guid) const
    {
        const int32_t index = Find(guid);
        return index >= 0 ? &m_Values[index] : nullptr;
    }
    // Stores the record under guid, replacing an existing one; the slot it now lives in.
    V& Put(Geo::GeoGuid guid, V value)
    {
        const int32_t index = LowerBoundGuid(m_Keys, guid);
        if (index < static_cast<int32_t>(m_Keys.size()) && m_Keys[index] == guid)
            return m_Values[index] = std::move(value);
        m_Keys.insert(m_Keys.begin() + index, guid);
        return *m_Values.insert(m_Values.begin() + index, std::move(value));
    }
    // False when absent.
    bool Remove(Geo::GeoGuid guid)
    {
        const int32_t index = Find(guid);
        if (index < 0)
            return false;
        m_Keys.erase(m_Keys.begin() + index);
        m_Values.erase(m_Values.begin() + index);
        return true;
    }
    const std::vector<V>& Values() const { return m_Values; }
    void Clear()
    {
        m_Keys.clear();
        m_Values.clear();
    }

private:
    std::vector<Geo::GeoGuid> m_Keys;
    std::vector<V> m_Values;  // parallel to m_Keys
};

// Objects of one kind by GUID, held by pointer.
template<class T>
class GuidKeyedTable
{
public:
    int32_t Find(Geo::GeoGuid guid) const { return m_Records.Find(guid); }
    T* Get(Geo::GeoGuid guid) const
    {
        T* const* object = m_Records.Get(guid);
        return object != nullptr ? *object : nullptr;
    }
    // Stores the object under guid; returns the one it replaced (or null).
    T* Set(Geo::GeoGuid guid, T* object)
    {
        T* previous = Get(guid);
        m_Records.Put(guid, object);
        return previous;
    }
    // Null when absent.
    T* Remove(Geo::GeoGuid guid)
    {
        T* object = Get(guid);
        m_Records.Remove(guid);
        return object;
    }
    int32_t GetSize() const { return static_cast<int32_t>(m_Records.Values().size()); }
    T* At(int32_t index) const { return m_Records.Values()[index]; }
    void Clear() { m_Records.Clear(); }

private:
    GuidKeyedRecords<T*> m_Records;
};

// The worker's copy of one light.
struct LightRecord
{
    LightRecord() : spot() {}

    int32_t kind = kLightPoint;  // LightKind
    union
    {
        DirectionalLight directional;
        PointLight point;
        Spotlight spot;
    };
};

// The worker's copy of an environment's cube, taken when its update command runs.
struct EnvironmentRecord
{
    int32_t resolution = 0;
    std::vector<float> cube;  // EnvironmentFloatCount(resolution) floats
};

// A probe set's solved coefficients, waiting for the main thread to copy them to the host.
struct StagedProbeOutput
{
    Geo::GeoGuid guid;
    float* output = nullptr;  // the host's memory
    std::vector<float> values;
    uint32_t version = 0;     // rises when the solved values change
    bool pending = false;     // values not yet copied to output
};

// The kit's worker: owns systems, probe sets, lights and the environment, runs queued commands
// in order and update passes on a thread of its own. Until that thread runs, commands run at
// once on the caller's thread.
class MultithreadCpuWorker
{
public:
    explicit MultithreadCpuWorker(const UpdateManagerProperties& properties);
    // Stops the thread and releases every object, the thread group included.
    ~MultithreadCpuWorker();
    MultithreadCpuWorker(const MultithreadCpuWorker&) = delete;
    MultithreadCpuWorker& operator=(const MultithreadCpuWorker&) = delete;

    bool IsValid() const { return m_Valid; }
    bool IsWorkerThreadRunning() const { return m_ThreadRunning.load(); }
    // Starts the thread, which starts the thread group; no effect while it runs.
    void StartThread();
    // Runs what is queued, stops the thread group and ends the thread.
    void StopThread();

    CommandQueue& GetCommandQueue() { return m_Queue; }
    // Wakes the thread to run what has been committed.
    void SignalCommandEvent();

    // Operations that commands run.
    void ApplyLightUpdate(const LightCommandDescriptor& descriptor);
    void RemoveLight(const Geo::GeoGuid& guid);
    void CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info);
    void AddSystem(BaseSystem* const& system);
    void RemoveSystem(const Geo::GeoGuid& guid);
    void AddProbeSet(BaseProbeSet* const& probeSet);
    void RemoveProbeSet(const Geo::GeoGuid& guid);
    void ReleaseSolutionSpace(SolutionSpace* const& space);
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void SetUpdateCounters(const int32_t& counter);
    void UpdateEnvironment(const struct EnvironmentUpdate& update);
    void RemoveEnvironment(const Geo::GeoGuid& guid);
    void RefreshAll(const int32_t& unused);
    void RunUpdatePass(const int32_t& unused);

    // Runs the next task of the current phase for the given pool thread; false when none is left.
    bool ExecuteTaskForThread(uint32_t threadIndex);

    // Worker-side state; read only where the worker does not run (before its thread, after a flush).
    GuidKeyedTable<BaseSystem>& GetSystems() { return m_Systems; }
    GuidKeyedTable<BaseProbeSet>& GetProbeSets() { return m_ProbeSets; }
    const LightRecord* FindLight(Geo::GeoGuid guid) const;
    int32_t GetLightCount() const { return static_cast<int32_t>(m_Lights.Values().size()); }
    const UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    const EnvironmentRecord* FindEnvironment(Geo::GeoGuid guid) const;
    int32_t GetCubeMapUpdateCounter() const { return m_CubeMapUpdateCounter; }
    uint64_t GetPassesRun() const { return m_PassesRun.load(); }
    int32_t GetPassesInFlight() const { return m_PassesInFlight.load(); }
    // The worker properties' pass limit, readable from any thread.
    int32_t GetPassLimit() const { return m_PassLimit.load(); }
    void CountQueuedPass() { m_PassesInFlight.fetch_add(1); }
    // The phase names of the last pass, in order, for inspection.
    const std::vector<const char*>& GetPhaseNames() const { return m_PhaseNames; }

    // Objects removed on the worker and waiting for the main thread to release them.
    void ReleaseFinishedObjects();
    // Main thread: copies solved probe coefficients to the hosts' memory, so that readers never
    // see half-written output.
    void CommitOutputs();
    // The version of a probe set's solved output; 0 before its first solve or when unknown.
    uint32_t GetProbeOutputVersion(Geo::GeoGuid guid);

    // Test hook: a paused worker runs neither commands nor passes; pausing waits until the thread
    // finished what it was running.
    void SetPaused(bool paused);

private:
    void ThreadMain();
    void RunPhase(const char* name, int32_t taskCount, int32_t phase);
    void RunTask(int32_t phase, int32_t task);
    void Finish(Geo::IGeoReleasable* object);
    void SolveProbeSet(const BaseProbeSet& probeSet);
    void LightSystem(BaseSystem& system);
    void SolveSystem(BaseSystem& system);

    UpdateManagerProperties m_Properties;
    UpdateManagerWorkerProperties m_WorkerProperties;
    CommandQueue m_Queue;
    GuidKeyedTable<BaseSystem> m_Systems;
    GuidKeyedTable<BaseProbeSet> m_ProbeSets;
    GuidKeyedRecords<LightRecord> m_Lights;
    GuidKeyedRecords<EnvironmentRecord> m_Environments;
    int32_t m_CubeMapUpdateCounter = kUpdateAlways;

    // Phase state for the pool: the shared task list is [0, m_PhaseTaskCount).
    std::vector<TaskProcessor> m_Processors;
    std::vector<BaseSystem*> m_PhaseSystems;
    std::vector<BaseProbeSet*> m_PhaseProbeSets;
    std::atomic<int32_t> m_NextTask = 0;
    int32_t m_PhaseTaskCount = 0;
    int32_t m_Phase = 0;
    std::vector<const char*> m_PhaseNames;

    // The systems the worker holds, for the main thread's commit; the lock keeps a system from
    // being finished or its solution space freed while the commit reads it.
    std::mutex m_HostSystemsMutex;
    std::vector<BaseSystem*> m_HostSystems;

    std::mutex m_OutputMutex;
    std::vector<StagedProbeOutput> m_StagedProbeOutputs;  // guarded by m_OutputMutex

    std::mutex m_FinishedMutex;
    std::vector<Geo::IGeoReleasable*> m_Finished;

    std::thread m_Thread;
    std::mutex m_EventMutex;
    std::condition_variable m_Event;
    std::condition_variable m_Idle;  // the thread went to sleep
    std::atomic<bool> m_EventSignalled = false;
    std::atomic<bool> m_Sleeping = false;  // the thread waits on m_Event
    bool m_QuitRequested = false;
    bool m_Paused = false;
    std::atomic<bool> m_ThreadRunning = false;
    std::atomic<int32_t> m_PassesInFlight = 0;
    std::atomic<int32_t> m_PassLimit = 1;
    std::atomic<uint64_t> m_PassesRun = 0;
    bool m_Valid = false;
};

struct EnvironmentUpdate
{
    Geo::GeoGuid guid;
    int32_t resolution;
    const float* data;
};

template<class Target>
Target* FindCommandTarget(MultithreadCpuWorker* worker, Geo::GeoGuid guid);

template<>
inline BaseSystem* FindCommandTarget<BaseSystem>(MultithreadCpuWorker* worker, Geo::GeoGuid guid)
{
    return worker->GetSystems().Get(guid);
}

template<>
inline BaseProbeSet* FindCommandTarget<BaseProbeSet>(MultithreadCpuWorker* worker, Geo::GeoGuid guid)
{
    return worker->GetProbeSets().Get(guid);
}

template<class LightType>
void UpdateLightCommandGeneric<LightType>::Execute(MultithreadCpuWorker* worker) const
{
    worker->ApplyLightUpdate(Describe());
}

template<class Target, class Value>
void SetParameterCommand<Target, Value>::Execute(MultithreadCpuWorker* worker) const
{
    Target* target = FindCommandTarget<Target>(worker, m_Target);
    if (target == nullptr)
        return;
    const Value copy = m_Value;
    (target->*m_Setter)(copy);
}

template<class Parameter>
void WorkerFunctionParameterCommand<Parameter>::Execute(MultithreadCpuWorker* worker) const
{
    (worker->*m_Function)(m_Parameter);
}

// The enqueue road every command takes: copied into the queue while the worker thread runs,
// run at once on the caller's thread before it does.
template<class CommandType>
void EnqueueWorkerCommand(MultithreadCpuWorker* worker, const CommandType& command)
{
    static_assert(sizeof(CommandType) <= kCommandSlotSize, "command larger than a queue slot");
    if (!worker->IsWorkerThreadRunning())
    {
        command.Execute(worker);
        return;
    }
    void* slot = worker->GetCommandQueue().Reserve();
    new (slot) CommandType(command);
    worker->GetCommandQueue().Commit();
    worker->SignalCommandEvent();
}
}
