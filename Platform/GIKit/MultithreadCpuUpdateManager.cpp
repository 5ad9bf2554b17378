/*
 * Turns main-thread requests into commands for one worker, which holds the lighting data and
 * solves it. A host creates an object here, hands it over with a QueueAdd call and later removes
 * it by GUID. The update step drives the cycle: it starts the thread, releases what is finished,
 * queues a pass while the pipeline has room and copies solved output out. Without a worker nothing
 * is sent, and solution spaces are deleted on the spot. The two sets of GUIDs mirror what was
 * queued, not what the worker has reached.
 */
#include "Platform/GIKit/MultithreadCpuUpdateManager.h"

#include "Platform/GIKit/GIKitTesting.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"

namespace
{
std::atomic<bool> s_Refusals[kGIKitRefusalCount] = {};

template<class Parameter>
void QueueWorkerCall(Enlighten::MultithreadCpuWorker* worker, void (Enlighten::MultithreadCpuWorker::*function)(const Parameter&), const Parameter& parameter)
{
    Enlighten::EnqueueWorkerCommand(worker, Enlighten::WorkerFunctionParameterCommand<Parameter>(function, parameter));
}
}

void GIKitRefuseNext(GIKitRefusal what)
{
    s_Refusals[what].store(true);
}

bool GIKitTakeRefusal(GIKitRefusal what)
{
    // Reading and clearing in one step makes a request count for one call only; two requests
    // before that call still refuse just one.
    return s_Refusals[what].exchange(false);
}

namespace Enlighten
{
MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties)
{
    if (properties.m_GpuTextureAllocator != nullptr)
    {
        GeoLog(Geo::kGeoLogError, "Per-system output textures need an update manager without a GPU texture allocator");
        return;
    }
    m_Worker = GeoNew<MultithreadCpuWorker>("MultithreadCpuWorker", properties);
    if (m_Worker != nullptr && !m_Worker->IsValid())
    {
        GeoDelete(m_Worker, "MultithreadCpuWorker");
        m_Worker = nullptr;
    }
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    if (m_Worker != nullptr)
        GeoDelete(m_Worker, "MultithreadCpuWorker");
    else if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Release();
}

void MultithreadCpuUpdateManager::Release()
{
    GeoDelete(this, "MultithreadCpuUpdateManager");
}

bool MultithreadCpuUpdateManager::IsValid() const
{
    return m_Worker != nullptr;
}

void MultithreadCpuUpdateManager::RunUpdateStep()
{
    RunKitUpdateStep();
}

void MultithreadCpuUpdateManager::RunKitUpdateStep()
{
    if (m_Worker == nullptr)
        return;
    m_Worker->StartThread();
    // The worker only lists the objects it has finished with; their release happens here, on the
    // thread that runs the update step.
    m_Worker->ReleaseFinishedObjects();
    if (!IsUpdatePipelineFull())
    {
        // Counted before it is queued, because the pass takes itself off the in-flight count when
        // it ends, which may be before this call returns.
        m_Worker->CountQueuedPass();
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::RunUpdatePass, 0);
    }
    // Does not wait for the pass queued above: its results may reach the hosts only in a later
    // step.
    m_Worker->CommitOutputs();
}

BaseSystem* MultithreadCpuUpdateManager::CreateSystemInstance(Geo::GeoGuid guid, int32_t inputLightingPrecisionHint)
{
    return GeoNew<CpuSystem>("CpuSystem", guid, inputLightingPrecisionHint);
}

void MultithreadCpuUpdateManager::QueueFlushAndWait()
{
    if (m_Worker == nullptr || !m_Worker->IsWorkerThreadRunning())
        return;
    // Taken once, so commands that arrive during the wait do not prolong it.
    const uint64_t queued = m_Worker->GetCommandQueue().GetCommittedCount();
    // The thread may be asleep with commands in the queue; unless woken here it might never reach
    // the count.
    m_Worker->SignalCommandEvent();
    m_Worker->GetCommandQueue().WaitExecuted(queued);
}

void MultithreadCpuUpdateManager::StopWorkerThreads()
{
    if (m_Worker != nullptr)
        m_Worker->StopThread();
}

bool MultithreadCpuUpdateManager::IsUpdatePipelineFull() const
{
    if (m_Worker == nullptr)
        return true;
    // With a limit of 2, a third pass waits until one of the two has ended.
    return m_Worker->GetPassesInFlight() >= m_Worker->GetPassLimit();
}

BaseSystem* MultithreadCpuUpdateManager::CreateSystemObject(const InputWorkspace* workspace, const void*, int32_t)
{
    // The refusal is tested last, so a call that fails for another reason leaves it in place for
    // the next one.
    if (m_Worker == nullptr || workspace == nullptr || GIKitTakeRefusal(kRefuseSystemCreation))
    {
        GeoLog(Geo::kGeoLogError, "CreateSystemObject: no input workspace or no worker");
        return nullptr;
    }
    BaseSystem* system = CreateSystemInstance(workspace->guid, m_Properties.m_InputLightingPrecisionHint);
    if (system != nullptr)
        system->SetInputWorkspace(workspace);
    return system;
}

