/*
 * Keeps a registry of carving obstacles and rebuilds the navigation tiles they affect.
 * CollectTasks turns moved, removed and new obstacles and added surfaces into one task per
 * affected tile, ScheduleTasks runs RunTask for them in parallel, and ApplyOutcomes waits and then
 * changes the tiles through the manager. The calls have to come in that order. Jobs reach m_Tasks
 * and m_Outcomes by index, so neither array may be resized between scheduling and the completed
 * fence.
 */
#include "Modules/AI/carving/TileCarver.h"

#include <algorithm>
#include <cfloat>

#include "Modules/AI/NavMeshBuildSettings.h"
#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshManager.h"
#include "Modules/AI/NavMeshObstacle.h"
#include "Modules/AI/carving/CarvedTileRebuild.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
constexpr float kTileWidening = 1.415f;
constexpr float kToleranceScale = 0.015625f;  // one sixty-fourth of a cell

void RunCarveTask(void* userData, uint32_t index)
{
    static_cast<TileCarver*>(userData)->RunTask(int(index));
}

bool OverlapsAny(const MinMaxAABB& box, const dynamic_array<MinMaxAABB>& areas)
{
    for (const MinMaxAABB& area : areas)
        if (IntersectMinMaxAABB(box, area))
            return true;
    return false;
}
}

// Orders by x, z, then y, with the larger volume first at the same position. Apart from exact
// ties, the order a rebuild sees therefore depends on the volumes and not on which slots their
// obstacles hold.
bool CompareCarvingVolumes(const CarvingVolume& a, const CarvingVolume& b)
{
    if (a.position.x != b.position.x)
        return a.position.x < b.position.x;
    if (a.position.z != b.position.z)
        return a.position.z < b.position.z;
    if (a.position.y != b.position.y)
        return a.position.y < b.position.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

CarveTask::CarveTask()
    : surfaceID(0)
    , tileIndex(0)
    , surfacePosition(Vector3f::zero)
    , surfaceRotation(Quaternionf::identity)
    , volumes(kMemAI)
{
}

TileCarver::TileCarver(NavMeshManager& manager)
    : m_Manager(manager)
    , m_AddedSurfaces(kMemAI)
    , m_Tasks(kMemAI)
    , m_Obstacles(kMemAI)
    , m_FreeSlots(kMemAI)
    , m_DirtyAreas(kMemAI)
    , m_Outcomes(kMemAI)
{
}

TileCarver::~TileCarver()
{
    // Running jobs use this object's arrays, so they must finish before anything is freed.
    CompleteJobFence(m_Fence);
    for (CarveOutcome& outcome : m_Outcomes)
        FreeWithLabel(outcome.blob, kMemAI);
}

int32_t TileCarver::AddObstacle(NavMeshObstacle& owner)
{
    int32_t slot;
    // Slots are reused and never erased, so the handles of other obstacles stay valid.
    if (!m_FreeSlots.empty())
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        slot = int32_t(m_Obstacles.size());
        m_Obstacles.push_back(CarverObstacle());
    }
    CarverObstacle& obstacle = m_Obstacles[slot];
    obstacle.volume = CarvingVolume {};
    // An inverted box means no area yet; CollectTasks records it as the old bounds on the
    // obstacle's first pass.
    obstacle.lastBounds = MinMaxAABB(Vector3f::infinity, -Vector3f::infinity);
    obstacle.owner = &owner;
    // Makes the first CollectTasks see a change, as long as the owner's carve version is not -1
    // itself.
    obstacle.version = -1;
    return slot;
}

void TileCarver::RemoveObstacle(int32_t& handle)
{
    // The owner test keeps an already freed slot from entering the free list twice. The handle is
    // reset to -1 on either path.
    if (handle < 0 || size_t(handle) >= m_Obstacles.size() || m_Obstacles[handle].owner == nullptr)
    {
        handle = -1;
        return;
    }
    CarverObstacle& obstacle = m_Obstacles[handle];
    obstacle.owner = nullptr;
    // The last known bounds become dirty, so the next CollectTasks revisits the tiles the obstacle
    // had affected.
    m_DirtyAreas.push_back(obstacle.lastBounds);
    m_FreeSlots.push_back(handle);
    handle = -1;
}

