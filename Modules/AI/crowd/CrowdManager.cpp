/*
 * Owns the agents, obstacles, filters and navigation queries of a crowd and runs its update. Init
 * sizes the slots and BindNavMesh creates the queries; agents can be added only after both.
 * Callers hold versioned handles, which are resolved to slot indices on each call. Update gathers
 * the active slots, cuts them into slices and passes them through the stages in Simulate, some
 * parallel and some on the calling thread. Move requests wait in m_MoveQueue and share one path
 * search, m_PathSearch.
 */
#include "Modules/AI/crowd/CrowdManager.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Modules/AI/carving/HeightMeshQuery.h"
#include "Modules/AI/carving/ObstacleShapes.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
constexpr int kMainQueryMaxNodes = 512;
constexpr int kJobQueryNodes = 500;
constexpr int kPathSearchPageSize = 32;
constexpr int kScratchReserve = 32;
constexpr int kGridItemsPerSlot = 8;

const AvoidanceQuality kDefaultQuality = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3, 0};

}

// Takes the smallest of kCrowdMaxJobs, four jobs per thread counting the caller, and one job per
// ten agents rounded up. With 3 workers and 25 agents the last two limits are 16 and 3. The result
// is at least 1, even with no agents, and no workers means a single job.
int CrowdJobCount(int workerCount, int activeAgentCount)
{
    if (workerCount <= 0)
        return 1;
    int count = kCrowdMaxJobs;
    count = 4 * (workerCount + 1) < count ? 4 * (workerCount + 1) : count;
    const int perTen = (activeAgentCount + 9) / 10;
    count = perTen < count ? perTen : count;
    return count < 1 ? 1 : count;
}

// Falls back to the identity rotation when there is no mesh, the polygon is 0 or no tile is found.
Quaternionf CrowdSurfaceRotation(const NavMesh* mesh, NavMeshPolyRef polygon)
{
    const NavMeshTile* tile = mesh != nullptr && polygon != 0 ? mesh->GetTileByRef(polygon) : nullptr;
    return tile != nullptr ? tile->rotation : Quaternionf::identity;
}

void WallCache::Empty()
{
    // A centre this far out is near no real position, and polygon 0 stands for none, so an emptied
    // cache does not pass for one built around an agent.
    centre = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    polygon = 0;
    range = 0.0f;
    segmentCount = 0;
}

// Keeps segments in ascending order of squared distance, so the nearest walls survive when the
// cache is full. With 1, 4, 9 stored and room left, inserting 5 finds place 2 and moves 9 up by
// one.
void WallCache::InsertSorted(const Vector3f& start, const Vector3f& end, float distanceSqr)
{
    int at = segmentCount;
    if (segmentCount > 0 && !(distanceSqr < segments[segmentCount - 1].distanceSqr))
    {
        // A full cache drops a segment that is no nearer than its farthest entry.
        if (segmentCount >= kWallCacheMaxSegments)
            return;
    }
    else
    {
        at = 0;
        while (at < segmentCount && segments[at].distanceSqr < distanceSqr)
            ++at;
    }
    // When the cache is full, the shift starts at the last slot and overwrites the farthest
    // segment. Going from the back copies each entry before it is replaced.
    const int last = segmentCount < kWallCacheMaxSegments ? segmentCount : kWallCacheMaxSegments - 1;
    for (int k = last; k > at; --k)
        segments[k] = segments[k - 1];
    segments[at] = {start, end, distanceSqr};
    if (segmentCount < kWallCacheMaxSegments)
        ++segmentCount;
}

CrowdManager::CrowdManager()
{
    // BindNavMesh and Purge hand these pointers to DestroyCrowdQuery, and the update tests them
    // for null, so they need a defined value from the start.
    for (NavMeshQuery*& query : m_JobQueries)
        query = nullptr;
    for (AvoidanceQuality& quality : m_Qualities)
        quality = kDefaultQuality;
}

CrowdManager::~CrowdManager()
{
    Purge();
}

