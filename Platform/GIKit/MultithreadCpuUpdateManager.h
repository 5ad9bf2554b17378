#pragma once

#include <cstdint>
#include <set>

#include "Platform/GIKit/GIKitBlocks.h"
#include "Platform/GIKit/GIKitObjects.h"
#include "Platform/GIKit/GIKitTypes.h"

namespace Enlighten
{
class MultithreadCpuWorker;

// The kit's update manager over a worker on its own thread. Hosts subclass it to make their own
// system objects (CreateSystemInstance) and may wrap the update step. Every Queue operation runs
// at once until the worker thread runs, and in queue order on that thread afterwards.
class MultithreadCpuUpdateManager : public Geo::IGeoReleasable
{
public:
    // Refuses (IsValid false, logged) properties with a GPU texture allocator: output textures
    // come per system.
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    // Stops the worker thread and frees the kit's objects and the thread group.
    ~MultithreadCpuUpdateManager() override;

    void Release() override;
    // Starts the worker thread when it does not run, releases objects the worker finished with,
    // queues one more update pass unless the pipeline is full and copies solved output to the
    // hosts' memory. Main thread.
    virtual void RunUpdateStep();
    // The factory of the system objects CreateSystemObject makes.
    virtual BaseSystem* CreateSystemInstance(Geo::GeoGuid guid, int32_t inputLightingPrecisionHint);

    bool IsValid() const;
    MultithreadCpuWorker* GetWorker() const { return m_Worker; }
    const UpdateManagerProperties& GetProperties() const { return m_Properties; }

    // Returns after the worker ran every command queued before the call.
    void QueueFlushAndWait();
    void StopWorkerThreads();
    bool IsUpdatePipelineFull() const;

    // Null (logged) without a workspace or when refused. The system borrows the workspace for
    // its whole life.
    BaseSystem* CreateSystemObject(const InputWorkspace* workspace, const void* visibility, int32_t flags);
    bool QueueAddSystem(BaseSystem* system);
    void QueueRemoveSystem(Geo::GeoGuid guid, int32_t flags);
    // outputTextures holds one texture per output kind (irradiance, directionality); may be null.
    SolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const* outputTextures, int32_t irradianceFormat);
    BaseProbeSet* CreateProbeSetObject(const RadProbeSetCore* core, int32_t flags, const float* positions,
                                       int32_t coefficientsPerProbe, float* output, uint32_t outputBytes);
    bool QueueAddProbeSet(BaseProbeSet* probeSet);
    void QueueRemoveProbeSet(Geo::GeoGuid guid, int32_t flags);
    // Whether an object with the GUID was added and not removed since; main thread.
    bool HasSystem(Geo::GeoGuid guid) const { return m_HeldSystems.count(guid) != 0; }
    bool HasProbeSet(Geo::GeoGuid guid) const { return m_HeldProbeSets.count(guid) != 0; }
    void QueueReleaseSolutionSpaces(SolutionSpace* const* spaces, int32_t count);
    void QueueWorkerProperties(const UpdateManagerWorkerProperties& properties);
    // The worker reads the cube data through the pointer when the command runs.
    void QueueEnvironmentUpdate(Geo::GeoGuid guid, int32_t resolution, const float* data);
    void QueueEnvironmentRemoval(Geo::GeoGuid guid);
    // An unknown GUID does nothing.
    void QueueRemoveLight(Geo::GeoGuid guid);
    void QueueRefreshAll();
    void QueueSetUpdateCounters(int32_t counter);

protected:
    // The kit's own update step, for subclasses that wrap it.
    void RunKitUpdateStep();

private:
    UpdateManagerProperties m_Properties;
    MultithreadCpuWorker* m_Worker = nullptr;  // kit object; null when construction failed
    std::set<Geo::GeoGuid> m_HeldSystems;      // the main thread's record of what was queued
    std::set<Geo::GeoGuid> m_HeldProbeSets;
};
}
