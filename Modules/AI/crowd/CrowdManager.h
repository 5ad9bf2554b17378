#pragma once

#include <cstdint>
#include <set>

#include "Modules/AI/crowd/CrowdTypes.h"
#include "Modules/AI/crowd/PathSearchSlot.h"
#include "Modules/AI/crowd/SpatialHashGrid.h"
#include "Modules/AI/navmesh/QueryFilter.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternionf.h"

class HeightMeshQuery;
class NavMesh;
class NavMeshQuery;
class CrowdManager;

constexpr int kCrowdMaxJobs = 16;
constexpr int kCrowdQualityCount = 5;

// The agents one job owns in a parallel phase.
struct CrowdJobSlice
{
    NavAgentState* agents;
    LinkTraversal* links;
    const int32_t* indices;  // into the active agent list
    int32_t count;

    // Calls visit(agent, index) for each agent of the slice, in order.
    template<class Visit>
    void ForEachAgent(Visit visit) const
    {
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t index = indices[k];
            visit(agents[index], index);
        }
    }
};

// What every job of an update reads.
struct CrowdJobContext
{
    const HeightMeshQuery* heightQuery;
    const AvoidanceQuality* qualities;
    const SpatialHashGrid* grid;
    const QueryFilter* filters;
    NavAgentState* agents;
    const NavObstacleState* obstacles;
    const int32_t* activeAgents;
    const int32_t* activeObstacles;
    int32_t activeAgentCount;
    int32_t activeObstacleCount;
    float predictionTime;
};

struct CrowdJobData
{
    CrowdJobSlice slices[kCrowdMaxJobs];
    NavMeshQuery* queries[kCrowdMaxJobs];
    CrowdJobContext context;
    CrowdManager* crowd;
    float dt;
    int32_t jobCount;
};

// The rotation of the tile holding polygon: the frame of the surface an agent walks on; identity
// without a tile.
Quaternionf CrowdSurfaceRotation(const NavMesh* mesh, NavMeshPolyRef polygon);

// Jobs for an update: one without workers, else min(16, 4(w + 1), ceil(n / 10)), at least 1.
int CrowdJobCount(int workerCount, int activeAgentCount);

// Moves every navigation agent: slots for agents and obstacles addressed by versioned handles,
// each agent's corridor on the mesh, one path search at a time, and a per-frame update in phases,
// most of them parallel over slices of the active agents. Main thread only, except
// SyncAgentPosition, which jobs call with distinct job indices.
class CrowdManager
{
public:
    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    bool Init(int capacity);
    bool BindNavMesh(const NavMesh* mesh, const HeightMeshQuery* heightQuery, int nodeCount);

    void SetAvoidanceQuality(int index, const AvoidanceQuality& quality);
    const AvoidanceQuality* GetAvoidanceQuality(int index) const;
    void SetPredictionTime(float seconds) { m_PredictionTime = seconds; }
    void SetPathIterationsPerUpdate(int iterations) { m_PathIterationsPerUpdate = iterations; }

    // 0 without a mesh, without a polygon near position, or when slots cannot grow.
    AgentHandle AddAgent(const Vector3f& position, uint32_t areaMask, int32_t agentType, const NavMeshAgentParams& params);
    void RemoveAgent(AgentHandle handle);
    void SetAgentParams(AgentHandle handle, const NavMeshAgentParams& params);
    void SetAgentFilter(AgentHandle handle, uint32_t areaMask, int32_t agentType);
    // Copies at most 32 costs.
    void SetAreaCosts(AgentHandle handle, const float* costs, int count);
    // False when no polygon lies near destination; nothing is queued then.
    bool SetMoveTarget(AgentHandle handle, const Vector3f& destination);
    // For moved transforms; concurrent callers pass distinct job indices below 16.
    void SyncAgentPosition(AgentHandle handle, int jobIndex, const Vector3f& position);
    float GetRemainingDistance(AgentHandle handle);
    Vector3f GetSurfaceUp(AgentHandle handle) const;
    // Null for a stale handle. Pointers last until the next AddAgent, which may grow the slots.
    const NavAgentState* GetAgent(AgentHandle handle) const;
    NavAgentState* GetAgent(AgentHandle handle);
    const QueryFilter* GetAgentFilter(AgentHandle handle) const;
    const LinkTraversal* GetLinkTraversal(AgentHandle handle) const;
    void SetTraversalLink(AgentHandle handle, NavMeshPolyRef link);
    void ReleaseLink(int agentIndex);