// Returns the slots and queries to their unallocated state. It serves both the destructor and
// Init, and can run repeatedly because released pointers are set to null.
void CrowdManager::Purge()
{
    if (m_DefaultFilter != nullptr)
    {
        // The filter was built with placement new in labelled memory, so its destructor is called
        // by hand before the memory is freed.
        m_DefaultFilter->~QueryFilter();
        FreeWithLabel(m_DefaultFilter, kMemAI);
        m_DefaultFilter = nullptr;
    }
    for (size_t k = 0; k < m_Agents.size(); ++k)
        m_Agents[k].corridor.path.clear_dealloc();
    m_Agents.clear_dealloc();
    m_Links.clear_dealloc();
    m_Filters.clear_dealloc();
    m_Obstacles.clear_dealloc();
    m_MoveQueue.clear_dealloc();
    m_ActiveAgents.clear_dealloc();
    m_ActiveObstacles.clear_dealloc();
    m_Grid.Init(0);
    DestroyCrowdQuery(m_MainQuery);
    m_MainQuery = nullptr;
    for (NavMeshQuery*& query : m_JobQueries)
    {
        DestroyCrowdQuery(query);
        query = nullptr;
    }
    // A free-list head equal to the capacity means no free slot, so zeroing both leaves the lists
    // empty and the next request for a slot grows the arrays.
    m_AgentCapacity = 0;
    m_ObstacleCapacity = 0;
    m_FreeAgent = 0;
    m_FreeObstacle = 0;
    m_MoveQueueCount = 0;
}

// Starts from scratch, dropping existing agents, obstacles and queries, so BindNavMesh has to
// follow it. Capacity must be positive: after Purge the current capacity is 0, and GrowAgents
// returns false when asked for no more than it has.
bool CrowdManager::Init(int capacity)
{
    Purge();
    for (AvoidanceQuality& quality : m_Qualities)
        quality = kDefaultQuality;
    void* memory = AllocateWithLabel(sizeof(QueryFilter), alignof(QueryFilter), kMemAI, AllocateOptionMayFail, __FILE__, __LINE__);
    if (memory == nullptr)
        return false;
    m_DefaultFilter = new (memory) QueryFilter();
    if (!GrowAgents(capacity))
        return false;
    GrowObstacles(capacity);
    m_Scratch.reserve(kScratchReserve);
    return true;
}

// Replaces the path search and the queries in turn and stops at the first failure, so a false
// result can leave some queries already replaced and others missing.
bool CrowdManager::BindNavMesh(const NavMesh* mesh, const HeightMeshQuery* heightQuery, int nodeCount)
{
    if (!m_PathSearch.Init(mesh, nodeCount, kPathSearchPageSize))
        return false;
    DestroyCrowdQuery(m_MainQuery);
    // The main query gets at most 512 nodes, while the path search above receives the full count:
    // 2048 gives 512 here, and 100 stays 100.
    m_MainQuery = CreateCrowdQuery(mesh, nodeCount < kMainQueryMaxNodes ? nodeCount : kMainQueryMaxNodes);
    if (m_MainQuery == nullptr)
        return false;
    for (NavMeshQuery*& query : m_JobQueries)
    {
        DestroyCrowdQuery(query);
        // Each job slot has its own query, so slices running at the same time do not share one.
        query = CreateCrowdQuery(mesh, kJobQueryNodes);
        if (query == nullptr)
            return false;
    }
    m_HeightQuery = heightQuery;
    return true;
}

void CrowdManager::SetAvoidanceQuality(int index, const AvoidanceQuality& quality)
{
    if (index >= 0 && index < kCrowdQualityCount)
        m_Qualities[index] = quality;
}

const AvoidanceQuality* CrowdManager::GetAvoidanceQuality(int index) const
{
    return index >= 0 && index < kCrowdQualityCount ? &m_Qualities[index] : nullptr;
}

