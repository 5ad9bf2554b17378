/*
 * Runs the lighting solve: commands change the held systems, probe sets, lights and environments,
 * and a pass command works through them in phases. A pass lights the sample points of each due
 * system, then solves systems and probe sets from that input and the environments, spread over the
 * thread group if there is one. Solvers only stage their results; CommitOutputs copies them to
 * host memory from the main thread. Beside the event's mutex, three others guard what both sides
 * touch: the host list of systems, the staged probe output and the finished objects, which wait
 * there for ReleaseFinishedObjects.
 */
#include "Platform/GIKit/MultithreadCpuWorker.h"

#include <cstring>

#include "Platform/GIKit/GIKitAlbedo.h"
#include "Platform/GIKit/GeoAllocator.h"

namespace
{
constexpr uint32_t kQueueSlotCount = 2048;

enum Phase : int32_t
{
    kPhaseInputLighting = 0,
    kPhaseSolvers = 1,
    kPhaseInterpolation = 2,
};

const char* const kPhaseLabels[] = { "Enlighten Input Lighting", "Enlighten Solvers", "Enlighten Dynamic Object Interpolation" };

size_t LightRecordSize(int32_t kind)
{
    switch (kind)
    {
        case Enlighten::kLightDirectional: return sizeof(Enlighten::DirectionalLight);
        case Enlighten::kLightPoint: return sizeof(Enlighten::PointLight);
        default: return sizeof(Enlighten::Spotlight);
    }
}

// The kind is read from the first bytes of the raw record. A value outside the range from spot to
// directional counts as a point light, which also settles how many bytes ApplyLightUpdate copies.
int32_t LightKindOf(const Enlighten::LightCommandDescriptor& descriptor)
{
    int32_t kind = 0;
    std::memcpy(&kind, descriptor.record, sizeof(kind));
    return kind >= Enlighten::kLightSpot && kind <= Enlighten::kLightDirectional ? kind : Enlighten::kLightPoint;
}
}

namespace Enlighten
{
MultithreadCpuWorker::MultithreadCpuWorker(const UpdateManagerProperties& properties)
    : m_Properties(properties)
{
    m_Valid = m_Queue.Init(kQueueSlotCount);
}

MultithreadCpuWorker::~MultithreadCpuWorker()
{
    // The thread must be gone before the queue is drained here, as commands touch the same
    // containers. Draining can finish further objects, so the finished list is emptied after it,
    // and the thread group goes last because the thread still uses it until the join.
    StopThread();
    m_Queue.Drain(this);
    for (int32_t i = 0; i < m_Systems.GetSize(); ++i)
        m_Systems.At(i)->Release();
    for (int32_t i = 0; i < m_ProbeSets.GetSize(); ++i)
        m_ProbeSets.At(i)->Release();
    m_Systems.Clear();
    m_ProbeSets.Clear();
    ReleaseFinishedObjects();
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Release();
}

void MultithreadCpuWorker::StartThread()
{
    if (m_ThreadRunning.load() || !m_Valid)
        return;
    {
        std::lock_guard<std::mutex> lock(m_EventMutex);
        // Left true by an earlier StopThread; without the reset a restarted thread would quit
        // after one drain.
        m_QuitRequested = false;
    }
    m_ThreadRunning.store(true);
    m_Thread = std::thread(&MultithreadCpuWorker::ThreadMain, this);
}

void MultithreadCpuWorker::StopThread()
{
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_EventMutex);
        m_QuitRequested = true;
        m_Paused = false;
    }
    m_Event.notify_all();
    m_Thread.join();
    m_ThreadRunning.store(false);
}

void MultithreadCpuWorker::SignalCommandEvent()
{
    // Sequentially consistent with the thread's sleeping flag: either the thread sees the signal
    // before it sleeps or it is seen asleep here and woken.
    m_EventSignalled.store(true);
    if (!m_Sleeping.load())
        return;
    // Holding the mutex keeps the notify from falling between the thread's test and its wait,
    // where it would be lost.
    std::lock_guard<std::mutex> lock(m_EventMutex);
    m_Event.notify_one();
}

void MultithreadCpuWorker::SetPaused(bool paused)
{
    // The thread changes m_Sleeping only under this mutex, so true seen here means it is waiting,
    // and m_Paused then keeps it there.
    std::unique_lock<std::mutex> lock(m_EventMutex);
    m_Paused = paused;
    m_Event.notify_all();
    // A pause holds only once the thread has finished what it was running.
    if (paused)
        m_Idle.wait(lock, [this] { return m_Sleeping.load() || !m_ThreadRunning.load(); });
}