bool MultithreadCpuUpdateManager::QueueAddSystem(BaseSystem* system)
{
    if (m_Worker == nullptr || system == nullptr || GIKitTakeRefusal(kRefuseSystemAddition))
        return false;
    // Recorded when queued, so HasSystem is true before the worker has run the command.
    m_HeldSystems.insert(system->GetGuid());
    // The worker now holds the system and releases it after removal or replacement; after a false
    // return it is still the caller's.
    QueueWorkerCall(m_Worker, &MultithreadCpuWorker::AddSystem, system);
    return true;
}

void MultithreadCpuUpdateManager::QueueRemoveSystem(Geo::GeoGuid guid, int32_t)
{
    m_HeldSystems.erase(guid);
    if (m_Worker != nullptr)
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::RemoveSystem, guid);
}

SolutionSpace* MultithreadCpuUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const* outputTextures, int32_t irradianceFormat)
{
    if (core == nullptr || GIKitTakeRefusal(kRefuseSolutionSpace))
        return nullptr;
    return GeoNew<SolutionSpace>("SolutionSpace", core, outputTextures, irradianceFormat);
}

BaseProbeSet* MultithreadCpuUpdateManager::CreateProbeSetObject(const RadProbeSetCore* core, int32_t, const float*,
                                                                int32_t coefficientsPerProbe, float* output, uint32_t outputBytes)
{
    if (core == nullptr || GIKitTakeRefusal(kRefuseProbeSetCreation))
        return nullptr;
    const int32_t probeCount = GetProbeCount(*core);
    // Worked out in 64 bits so that the product does not wrap at 32: 10 probes of 4 coefficients
    // need 10 * 4 * 3 * 4 = 480 bytes. A negative probe count would turn huge here, which is why
    // it is tested separately.
    const uint64_t needed = uint64_t(probeCount) * uint64_t(coefficientsPerProbe) * 3u * sizeof(float);
    if (probeCount < 0 || (probeCount > 0 && (output == nullptr || outputBytes < needed)))
    {
        GeoLog(Geo::kGeoLogError, "CreateProbeSetObject: the output cannot hold %d probes", probeCount);
        return nullptr;
    }
    return GeoNew<BaseProbeSet>("BaseProbeSet", core->guid, probeCount, coefficientsPerProbe, output, outputBytes);
}

bool MultithreadCpuUpdateManager::QueueAddProbeSet(BaseProbeSet* probeSet)
{
    if (m_Worker == nullptr || probeSet == nullptr || GIKitTakeRefusal(kRefuseProbeSetAddition))
        return false;
    m_HeldProbeSets.insert(probeSet->GetGuid());
    QueueWorkerCall(m_Worker, &MultithreadCpuWorker::AddProbeSet, probeSet);
    return true;
}

void MultithreadCpuUpdateManager::QueueRemoveProbeSet(Geo::GeoGuid guid, int32_t)
{
    m_HeldProbeSets.erase(guid);
    if (m_Worker != nullptr)
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::RemoveProbeSet, guid);
}

void MultithreadCpuUpdateManager::QueueReleaseSolutionSpaces(SolutionSpace* const* spaces, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The worker detaches a space from its systems before deleting it; with no worker nothing
        // can be solving into it.
        if (m_Worker != nullptr)
            QueueWorkerCall(m_Worker, &MultithreadCpuWorker::ReleaseSolutionSpace, spaces[i]);
        else
            GeoDelete(spaces[i], "SolutionSpace");
    }
}

void MultithreadCpuUpdateManager::QueueWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    if (m_Worker != nullptr)
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::SetWorkerProperties, properties);
}

void MultithreadCpuUpdateManager::QueueEnvironmentUpdate(Geo::GeoGuid guid, int32_t resolution, const float* data)
{
    if (m_Worker != nullptr)
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::UpdateEnvironment, EnvironmentUpdate { guid, resolution, data });
}

void MultithreadCpuUpdateManager::QueueEnvironmentRemoval(Geo::GeoGuid guid)
{
    if (m_Worker != nullptr)
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::RemoveEnvironment, guid);
}

void MultithreadCpuUpdateManager::QueueRemoveLight(Geo::GeoGuid guid)
{
    if (m_Worker != nullptr)
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::RemoveLight, guid);
}

void MultithreadCpuUpdateManager::QueueRefreshAll()
{
    // A command carries exactly one parameter; RefreshAll ignores this one.
    if (m_Worker != nullptr)
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::RefreshAll, 0);
}

void MultithreadCpuUpdateManager::QueueSetUpdateCounters(int32_t counter)
{
    if (m_Worker != nullptr)
        QueueWorkerCall(m_Worker, &MultithreadCpuWorker::SetUpdateCounters, counter);
}
}