// Call this only while the agent free list is empty, because the head is overwritten below and
// slots still on the list would be lost. Unlike GrowObstacles, it returns false when the capacity
// is already large enough.
bool CrowdManager::GrowAgents(int capacity)
{
    if (capacity <= m_AgentCapacity)
        return false;
    // Reserving may move the arrays, so pointers obtained from GetAgent, GetAgentFilter or
    // GetLinkTraversal must not be kept across a call that can add an agent.
    m_Agents.reserve(capacity);
    m_Links.reserve(capacity);
    m_Filters.reserve(capacity);
    m_MoveQueue.reserve(capacity);
    m_ActiveAgents.reserve(capacity);
    // Checking each reservation before adding slots means a failed growth leaves the capacity and
    // the existing slots as they were.
    if (int(m_Agents.capacity()) < capacity || int(m_Links.capacity()) < capacity || int(m_Filters.capacity()) < capacity
        || int(m_MoveQueue.capacity()) < capacity || int(m_ActiveAgents.capacity()) < capacity)
        return false;
    for (int index = m_AgentCapacity; index < capacity; ++index)
    {
        m_Agents.emplace_back();  // value-initialised: every plain field zero
        NavAgentState& agent = m_Agents.back();
        agent.wallCache.Empty();
        agent.version = 1;
        // A free slot keeps the index of the next free one in neighbourCount. Growing from 4 to 8
        // links slots 4 to 7 to 5, 6, 7 and 8, and 8 equals the new capacity, which ends the list.
        agent.neighbourCount = index + 1;
        m_Links.push_back(LinkTraversal {});
        m_Filters.push_back(QueryFilter());
    }
    m_MoveQueue.resize_initialized(capacity, 0);
    m_ActiveAgents.resize_initialized(capacity, 0);
    m_FreeAgent = m_AgentCapacity;
    m_AgentCapacity = capacity;
    RebuildGridStorage();
    return true;
}

// Threads new slots onto the free list through nextFree, and like GrowAgents needs that list to be
// empty when it really grows.
bool CrowdManager::GrowObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return true;
    m_Obstacles.reserve(capacity);
    m_ActiveObstacles.reserve(capacity);
    if (int(m_Obstacles.capacity()) < capacity || int(m_ActiveObstacles.capacity()) < capacity)
        return false;
    for (int index = m_ObstacleCapacity; index < capacity; ++index)
    {
        NavObstacleState obstacle {};
        obstacle.version = 1;
        obstacle.nextFree = index + 1;
        m_Obstacles.push_back(obstacle);
    }
    m_ActiveObstacles.resize_initialized(capacity, 0);
    m_FreeObstacle = m_ObstacleCapacity;
    m_ObstacleCapacity = capacity;
    RebuildGridStorage();
    return true;
}

void CrowdManager::RebuildGridStorage()
{
    // The size depends on both capacities, so growing either kind has to call this. For 10 agents
    // and 10 obstacles it asks for 160 items.
    m_Grid.Init(kGridItemsPerSlot * (m_AgentCapacity + m_ObstacleCapacity));
}

// Pops the head of the free list, doubling the capacity when the list is empty: 0 becomes 1, then
// 2, then 4. Returns -1 if growth fails.
int CrowdManager::TakeAgentSlot()
{
    if (m_FreeAgent == m_AgentCapacity && !GrowAgents(m_AgentCapacity == 0 ? 1 : m_AgentCapacity * 2))
        return -1;
    const int index = m_FreeAgent;
    // The link must be read before the caller resets neighbourCount for its normal use.
    m_FreeAgent = m_Agents[index].neighbourCount;
    return index;
}

int CrowdManager::TakeObstacleSlot()
{
    if (m_FreeObstacle == m_ObstacleCapacity && !GrowObstacles(m_ObstacleCapacity == 0 ? 1 : m_ObstacleCapacity * 2))
        return -1;
    if (m_FreeObstacle == m_ObstacleCapacity)
        return -1;
    const int index = m_FreeObstacle;
    m_FreeObstacle = m_Obstacles[index].nextFree;
    return index;
}

// Returns -1 unless the kind, the index range and the slot version agree. Removing an agent
// changes the version, so old handles stop resolving even after the slot is taken again.
int CrowdManager::ResolveAgent(AgentHandle handle) const
{
    const uint32_t index = AgentHandleIndex(handle);
    if (AgentHandleKind(handle) != kCrowdHandleAgent || index >= uint32_t(m_AgentCapacity) || m_Agents[index].version != AgentHandleVersion(handle))
        return -1;
    return int(index);
}

int CrowdManager::ResolveObstacle(AgentHandle handle) const
{
    const uint32_t index = AgentHandleIndex(handle);
    if (AgentHandleKind(handle) != kCrowdHandleObstacle || index >= uint32_t(m_ObstacleCapacity) || m_Obstacles[index].version != AgentHandleVersion(handle))
        return -1;
    return int(index);
}