void MultithreadCpuWorker::ThreadMain()
{
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    if (group != nullptr)
        group->Start();
    const int32_t threadCount = group != nullptr ? group->GetNumThreads() : 0;
    m_Processors.resize(static_cast<size_t>(threadCount));
    for (int32_t i = 0; i < threadCount; ++i)
        m_Processors[static_cast<size_t>(i)] = { this, m_Properties.m_Limiter, static_cast<uint32_t>(i) };
    for (;;)
    {
        bool quit = false;
        {
            std::unique_lock<std::mutex> lock(m_EventMutex);
            m_Sleeping.store(true);
            m_Idle.notify_all();
            // A signal during a pause stays set, so the commands are picked up when
            // SetPaused(false) notifies.
            m_Event.wait(lock, [this] { return m_QuitRequested || (!m_Paused && m_EventSignalled.load()); });
            m_Sleeping.store(false);
            // Cleared before the drain: a command signalled while the queue is being drained makes
            // the next wait return at once.
            m_EventSignalled.store(false);
            quit = m_QuitRequested;
        }
        // Runs on quit too, so commands queued before the stop are still carried out.
        m_Queue.Drain(this);
        if (quit)
            break;
    }
    if (group != nullptr)
        group->Stop();
}

void MultithreadCpuWorker::ApplyLightUpdate(const LightCommandDescriptor& descriptor)
{
    LightRecord record;
    record.kind = LightKindOf(descriptor);
    std::memcpy(static_cast<void*>(&record.directional), descriptor.record, LightRecordSize(record.kind));
    m_Lights.Put(descriptor.guid, record);
}

void MultithreadCpuWorker::RemoveLight(const Geo::GeoGuid& guid)
{
    m_Lights.Remove(guid);
}

const LightRecord* MultithreadCpuWorker::FindLight(Geo::GeoGuid guid) const
{
    return m_Lights.Get(guid);
}

// The receiver is null in each failing case: unknown system, no input lighting buffer or no
// memory. Otherwise it gets a copy of its own from the kit's allocator, which stays valid when the
// system is relit or removed.
void MultithreadCpuWorker::CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info)
{
    *info.receiver = nullptr;
    const BaseSystem* system = m_Systems.Get(info.systemGuid);
    if (system == nullptr || system->GetInputLightingBuffer() == nullptr)
        return;
    void* copy = GeoAlloc(system->GetInputLightingBufferSize(), 16, "inputBuffer");
    if (copy == nullptr)
        return;
    std::memcpy(copy, system->GetInputLightingBuffer(), system->GetInputLightingBufferSize());
    *info.receiver = copy;
}

// The host list mirrors m_Systems for CommitOutputs on the main thread. A system replaced under
// the same GUID leaves that list before it is finished, both under the mutex, so a commit cannot
// meet a released system.
void MultithreadCpuWorker::AddSystem(BaseSystem* const& system)
{
    BaseSystem* previous = m_Systems.Set(system->GetGuid(), system);
    std::lock_guard<std::mutex> lock(m_HostSystemsMutex);
    if (previous != nullptr)
    {
        std::erase(m_HostSystems, previous);
        Finish(previous);
    }
    m_HostSystems.push_back(system);
}

void MultithreadCpuWorker::RemoveSystem(const Geo::GeoGuid& guid)
{
    BaseSystem* system = m_Systems.Remove(guid);
    if (system == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_HostSystemsMutex);
    std::erase(m_HostSystems, system);
    Finish(system);
}

void MultithreadCpuWorker::AddProbeSet(BaseProbeSet* const& probeSet)
{
    if (BaseProbeSet* previous = m_ProbeSets.Set(probeSet->GetGuid(), probeSet))
        Finish(previous);
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    for (StagedProbeOutput& staged : m_StagedProbeOutputs)
    {
        if (staged.guid != probeSet->GetGuid())
            continue;
        staged.output = probeSet->GetOutput();
        staged.pending = false;
        return;
    }
    StagedProbeOutput staged;
    staged.guid = probeSet->GetGuid();
    staged.output = probeSet->GetOutput();
    m_StagedProbeOutputs.push_back(std::move(staged));
}