    AgentHandle AddObstacle();
    void RemoveObstacle(AgentHandle handle);
    void SetObstaclePose(AgentHandle handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleCapsule(AgentHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    void SetObstacleBox(AgentHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    const NavObstacleState* GetObstacle(AgentHandle handle) const;

    // One frame of the crowd with the job count the job system's workers give.
    void Update(float dt);
    // The same with a given number of jobs (1-16); results do not depend on it.
    void UpdateWithJobCount(float dt, int jobCount);

    int GetAgentCapacity() const { return m_AgentCapacity; }
    int GetObstacleCapacity() const { return m_ObstacleCapacity; }
    int GetActiveAgentCount() const { return m_ActiveAgentCount; }
    int GetMoveQueueCount() const { return m_MoveQueueCount; }
    int GetMoveQueueEntry(int k) const { return m_MoveQueue[k]; }
    int32_t GetCurrentSearchID() const { return m_CurrentSearchID; }
    int GetLastJobCount() const { return m_LastJobCount; }
    int GetLastSliceCount(int job) const { return m_LastSliceCounts[job]; }
    const SpatialHashGrid& GetGrid() const { return m_Grid; }
    const PathSearchSlot& GetPathSearchSlot() const { return m_PathSearch; }
    float GetPredictionTime() const { return m_PredictionTime; }
    bool IsLinkInUse(NavMeshPolyRef link) const { return m_LinksInUse.count(link) != 0; }
    const NavMeshQuery* GetMainQuery() const { return m_MainQuery; }

    // Phases run by the update's jobs and the agent loops they share.
    static void ValidateCorridorsJob(void* data, uint32_t job);
    static void GatherSurroundingsJob(void* data, uint32_t job);
    static void SteerJob(void* data, uint32_t job);
    static void AvoidJob(void* data, uint32_t job);
    static void IntegrateJob(void* data, uint32_t job);
    static void FollowSurfaceJob(void* data, uint32_t job);
    static void MeasureVelocityJob(void* data, uint32_t job);
    static void FinishArrivalsJob(void* data, uint32_t job);

    // Serial phases, exposed for the tests of their rules.
    void ServiceMoveQueue(int budget);
    void ShortcutOneCorridor(float dt);
    void RebuildGrid();
    void ResolveCollisions();
    void UpdateOffMeshLinks(float dt);

private:
    void Purge();
    bool GrowAgents(int capacity);
    bool GrowObstacles(int capacity);
    void RebuildGridStorage();
    int TakeAgentSlot();
    int TakeObstacleSlot();
    int ResolveAgent(AgentHandle handle) const;
    int ResolveObstacle(AgentHandle handle) const;
    NavMeshPolyRef FindNearest(const Vector3f& point, float radius, const QueryFilter& filter, const NavMeshQuery& query, Vector3f* nearest) const;
    void RemoveQueueHead(int entry);
    void ApplySearchResult(int agentIndex);
    void SetObstacleShape(AgentHandle handle, int shape, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    void RunParallel(CrowdJobData& data, void (*job)(void*, uint32_t));
    void Simulate(CrowdJobData& data);
    void Repath();

    NavMeshQuery* m_JobQueries[kCrowdMaxJobs];
    int32_t m_AgentCapacity = 0;
    int32_t m_FreeAgent = 0;
    int32_t m_ActiveAgentCount = 0;
    int32_t m_ObstacleCapacity = 0;
    int32_t m_FreeObstacle = 0;
    int32_t m_ActiveObstacleCount = 0;
    QueryFilter* m_DefaultFilter = nullptr;
    dynamic_array<NavAgentState> m_Agents {kMemAI};
    dynamic_array<LinkTraversal> m_Links {kMemAI};
    dynamic_array<QueryFilter> m_Filters {kMemAI};
    dynamic_array<NavMeshPolyRef> m_Scratch {kMemAI};
    dynamic_array<NavObstacleState> m_Obstacles {kMemAI};
    dynamic_array<int32_t> m_MoveQueue {kMemAI};
    int32_t m_MoveQueueCount = 0;
    dynamic_array<int32_t> m_ActiveAgents {kMemAI};
    dynamic_array<int32_t> m_ActiveObstacles {kMemAI};
    PathSearchSlot m_PathSearch;
    AvoidanceQuality m_Qualities[kCrowdQualityCount];
    SpatialHashGrid m_Grid;
    std::set<NavMeshPolyRef, std::less<NavMeshPolyRef>, stl_allocator<NavMeshPolyRef, kMemAI> > m_LinksInUse;
    float m_PredictionTime = 2.0f;
    int32_t m_PathIterationsPerUpdate = 100;
    int32_t m_CurrentSearchID = 0;
    NavMeshQuery* m_MainQuery = nullptr;
    const HeightMeshQuery* m_HeightQuery = nullptr;
    int32_t m_LastJobCount = 0;
    int32_t m_LastSliceCounts[kCrowdMaxJobs] = {};
};
