#pragma once

#include <cstdint>

#include "Modules/AI/carving/CarvingVolume.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class NavMeshManager;
class NavMeshObstacle;

// A carving obstacle's slot; the handle is its index.
struct CarverObstacle
{
    CarvingVolume volume;
    MinMaxAABB lastBounds;    // the area the obstacle carves now; empty (min +inf) in a fresh slot
    NavMeshObstacle* owner;   // null while the slot is free
    int32_t version;          // the owner's carve version at the last refresh; -1 in a fresh slot
};

// One tile to rebuild, with copies of the volumes over it so obstacles may move while jobs run.
struct CarveTask
{
    CarveTask();
    int32_t surfaceID;
    int32_t tileIndex;  // within the surface's tile list
    Vector3f surfacePosition;
    Quaternionf surfaceRotation;
    dynamic_array<CarvingVolume> volumes;
};

// status: 0 rebuilt (blob replaces the tile; none: the tile was carved away), 1 the baked blob
// applies, 2 no rebuild was possible.
struct CarveOutcome
{
    unsigned char* blob;  // label "AI"; handed to the mesh when applied
    int32_t size;
    int32_t status;
};

// Cuts carving obstacles into the tiles they touch: collects the tiles whose widened box meets a
// changed area, rebuilds them on job workers from their baked blobs, and swaps the results into the
// mesh on the main thread. A tile no obstacle touches any more gets its baked blob back. Every
// operation runs on the main thread; only RunTask runs on workers.
class TileCarver
{
public:
    explicit TileCarver(NavMeshManager& manager);
    ~TileCarver();
    TileCarver(const TileCarver&) = delete;
    TileCarver& operator=(const TileCarver&) = delete;

    int32_t AddObstacle(NavMeshObstacle& owner);
    // Marks the area the obstacle carved for rebuilding; handle becomes -1.
    void RemoveObstacle(int32_t& handle);
    void MarkSurfaceAdded(int32_t surfaceID);
    void CollectTasks();
    // One parallel job, one iteration per task; its fence joins the mesh's reader fences so that
    // tile changes complete it.
    void ScheduleTasks();
    // Completes pending jobs and applies their outcomes in task order.
    void ApplyOutcomes();
    void RunTask(int index);

    const dynamic_array<CarveTask>& GetTasks() const { return m_Tasks; }
    const dynamic_array<CarveOutcome>& GetOutcomes() const { return m_Outcomes; }
    bool HasPendingJobs() const { return m_Fence.group != nullptr; }

private:
    NavMeshManager& m_Manager;
    JobFence m_Fence;
    dynamic_array<int32_t> m_AddedSurfaces;  // ascending, unique
    dynamic_array<CarveTask> m_Tasks;
    dynamic_array<CarverObstacle> m_Obstacles;
    dynamic_array<int32_t> m_FreeSlots;
    dynamic_array<MinMaxAABB> m_DirtyAreas;  // world areas obstacles left since the last collection
    dynamic_array<CarveOutcome> m_Outcomes;  // outcome i belongs to task i
};

// Carving order: position x, then z, then y ascending; the larger extents first.
bool CompareCarvingVolumes(const CarvingVolume& a, const CarvingVolume& b);