// Returns 0 for a point that is not finite, a failed query or no polygon in the box. The box grows
// with the agent: radius 0.5 gives extents of 10, 7.5 and 10.
NavMeshPolyRef CrowdManager::FindNearest(const Vector3f& point, float radius, const QueryFilter& filter, const NavMeshQuery& query, Vector3f* nearest) const
{
    if (!IsFinite(point))
        return 0;
    NavMeshPolyRef ref = 0;
    const Vector3f extents(20.0f * radius, 15.0f * radius, 20.0f * radius);
    if (NavMeshStatusFailed(query.FindNearestPoly(point, extents, filter, &ref, nearest)))
        return 0;
    return ref;
}

// Places an agent on the nearest polygon its filter accepts and returns 0 on failure. The
// requested position is only a hint, since the agent starts at the point found, moved by the
// height query if there is one.
AgentHandle CrowdManager::AddAgent(const Vector3f& position, uint32_t areaMask, int32_t agentType, const NavMeshAgentParams& params)
{
    if (m_MainQuery == nullptr || m_MainQuery->GetNavMesh() == nullptr || m_DefaultFilter == nullptr)
        return 0;
    QueryFilter filter = *m_DefaultFilter;
    filter.SetIncludeFlags(areaMask);
    filter.SetTypeID(agentType);
    Vector3f nearest;
    const NavMeshPolyRef polygon = FindNearest(position, params.radius, filter, *m_MainQuery, &nearest);
    if (polygon == 0)
        return 0;
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SnapToHeight(nearest);

    // The slot is taken after the lookup, so a position off the mesh uses none up.
    const int index = TakeAgentSlot();
    if (index < 0)
        return 0;
    m_Filters[index] = filter;
    NavAgentState& agent = m_Agents[index];
    agent.corridor.mesh = m_MainQuery->GetNavMesh();
    agent.corridor.Reset(polygon, nearest);
    agent.wallCache.Empty();
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.position = nearest;
    agent.displacement = agent.desiredVelocity = agent.velocity = agent.newVelocity = agent.actualVelocity = Vector3f::zero;
    agent.shortcutTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    // A negative distance means unknown and makes GetRemainingDistance work it out when asked.
    agent.remainingDistance = -1.0f;
    agent.moveState = kMoveNone;
    agent.state = kAgentStranded;
    agent.flags = kAgentFlagActive;
    agent.targetPoly = 0;
    agent.requestedTarget = nearest;
    agent.targetPoint = nearest;
    agent.params = params;
    m_Links[index] = LinkTraversal {};
    return MakeAgentHandle(kCrowdHandleAgent, index, agent.version);
}

// Drops an entry and cancels the search in progress, so the entry must be the one being searched.
// The rest move up in order, and the caller must set the agent's moveState.
void CrowdManager::RemoveQueueHead(int entry)
{
    const int index = m_MoveQueue[entry];
    m_Agents[index].flags &= ~kAgentFlagMoveRequest;
    m_PathSearch.Cancel();
    m_CurrentSearchID = 0;
    for (int k = entry; k + 1 < m_MoveQueueCount; ++k)
        m_MoveQueue[k] = m_MoveQueue[k + 1];
    --m_MoveQueueCount;
}

void CrowdManager::RemoveAgent(AgentHandle handle)
{
    const int index = ResolveAgent(handle);
    if (index < 0)
        return;
    // Comes first because it needs the link still stored in the slot; otherwise the link would
    // stay claimed for the rest of the update's bookkeeping.
    ReleaseLink(index);
    NavAgentState& agent = m_Agents[index];
    agent.flags &= ~kAgentFlagActive;
    agent.corridor.path.clear();
    agent.neighbourCount = m_FreeAgent;
    m_FreeAgent = index;
    if (agent.moveState != kMoveNone)
    {
        for (int k = 0; k < m_MoveQueueCount; ++k)
        {
            if (m_MoveQueue[k] != index)
                continue;
            // Shifting keeps the other requests in the order they were made.
            for (int j = k; j + 1 < m_MoveQueueCount; ++j)
                m_MoveQueue[j] = m_MoveQueue[j + 1];
            --m_MoveQueueCount;
            break;
        }
        if (agent.moveState == kMoveSearching)
        {
            // The search must end with its agent, or its result could reach whoever takes the slot
            // next.
            m_PathSearch.Cancel();
            m_CurrentSearchID = 0;
        }
    }
    agent.moveState = kMoveNone;
    // Invalidates the handles given out for this agent.
    agent.version = NextSlotVersion(agent.version);
}