void MultithreadCpuWorker::RemoveProbeSet(const Geo::GeoGuid& guid)
{
    if (BaseProbeSet* probeSet = m_ProbeSets.Remove(guid))
        Finish(probeSet);
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    for (size_t i = 0; i < m_StagedProbeOutputs.size(); ++i)
    {
        if (m_StagedProbeOutputs[i].guid != guid)
            continue;
        // Results not yet copied are dropped with the entry, and no later commit writes to the
        // host's output.
        m_StagedProbeOutputs.erase(m_StagedProbeOutputs.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void MultithreadCpuWorker::LightSystem(BaseSystem& system)
{
    const InputWorkspace* workspace = system.GetInputWorkspace();
    if (workspace == nullptr || GetSamplePoints(*workspace) == nullptr)
        return;
    const int32_t pointCount = GetSamplePointCount(*workspace);
    if (!system.PrepareInputLighting(static_cast<uint32_t>(pointCount)))
        return;
    float* input = system.GetInputLightingBuffer();
    const float* samplePoints = GetSamplePoints(*workspace);
    for (int32_t point = 0; point < pointCount; ++point)
    {
        const float* sample = samplePoints + point * kSamplePointFloats;
        // Three floats per point: point 5 fills floats 15 to 17. They are zeroed first because the
        // lights add to them.
        float* rgb = input + point * 3;
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        for (const LightRecord& light : m_Lights.Values())
            AccumulateLight(light, sample, sample + 3, rgb);
    }
    system.MarkInputLightingValid();
}

// Works out each texel from one sample point: the environment along its normal, the lit input
// scaled by albedo, and the cluster's emission. The result is only staged; CommitOutputs brings it
// to the output textures.
void MultithreadCpuWorker::SolveSystem(BaseSystem& system)
{
    SolutionSpace* space = system.GetSolutionSpace();
    const InputWorkspace* workspace = system.GetInputWorkspace();
    if (space == nullptr || workspace == nullptr || space->GetCore() == nullptr)
        return;
    const RadSystemCore& core = *space->GetCore();
    const int32_t texelCount = core.m_MetaData.outputWidth * core.m_MetaData.outputHeight;
    const int32_t* texelPoints = GetTexelSamplePoints(core);
    const int32_t* texelClusters = GetTexelClusters(core);
    const int32_t pointCount = GetSamplePointCount(*workspace);
    const float* samplePoints = GetSamplePoints(*workspace);
    if (texelCount <= 0 || texelPoints == nullptr || samplePoints == nullptr)
        return;
    float faceMeans[6][3];
    const EnvironmentRecord* environment = FindEnvironment(system.GetEnvironmentId());
    ComputeFaceMeans(environment != nullptr ? environment->cube.data() : nullptr, environment != nullptr ? environment->resolution : 0, faceMeans);

    const SystemAlbedoData& albedo = system.GetAlbedoData();
    const float* input = system.GetInputLightingBuffer();
    const float indirect = m_WorkerProperties.m_IndirectOutputScale;
    const float bounce = m_WorkerProperties.m_BounceScale;
    std::vector<float> irradiance(static_cast<size_t>(texelCount) * 3, 0.0f);
    std::vector<float> normals(static_cast<size_t>(texelCount) * 3, 0.0f);
    for (int32_t texel = 0; texel < texelCount; ++texel)
    {
        const int32_t point = texelPoints[texel];
        // The texel stays at zero irradiance and a zero normal.
        if (point < 0 || point >= pointCount)
            continue;
        const int32_t cluster = texelClusters != nullptr ? texelClusters[texel] : 0;
        const float* normal = samplePoints + point * kSamplePointFloats + 3;
        // A cluster past a buffer's count reflects fully and emits nothing.
        const uint8_t* reflected = GetAlbedoEntry(albedo.albedo, cluster);
        const float* emitting = GetEmissiveEntry(albedo.emissive, cluster);
        float seen[3];
        EnvironmentAlong(faceMeans, normal, seen);
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            const float reflect = reflected != nullptr ? reflected[channel] / 255.0f : 1.0f;
            const float emitted = emitting != nullptr ? emitting[channel] : 0.0f;
            const float arriving = input != nullptr ? input[point * 3 + channel] : 0.0f;
            // With indirect 2, environment 0.2, bounce 1, albedo byte 51 (51 / 255 = 0.2), input
            // 2.0 and emission 0.1 this gives 2 * (0.2 + 0.4 + 0.1) = 1.4. The bounce scale acts
            // on the reflected part alone.
            irradiance[static_cast<size_t>(texel) * 3 + static_cast<size_t>(channel)] = indirect * (seen[channel] + bounce * reflect * arriving + emitted);
            normals[static_cast<size_t>(texel) * 3 + static_cast<size_t>(channel)] = normal[channel];
        }
    }
    space->StageSolve(irradiance.data(), normals.data(), texelCount);
}

// The environment is taken as the same everywhere, so it is projected once and the coefficients
// are repeated for each probe.
void MultithreadCpuWorker::SolveProbeSet(const BaseProbeSet& probeSet)
{
    float coefficients[kProbeFloatCount];
    const EnvironmentRecord* environment = FindEnvironment(probeSet.GetEnvironmentId());
    if (environment != nullptr)
        ProjectEnvironmentToSH(environment->cube.data(), environment->resolution, m_WorkerProperties.m_IndirectOutputScale, coefficients);
    else
        ProjectEnvironmentToSH(nullptr, 0, 0.0f, coefficients);
    const size_t count = static_cast<size_t>(probeSet.GetProbeCount()) * kProbeFloatCount;
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = coefficients[i % kProbeFloatCount];

    std::lock_guard<std::mutex> lock(m_OutputMutex);
    for (StagedProbeOutput& staged : m_StagedProbeOutputs)
    {
        if (staged.guid != probeSet.GetGuid())
            continue;
        // Version 0 marks an entry without a result, so a first one is staged even when it is
        // empty, as for a set of no probes.
        if (staged.version != 0 && staged.values == values)
            return;
        staged.values.swap(values);
        ++staged.version;
        staged.pending = true;
        return;
    }
}

void MultithreadCpuWorker::CommitOutputs()
{
    {
        std::lock_guard<std::mutex> lock(m_HostSystemsMutex);
        for (BaseSystem* system : m_HostSystems)
            system->CommitOutputTextures();
    }
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    for (StagedProbeOutput& staged : m_StagedProbeOutputs)
    {
        if (!staged.pending || staged.output == nullptr)
            continue;
        std::memcpy(staged.output, staged.values.data(), staged.values.size() * sizeof(float));
        staged.pending = false;
    }
}

uint32_t MultithreadCpuWorker::GetProbeOutputVersion(Geo::GeoGuid guid)
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    for (const StagedProbeOutput& staged : m_StagedProbeOutputs)
        if (staged.guid == guid)
            return staged.version;
    return 0;
}

void MultithreadCpuWorker::ReleaseSolutionSpace(SolutionSpace* const& space)
{
    // A system still solving into the space lets go of it first.
    for (int32_t i = 0; i < m_Systems.GetSize(); ++i)
        if (m_Systems.At(i)->GetSolutionSpace() == space)
            m_Systems.At(i)->SetSolutionSpace(nullptr);
    // CommitOutputs holds this mutex while systems commit their textures, so the delete waits for
    // that to end.
    std::lock_guard<std::mutex> lock(m_HostSystemsMutex);
    GeoDelete(space, "SolutionSpace");
}

void MultithreadCpuWorker::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    if (properties == m_WorkerProperties)
        return;
    m_WorkerProperties = properties;
    m_PassLimit.store(properties.m_UpdatePassesInFlight);
}