void TileCarver::MarkSurfaceAdded(int32_t surfaceID)
{
    // The list is kept sorted and without duplicates because CollectTasks looks surfaces up by
    // binary search.
    const int32_t* at = std::lower_bound(m_AddedSurfaces.begin(), m_AddedSurfaces.end(), surfaceID);
    if (at != m_AddedSurfaces.end() && *at == surfaceID)
        return;
    m_AddedSurfaces.insert(at, surfaceID);
}

void TileCarver::CollectTasks()
{
    if (m_Obstacles.empty() && m_DirtyAreas.empty())
        return;
    dynamic_array<MinMaxAABB> moved(kMemTempAlloc);
    for (CarverObstacle& obstacle : m_Obstacles)
    {
        if (obstacle.owner == nullptr || obstacle.owner->GetCarveVersion() == obstacle.version)
            continue;
        obstacle.version = obstacle.owner->GetCarveVersion();
        // The old bounds must be recorded before FillCarveShape replaces the volume. Tiles the
        // obstacle left are found through m_DirtyAreas, tiles it now reaches through moved.
        m_DirtyAreas.push_back(obstacle.lastBounds);
        obstacle.owner->FillCarveShape(obstacle.volume);
        obstacle.lastBounds = obstacle.volume.bounds;
        moved.push_back(obstacle.lastBounds);
    }
    if (moved.empty() && m_DirtyAreas.empty() && m_AddedSurfaces.empty())
        return;

    dynamic_array<NavMeshTileBounds> tiles(kMemTempAlloc);
    m_Manager.CollectTileBounds(tiles);
    const NavMesh* navMesh = m_Manager.GetNavMesh();
    int32_t currentSurface = 0;
    bool surfaceAdded = false;
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
    Matrix4x4f toWorld = Matrix4x4f::identity;
    float widening = 0.0f;
    float raise = 0.0f;
    dynamic_array<CarvingVolume> found(kMemTempAlloc);
    for (size_t index = 0; index < tiles.size(); ++index)
    {
        const NavMeshTileBounds& tile = tiles[index];
        // Transform and settings are looked up again only when the surface changes from one tile
        // to the next. The index test is needed because the initial currentSurface of 0 could be a
        // real id.
        if (index == 0 || tile.surfaceID != currentSurface)
        {
            currentSurface = tile.surfaceID;
            position = Vector3f::zero;
            rotation = Quaternionf::identity;
            if (navMesh != nullptr)
                navMesh->GetSurfaceTransform(currentSurface, &position, &rotation);
            toWorld.SetRotationTranslation(position, rotation);
            surfaceAdded = std::binary_search(m_AddedSurfaces.begin(), m_AddedSurfaces.end(), currentSurface);
            const NavMeshBuildSettings* settings = m_Manager.GetSurfaceBuildSettings(currentSurface);
            widening = settings != nullptr ? settings->agentRadius * kTileWidening : 0.0f;
            raise = settings != nullptr ? settings->agentHeight : 0.0f;
        }
        // Obstacles beside a tile or above its ground can still affect agents on it, so the box
        // grows sideways and upward: a radius of 0.5 adds 0.7075 on each side. The box is in
        // surface space and is then moved to world space, where the obstacle bounds are.
        const MinMaxAABB box(tile.min - Vector3f(widening, 0.0f, widening), tile.max + Vector3f(widening, raise, widening));
        const MinMaxAABB worldBox = TransformAABBSlow(box, toWorld);
        // Tiles of a newly added surface are not checked for dirtiness; they get a task just when
        // an obstacle touches them.
        const bool dirty = !surfaceAdded && OverlapsAny(worldBox, m_DirtyAreas);
        if (!surfaceAdded && !dirty && !OverlapsAny(worldBox, moved))
            continue;
        found.clear();
        for (const CarverObstacle& obstacle : m_Obstacles)
            if (obstacle.owner != nullptr && IntersectMinMaxAABB(obstacle.lastBounds, worldBox))
                found.push_back(obstacle.volume);
        // A dirty tile gets a task even with no volume left, which gives ApplyOutcomes the chance
        // to restore its baked form.
        if (!dirty && found.empty())
            continue;
        m_Tasks.push_back(CarveTask());
        CarveTask& task = m_Tasks.back();
        task.surfaceID = tile.surfaceID;
        task.tileIndex = tile.tileIndex;
        task.surfacePosition = position;
        task.surfaceRotation = rotation;
        task.volumes = found;
    }
    // One outcome per task, sized before scheduling so that the parallel writes need no
    // reallocation.
    m_Outcomes.resize_initialized(m_Tasks.size(), CarveOutcome { nullptr, 0, 0 });
    m_AddedSurfaces.clear();
    m_DirtyAreas.clear();
}