void CrowdManager::SetAgentParams(AgentHandle handle, const NavMeshAgentParams& params)
{
    const int index = ResolveAgent(handle);
    if (index >= 0)
        m_Agents[index].params = params;
}

void CrowdManager::SetAgentFilter(AgentHandle handle, uint32_t areaMask, int32_t agentType)
{
    const int index = ResolveAgent(handle);
    if (index < 0)
        return;
    NavAgentState& agent = m_Agents[index];
    QueryFilter& filter = m_Filters[index];
    if (agentType != filter.GetTypeID())
    {
        // The type is changed before the lookup because FindNearest reads this same filter.
        filter.SetTypeID(agentType);
        Vector3f nearest = agent.position;
        const NavMeshPolyRef polygon = m_MainQuery != nullptr ? FindNearest(agent.position, agent.params.radius, filter, *m_MainQuery, &nearest) : 0;
        agent.corridor.Reset(polygon, nearest);
        agent.corridor.flags &= ~kCorridorValid;
        agent.state = kAgentStranded;
        agent.remainingDistance = -1.0f;
        return;
    }
    if (areaMask == filter.GetIncludeFlags())
        return;
    filter.SetIncludeFlags(areaMask);
    // SetMoveTarget treats version 0 as out of date, so it will not reuse a route planned under
    // the old mask. A complete corridor of a single polygon with no corners has no route to plan
    // again and is left alone.
    if (agent.cornerCount > 0 || agent.corridor.path.size() > 1 || agent.corridor.IsPartial())
        agent.corridor.meshVersion = 0;
    if (agent.moveState == kMoveSearching && m_PathSearch.requestID == m_CurrentSearchID && m_CurrentSearchID != 0
        && (m_PathSearch.status == 0 || (m_PathSearch.status & kNavMeshInProgress)))
        m_PathSearch.meshVersion = 0;
}

void CrowdManager::SetAreaCosts(AgentHandle handle, const float* costs, int count)
{
    const int index = ResolveAgent(handle);
    if (index < 0 || costs == nullptr)
        return;
    // Costs past the last area are ignored, and a zero or negative count copies nothing.
    const int copied = count < kNavMeshAreaCount ? count : kNavMeshAreaCount;
    for (int area = 0; area < copied; ++area)
        m_Filters[index].SetAreaCost(area, costs[area]);
}

// Finds the destination polygon and then picks the cheapest way to get there: keep a request
// already pending, retarget the current corridor, or queue a new search. Returns false when the
// handle is stale, no mesh is bound or no polygon is near the destination.
bool CrowdManager::SetMoveTarget(AgentHandle handle, const Vector3f& destination)
{
    const int index = ResolveAgent(handle);
    if (index < 0 || m_MainQuery == nullptr)
        return false;
    NavAgentState& agent = m_Agents[index];
    agent.requestedTarget = destination;
    agent.flags |= kAgentFlagHasDestination;
    Vector3f point;
    const NavMeshPolyRef polygon = FindNearest(destination, agent.params.radius, m_Filters[index], *m_MainQuery, &point);
    if (polygon == 0)
    {
        agent.targetPoly = 0;
        return false;
    }
    // An agent on a link keeps that state, so the crossing finishes before it steers towards the
    // new target.
    if (agent.state != kAgentOnLink)
        agent.state = kAgentSteering;

    if (agent.moveState == kMoveSearching)
    {
        if (agent.targetPoly == polygon)
            return true;
        m_PathSearch.Cancel();
        m_CurrentSearchID = 0;
        // The agent being searched for sits at the head of the queue. It is taken out here and
        // added again at the back below.
        RemoveQueueHead(0);
    }
    else if (agent.moveState == kMoveQueued)
    {
        agent.targetPoly = polygon;
        return true;
    }
    else if (polygon == agent.corridor.LastPoly() && agent.corridor.meshVersion != 0
        && agent.corridor.meshVersion == agent.corridor.CurrentMeshVersion())
    {
        agent.corridor.target = point;
        agent.remainingDistance = -1.0f;
        return true;
    }
    m_MoveQueue[m_MoveQueueCount++] = index;
    agent.targetPoly = polygon;
    agent.moveState = kMoveQueued;
    agent.flags |= kAgentFlagMoveRequest;
    agent.targetPoint = point;
    return true;
}