// RunUpdatePass takes every object whose counter is not 0, so 0 here leaves them all out until a
// counter is set again.
void MultithreadCpuWorker::SetUpdateCounters(const int32_t& counter)
{
    for (int32_t i = 0; i < m_Systems.GetSize(); ++i)
        m_Systems.At(i)->SetUpdateCounter(counter);
    for (int32_t i = 0; i < m_ProbeSets.GetSize(); ++i)
        m_ProbeSets.At(i)->SetUpdateCounter(counter);
    m_CubeMapUpdateCounter = counter;
}

void MultithreadCpuWorker::UpdateEnvironment(const EnvironmentUpdate& update)
{
    if (update.data == nullptr || update.resolution <= 0)
        return;
    EnvironmentRecord record;
    record.resolution = update.resolution;
    record.cube.assign(update.data, update.data + EnvironmentFloatCount(update.resolution));
    m_Environments.Put(update.guid, std::move(record));
}

void MultithreadCpuWorker::RemoveEnvironment(const Geo::GeoGuid& guid)
{
    m_Environments.Remove(guid);
}

const EnvironmentRecord* MultithreadCpuWorker::FindEnvironment(Geo::GeoGuid guid) const
{
    return m_Environments.Get(guid);
}

// Raises only counters at 0, to 1, so that longer runs already asked for are not cut short.
// Systems keep their counters.
void MultithreadCpuWorker::RefreshAll(const int32_t&)
{
    for (int32_t i = 0; i < m_ProbeSets.GetSize(); ++i)
        if (m_ProbeSets.At(i)->GetUpdateCounter() == 0)
            m_ProbeSets.At(i)->SetUpdateCounter(1);
    if (m_CubeMapUpdateCounter == 0)
        m_CubeMapUpdateCounter = 1;
}

