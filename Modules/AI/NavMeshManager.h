#pragma once

#include <cstdint>

#include "Modules/AI/navmesh/NavMeshTypes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Component;
class CrowdManager;
class GenericSlowGarbageCollector;
class HeightMeshQuery;
class NavMesh;
class NavMeshAgent;
class NavMeshData;
class NavMeshObstacle;
class NavMeshQuery;
class TileCarver;
class Transform;
struct NavMeshBuildSettings;
struct NavMeshTileData;
struct TransformAccess;
struct TypeRecord;
struct VorelScene;

// An enabled obstacle and what it currently is for the runtime.
struct NavMeshObstacleEntry
{
    NavMeshObstacle* obstacle;
    int32_t carvingHandle;     // -1: not in the carving set
    uint64_t crowdHandle;      // 0: not an avoidance obstacle of the crowd
};

// One loaded NavMeshData inside the runtime mesh.
struct NavMeshSurfaceData
{
    int32_t surfaceID;                          // never 0
    NavMeshData* data;                          // not owned
    dynamic_array<NavMeshPolyRef> tileRefs;     // one per tile of the data, 0 where not in the mesh
    dynamic_array<NavMeshPolyRef> linkRefs;     // the off-mesh connections added for the data
};

// Which scene brought which data; several records may share one surface.
struct SceneNavMeshRecord
{
    NavMeshData* data;
    int32_t sceneHandle;
    int32_t surfaceID;  // 0 when the load failed
};

// The tile bounds the carving code walks: corners in the surface frame.
struct NavMeshTileBounds
{
    Vector3f min;
    Vector3f max;
    int32_t surfaceID;
    int32_t tileIndex;
};

constexpr int kNavMeshMaxWriteJobs = 16;

// The registered agents in write-back order (by hierarchy, then slot) with their transforms,
// slots, "changed" flags and batches. Kept between frames: rebuilt when an agent registers or
// unregisters, or when a transform is no longer where the order has it; checked again only after
// the scene's structure changed.
struct NavMeshWriteOrder
{
    dynamic_array<NavMeshAgent*> agents {kMemAI};
    dynamic_array<Transform*> transforms {kMemAI};
    dynamic_array<TransformAccess> accesses {kMemAI};
    dynamic_array<uint8_t> changed {kMemAI};
    int32_t batchStarts[kNavMeshMaxWriteJobs + 1] = {};
    int32_t jobCount = 0;
    uint64_t structureVersion = 0;  // the scene structure version the order was last checked at
    bool valid = false;
};

// Owns the navigation runtime: the mesh built from the loaded NavMeshData assets, its queries,
// the crowd and the registries of enabled agents and obstacles; runs the two navigation steps of
// the player loop. One per process, main thread only.
class NavMeshManager
{
public:
    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Player-loop steps: PreUpdate/AIUpdate and PreLateUpdate/AIUpdatePostScript.
    static void AIUpdateStep();
    static void AIUpdatePostScriptStep();
    void Update();
    // Nothing at delta 0 or without agents: transforms are neither read nor written.
    void UpdateCrowd(float deltaTime);
    // Agents whose transforms something else moved or scaled since the last step follow in the
    // crowd; the navigation's own writes are not reported here.
    void ReadMovedAgentTransforms();
    // The crowd's positions and headings into the agents' transforms; nothing at delta 0.
    void WriteAgentTransforms(float deltaTime);
    // The late step: obstacles become crowd obstacles or carving volumes.
    void UpdatePostScript();
    void SyncObstacles(float deltaTime);
    // Collects and schedules carving; applied at once when not playing.
    void UpdateCarving();
    // A newly loaded surface arrives already carved.
    void CarveNewSurface(int32_t surfaceID);

    // Registries; each component stores its own index (-1 while absent).
    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(int32_t& index);
    void RegisterObstacle(NavMeshObstacle& obstacle);
    void UnregisterObstacle(int32_t& index);
    void RemoveAllCrowdAgents();
    void AddWaitingAgents();

    // Runtime mesh. Creation logs "Creating NavMesh failed" and cleans up on failure.
    bool CreateRuntimeMesh();
    void CleanupRuntimeMesh();
    void CleanupIfEmpty();