// Takes over a position set from outside. The jobIndex selects a query, so calls running at the
// same time need different indices.
void CrowdManager::SyncAgentPosition(AgentHandle handle, int jobIndex, const Vector3f& position)
{
    const int index = ResolveAgent(handle);
    if (index < 0 || jobIndex < 0 || jobIndex >= kCrowdMaxJobs || !IsFinite(position))
        return;
    NavAgentState& agent = m_Agents[index];
    agent.remainingDistance = -1.0f;
    if (agent.state == kAgentOnLink)
    {
        // During a crossing the agent is off the mesh, so the position is stored without sliding
        // the corridor along polygons.
        agent.position = position;
        return;
    }
    NavMeshQuery* query = m_JobQueries[jobIndex];
    if (query == nullptr)
        return;
    agent.corridor.SlideTo(position, *query, m_Filters[index]);
    agent.position = agent.corridor.position;
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SnapToHeight(agent.position);
    // A stranded agent has no route worth keeping, so its corridor shrinks to the polygon it now
    // stands on.
    if (agent.state == kAgentStranded)
        agent.corridor.Reset(agent.corridor.FirstPoly(), agent.position);
    // The corners were worked out from the old position.
    agent.cornerCount = 0;
}

// Returns a stored distance if there is one and otherwise measures along the corridor corners.
// Infinity stands for a length that cannot be told yet, and a stale handle gives 0.
float CrowdManager::GetRemainingDistance(AgentHandle handle)
{
    const int index = ResolveAgent(handle);
    if (index < 0)
        return 0.0f;
    const NavAgentState& agent = m_Agents[index];
    // While a new destination's path is queued or searched, the stored distance and the corridor
    // still describe the old path: the distance to the new one is not known yet.
    if (agent.moveState == kMoveQueued || agent.moveState == kMoveSearching)
        return INFINITY;
    if (agent.remainingDistance >= 0.0f)
        return agent.remainingDistance;
    if (agent.state == kAgentOnLink || m_MainQuery == nullptr)
        return INFINITY;
    Vector3f corners[kCrowdMaxCorners];
    uint8_t flags[kCrowdMaxCorners];
    NavMeshPolyRef polys[kCrowdMaxCorners];
    int count = 0;
    const NavMeshStatus status = agent.corridor.ComputeCorners(corners, flags, polys, &count, kCrowdMaxCorners, *m_MainQuery);
    // A partial corner list does not cover the whole route, so its sum would come out too short.
    if (NavMeshStatusFailed(status) || (status & kNavMeshPartialResult))
        return INFINITY;
    return agent.corridor.LengthThroughCorners(agent.position, count, flags, corners);
}

// Uses the link while one is being crossed and the corridor's first polygon otherwise, with the y
// axis as the fallback.
Vector3f CrowdManager::GetSurfaceUp(AgentHandle handle) const
{
    const int index = ResolveAgent(handle);
    if (index < 0 || m_MainQuery == nullptr || m_MainQuery->GetNavMesh() == nullptr)
        return Vector3f::yAxis;
    const NavMeshPolyRef ref = m_Links[index].link != 0 ? m_Links[index].link : m_Agents[index].corridor.FirstPoly();
    Vector3f up;
    if (NavMeshStatusFailed(m_MainQuery->GetNavMesh()->GetUpAxis(ref, &up)))
        return Vector3f::yAxis;
    return up;
}

const NavAgentState* CrowdManager::GetAgent(AgentHandle handle) const
{
    const int index = ResolveAgent(handle);
    return index < 0 ? nullptr : &m_Agents[index];
}

NavAgentState* CrowdManager::GetAgent(AgentHandle handle)
{
    const int index = ResolveAgent(handle);
    return index < 0 ? nullptr : &m_Agents[index];
}