void TileCarver::ScheduleTasks()
{
    if (m_Tasks.empty())
        return;
    ScheduleParallelJob(m_Fence, RunCarveTask, this, int32_t(m_Tasks.size()), nullptr);
    NavMesh* navMesh = m_Manager.GetNavMesh();
    if (navMesh != nullptr && m_Fence.group != nullptr)
        navMesh->AddFence(m_Fence);
}

void TileCarver::ApplyOutcomes()
{
    CompleteJobFence(m_Fence);
    // Applying changes tiles; the tasks are detached first so that nothing re-enters them.
    dynamic_array<CarveTask> tasks(kMemAI);
    dynamic_array<CarveOutcome> outcomes(kMemAI);
    std::swap(tasks, m_Tasks);
    std::swap(outcomes, m_Outcomes);
    for (size_t index = 0; index < tasks.size(); ++index)
    {
        const CarveTask& task = tasks[index];
        CarveOutcome& outcome = outcomes[index];
        if (outcome.status == kCarveNothingToDo)
        {
            m_Manager.RestoreBakedTile(task.surfaceID, task.tileIndex);
            continue;
        }
        // Any status but kCarveNothingToDo drops the present tile. A replacement follows when the
        // rebuild delivered data; otherwise the surface is left without this tile.
        m_Manager.RemoveSurfaceTile(task.surfaceID, task.tileIndex);
        if (outcome.status == kCarveRebuilt && outcome.blob != nullptr && outcome.size > 0)
        {
            m_Manager.AddCarvedTile(task.surfaceID, task.tileIndex, outcome.blob, outcome.size);
            // The blob has been handed to the manager, and clearing the pointer keeps the loop
            // below from freeing it.
            outcome.blob = nullptr;
        }
    }
    for (CarveOutcome& outcome : outcomes)
        FreeWithLabel(outcome.blob, kMemAI);
}

void TileCarver::RunTask(int index)
{
    CarveOutcome& outcome = m_Outcomes[index];
    // Set first so that the early return below reports kCarveNotPossible.
    outcome = CarveOutcome { nullptr, 0, kCarveNotPossible };
    CarveTask& task = m_Tasks[index];
    const NavMeshTileData* baked = m_Manager.GetBakedTile(task.surfaceID, task.tileIndex);
    const NavMeshBuildSettings* settings = m_Manager.GetSurfaceBuildSettings(task.surfaceID);
    if (baked == nullptr || settings == nullptr || baked->m_MeshData.empty())
        return;
    // Each task has its own volume list, so sorting in place does not disturb other jobs.
    std::sort(task.volumes.begin(), task.volumes.end(), CompareCarvingVolumes);
    // The last argument is the tolerance, a sixty-fourth of the cell size: a cell of 0.16 gives
    // 0.0025.
    outcome.status = RebuildCarvedTile(outcome.blob, outcome.size, baked->m_MeshData.data(), int32_t(baked->m_MeshData.size()),
        task.volumes.data(), int(task.volumes.size()), task.surfacePosition, task.surfaceRotation, settings->agentHeight,
        settings->agentRadius, settings->cellSize * kToleranceScale);
}