    // Surfaces and the scenes that brought them.
    void AddSceneNavMeshData(int32_t sceneHandle, NavMeshData* data);
    void RemoveSceneNavMeshData(int32_t sceneHandle);
    int32_t LoadNavMeshData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    // 0 on failure, which leaves nothing of the data in the mesh.
    int32_t LoadData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    void RemoveSurface(int32_t surfaceID);
    void RemoveNavMeshData(const NavMeshData* data);
    void RemapSceneHandle(int32_t sourceHandle, int32_t destinationHandle);
    void MarkUsedNavMeshData(GenericSlowGarbageCollector& collector) const;

    // Tile operations for carving; unknown surfaces give null or change nothing.
    void CollectTileBounds(dynamic_array<NavMeshTileBounds>& bounds) const;
    const NavMeshTileData* GetBakedTile(int32_t surfaceID, int32_t tileIndex) const;
    const NavMeshBuildSettings* GetSurfaceBuildSettings(int32_t surfaceID) const;
    void RemoveSurfaceTile(int32_t surfaceID, int32_t tileIndex);
    void RestoreBakedTile(int32_t surfaceID, int32_t tileIndex);
    // Takes ownership of the blob (label "AI"), which is freed when the mesh refuses it.
    void AddCarvedTile(int32_t surfaceID, int32_t tileIndex, unsigned char* blob, int32_t byteSize);

    NavMesh* GetNavMesh() const { return m_NavMesh; }
    NavMeshQuery* GetQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery; }
    CrowdManager* GetCrowd() const { return m_Crowd; }
    TileCarver* GetCarver() const { return m_Carver; }
    bool HasSurfaces() const { return !m_Surfaces.empty(); }
    const dynamic_array<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    const dynamic_array<NavMeshObstacleEntry>& GetObstacles() const { return m_Obstacles; }
    const dynamic_array<NavMeshSurfaceData*>& GetSurfaces() const { return m_Surfaces; }
    const dynamic_array<SceneNavMeshRecord>& GetSceneRecords() const { return m_SceneRecords; }
    float GetPredictionTime() const { return m_PredictionTime; }
    int32_t GetPathIterationBudget() const { return m_PathIterationBudget; }

private:
    bool InitializeCrowd();
    // Whether the kept write order still holds every agent's transform where it was; waits for
    // pending work on their hierarchies.
    bool IsWriteOrderCurrent();
    void RebuildWriteOrder();
    NavMeshSurfaceData* FindSurface(int32_t surfaceID) const;
    size_t SurfaceLowerBound(int32_t surfaceID) const;
    void RemoveSurfaceContents(int32_t surfaceID, const dynamic_array<NavMeshPolyRef>& tileRefs, const dynamic_array<NavMeshPolyRef>& linkRefs);

    float m_PredictionTime = 2.0f;
    int32_t m_PathIterationBudget = 100;
    dynamic_array<NavMeshAgent*> m_Agents;
    NavMeshWriteOrder m_WriteOrder;
    dynamic_array<NavMeshObstacleEntry> m_Obstacles;
    CrowdManager* m_Crowd = nullptr;
    TileCarver* m_Carver = nullptr;  // created after the crowd, kept until the manager goes
    NavMesh* m_NavMesh = nullptr;
    NavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    dynamic_array<NavMeshSurfaceData*> m_Surfaces;  // sorted by ascending surface id
    dynamic_array<SceneNavMeshRecord> m_SceneRecords;
};

// Jobs of a transform write-back: min(n / 10 + 1, 16).
int NavMeshWriteJobCount(int agentCount);
// Splits agents sorted by hierarchy into consecutive batches that never split a hierarchy;
// batch k is [batchStarts[k], batchStarts[k + 1]). Returns the job count; trailing batches may
// be empty.
int PartitionNavMeshWriteBatches(const void* const* hierarchies, int agentCount, int32_t* batchStarts);

// The component of the type on the game object of the transform at access; null when none.
Component* QueryComponentOfTransform(const TransformAccess& access, const TypeRecord* type);

void InitializeNavMeshManager();
void CleanupNavMeshManager();
// Null before initialisation.
NavMeshManager* GetNavMeshManager();