const QueryFilter* CrowdManager::GetAgentFilter(AgentHandle handle) const
{
    const int index = ResolveAgent(handle);
    return index < 0 ? nullptr : &m_Filters[index];
}

const LinkTraversal* CrowdManager::GetLinkTraversal(AgentHandle handle) const
{
    const int index = ResolveAgent(handle);
    return index < 0 ? nullptr : &m_Links[index];
}

// Sets just the link field. The agent's state is left to the caller, and m_LinksInUse picks the
// link up when the next update rebuilds it.
void CrowdManager::SetTraversalLink(AgentHandle handle, NavMeshPolyRef link)
{
    const int index = ResolveAgent(handle);
    if (index >= 0)
        m_Links[index].link = link;
}

// Ends a crossing and returns the agent to steering. With no link stored it changes nothing, which
// lets RemoveAgent call it for any agent.
void CrowdManager::ReleaseLink(int agentIndex)
{
    LinkTraversal& traversal = m_Links[agentIndex];
    if (traversal.link == 0)
        return;
    // The set entry has to go before the field is cleared, since the field is its key.
    m_LinksInUse.erase(traversal.link);
    traversal.link = 0;
    m_Agents[agentIndex].state = kAgentSteering;
    m_Agents[agentIndex].remainingDistance = -1.0f;
}

AgentHandle CrowdManager::AddObstacle()
{
    const int index = TakeObstacleSlot();
    if (index < 0)
        return 0;
    NavObstacleState& obstacle = m_Obstacles[index];
    // The version outlives the reset, so handles to the slot's earlier obstacle remain stale.
    const int32_t version = obstacle.version;
    obstacle = NavObstacleState {};
    obstacle.version = version;
    obstacle.shape = kObstacleShapeCapsule;
    return MakeAgentHandle(kCrowdHandleObstacle, index, version);
}

void CrowdManager::RemoveObstacle(AgentHandle handle)
{
    const int index = ResolveObstacle(handle);
    if (index < 0)
        return;
    NavObstacleState& obstacle = m_Obstacles[index];
    // The update skips slots with this shape, so it marks the slot as free.
    obstacle.shape = kObstacleShapeNone;
    obstacle.nextFree = m_FreeObstacle;
    m_FreeObstacle = index;
    obstacle.version = NextSlotVersion(obstacle.version);
}

void CrowdManager::SetObstaclePose(AgentHandle handle, const Vector3f& position, const Vector3f& velocity)
{
    const int index = ResolveObstacle(handle);
    if (index < 0)
        return;
    m_Obstacles[index].position = position;
    m_Obstacles[index].velocity = velocity;
}

void CrowdManager::SetObstacleShape(AgentHandle handle, int shape, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    const int index = ResolveObstacle(handle);
    if (index < 0)
        return;
    NavObstacleState& obstacle = m_Obstacles[index];
    obstacle.shape = shape;
    obstacle.extents = extents;
    obstacle.xAxis = xAxis;
    obstacle.yAxis = yAxis;
    obstacle.zAxis = zAxis;
    // The world bounds depend on the axes as well as the extents, so a turned obstacle has to pass
    // through here again.
    obstacle.worldExtents = shape == kObstacleShapeCapsule ? CapsuleBounds(extents, xAxis, yAxis, zAxis) : BoxBounds(extents, xAxis, yAxis, zAxis);
}

void CrowdManager::SetObstacleCapsule(AgentHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetObstacleShape(handle, kObstacleShapeCapsule, extents, xAxis, yAxis, zAxis);
}

void CrowdManager::SetObstacleBox(AgentHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    SetObstacleShape(handle, kObstacleShapeBox, extents, xAxis, yAxis, zAxis);
}

const NavObstacleState* CrowdManager::GetObstacle(AgentHandle handle) const
{
    const int index = ResolveObstacle(handle);
    return index < 0 ? nullptr : &m_Obstacles[index];
}

void CrowdManager::Update(float dt)
{
    int active = 0;
    for (int index = 0; index < m_AgentCapacity; ++index)
        active += (m_Agents[index].flags & kAgentFlagActive) != 0;
    UpdateWithJobCount(dt, CrowdJobCount(GetJobWorkerCount(), active));
}