// The due objects are listed before the phases start because solving consumes their updates, and a
// system's task number must mean the same system in both phases. Lighting comes before solving,
// which reads its buffers; the interpolation phase has no tasks but is still named.
void MultithreadCpuWorker::RunUpdatePass(const int32_t&)
{
    m_PhaseSystems.clear();
    m_PhaseProbeSets.clear();
    for (int32_t i = 0; i < m_Systems.GetSize(); ++i)
        if (m_Systems.At(i)->GetUpdateCounter() != 0)
            m_PhaseSystems.push_back(m_Systems.At(i));
    for (int32_t i = 0; i < m_ProbeSets.GetSize(); ++i)
        if (m_ProbeSets.At(i)->GetUpdateCounter() != 0)
            m_PhaseProbeSets.push_back(m_ProbeSets.At(i));
    m_PhaseNames.clear();
    const int32_t systemCount = static_cast<int32_t>(m_PhaseSystems.size());
    const int32_t probeSetCount = static_cast<int32_t>(m_PhaseProbeSets.size());
    RunPhase(kPhaseLabels[kPhaseInputLighting], systemCount, kPhaseInputLighting);
    RunPhase(kPhaseLabels[kPhaseSolvers], systemCount + probeSetCount, kPhaseSolvers);
    RunPhase(kPhaseLabels[kPhaseInterpolation], 0, kPhaseInterpolation);
    m_PassesRun.fetch_add(1);
    // Last, so the main thread sees room for another pass only when this one's results are staged.
    m_PassesInFlight.fetch_sub(1);
}

// The phase, count and task counter are set before Execute because the group's threads read them
// through ExecuteTaskForThread. The next phase overwrites them, so Execute must not return while a
// thread still works.
void MultithreadCpuWorker::RunPhase(const char* name, int32_t taskCount, int32_t phase)
{
    m_PhaseNames.push_back(name);
    m_Phase = phase;
    m_PhaseTaskCount = taskCount;
    m_NextTask.store(0);
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    if (group != nullptr && IsWorkerThreadRunning() && !m_Processors.empty())
    {
        group->Execute(m_Processors.data(), name);
        return;
    }
    while (ExecuteTaskForThread(0))
    {
    }
}

// The atomic add hands out each number once, so tasks need no lock and a quick thread simply takes
// more. With 3 tasks, numbers 0 to 2 run and a later one returns false.
bool MultithreadCpuWorker::ExecuteTaskForThread(uint32_t)
{
    const int32_t task = m_NextTask.fetch_add(1);
    if (task >= m_PhaseTaskCount)
        return false;
    RunTask(m_Phase, task);
    return true;
}

void MultithreadCpuWorker::RunTask(int32_t phase, int32_t task)
{
    const int32_t systemCount = static_cast<int32_t>(m_PhaseSystems.size());
    if (phase == kPhaseInputLighting)
    {
        LightSystem(*m_PhaseSystems[static_cast<size_t>(task)]);
        return;
    }
    if (phase == kPhaseSolvers)
    {
        // Systems come first: with 3 systems and 2 probe sets, tasks 3 and 4 are probe sets 0 and
        // 1.
        if (task < systemCount)
        {
            BaseSystem& system = *m_PhaseSystems[static_cast<size_t>(task)];
            // Consumed and counted before the solve, so a system without a solution space uses up
            // its updates as well.
            system.ConsumeUpdate();
            system.CountSolve();
            SolveSystem(system);
            return;
        }
        BaseProbeSet* probeSet = m_PhaseProbeSets[static_cast<size_t>(task - systemCount)];
        probeSet->ConsumeUpdate();
        probeSet->CountSolve();
        SolveProbeSet(*probeSet);
    }
}

void MultithreadCpuWorker::Finish(Geo::IGeoReleasable* object)
{
    std::lock_guard<std::mutex> lock(m_FinishedMutex);
    m_Finished.push_back(object);
}

void MultithreadCpuWorker::ReleaseFinishedObjects()
{
    std::vector<Geo::IGeoReleasable*> finished;
    {
        std::lock_guard<std::mutex> lock(m_FinishedMutex);
        // Emptied under the lock but released outside it, so a slow release does not hold up the
        // worker's Finish.
        finished.swap(m_Finished);
    }
    for (Geo::IGeoReleasable* object : finished)
        object->Release();
}
}