// Rebuilds the active lists and the set of claimed links, then runs the stages with jobCount held
// between 1 and the number of active agents.
void CrowdManager::UpdateWithJobCount(float dt, int jobCount)
{
    m_ActiveAgentCount = 0;
    m_LinksInUse.clear();
    for (int index = 0; index < m_AgentCapacity; ++index)
    {
        if ((m_Agents[index].flags & kAgentFlagActive) == 0)
            continue;
        m_ActiveAgents[m_ActiveAgentCount++] = index;
        if (m_Links[index].link != 0)
            m_LinksInUse.insert(m_Links[index].link);
    }
    if (m_ActiveAgentCount == 0 || m_MainQuery == nullptr)
        return;
    // A failed BindNavMesh may leave per-job queries missing; nothing runs without them.
    for (NavMeshQuery* query : m_JobQueries)
    {
        if (query == nullptr)
            return;
    }
    m_ActiveObstacleCount = 0;
    for (int index = 0; index < m_ObstacleCapacity; ++index)
    {
        if (m_Obstacles[index].shape != kObstacleShapeNone)
            m_ActiveObstacles[m_ActiveObstacleCount++] = index;
    }

    CrowdJobData data;
    jobCount = jobCount < 1 ? 1 : (jobCount > kCrowdMaxJobs ? kCrowdMaxJobs : jobCount);
    jobCount = jobCount > m_ActiveAgentCount ? m_ActiveAgentCount : jobCount;
    int start = 0;
    for (int job = 0; job < kCrowdMaxJobs; ++job)
    {
        CrowdJobSlice& slice = data.slices[job];
        // Dividing what is left by the jobs left spreads the remainder: 10 agents over 4 jobs give
        // 2, 2, 3 and 3. Jobs past jobCount get empty slices.
        const int count = job < jobCount ? (m_ActiveAgentCount - start) / (jobCount - job) : 0;
        slice = {m_Agents.data(), m_Links.data(), m_ActiveAgents.data() + start, count};
        start += count;
        data.queries[job] = m_JobQueries[job];
        m_LastSliceCounts[job] = count;
    }
    // The jobs work through raw pointers into these arrays, so no agent or obstacle may be added
    // until Simulate returns.
    data.context = {m_HeightQuery, m_Qualities, &m_Grid, m_Filters.data(), m_Agents.data(), m_Obstacles.data(), m_ActiveAgents.data(),
        m_ActiveObstacles.data(), m_ActiveAgentCount, m_ActiveObstacleCount, m_PredictionTime};
    data.crowd = this;
    data.dt = dt;
    data.jobCount = jobCount;
    m_LastJobCount = jobCount;
    Simulate(data);
}

// Runs one stage over the slices and returns when they have finished, so the next stage sees
// complete results and data can live on the caller's stack. A single job runs directly on the
// calling thread.
void CrowdManager::RunParallel(CrowdJobData& data, void (*job)(void*, uint32_t))
{
    if (data.jobCount == 1)
    {
        job(&data, 0);
        return;
    }
    JobFence fence;
    ScheduleParallelJob(fence, job, &data, data.jobCount, nullptr);
    CompleteJobFence(fence);
}

// Stages depend on this order: corridors are checked before paths are replanned, and the grid is
// rebuilt before surroundings are gathered from it.
void CrowdManager::Simulate(CrowdJobData& data)
{
    RunParallel(data, ValidateCorridorsJob);
    Repath();
    ServiceMoveQueue(m_PathIterationsPerUpdate);
    ShortcutOneCorridor(data.dt);
    RebuildGrid();
    RunParallel(data, GatherSurroundingsJob);
    // Every slice reads before any slice writes what others read: arrivals snap after steering,
    // integration after avoidance.
    RunParallel(data, SteerJob);
    RunParallel(data, FinishArrivalsJob);
    RunParallel(data, AvoidJob);
    RunParallel(data, IntegrateJob);
    ResolveCollisions();
    RunParallel(data, FollowSurfaceJob);
    // Runs on one thread because agents compete for m_LinksInUse, and before the velocity
    // measurement so that movement along links is counted.
    UpdateOffMeshLinks(data.dt);
    RunParallel(data, MeasureVelocityJob);
}
