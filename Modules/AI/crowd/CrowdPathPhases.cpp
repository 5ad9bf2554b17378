/*
 * Keeps agents' corridors on ground they may use and fills them with new paths.
 * ValidateCorridorsJob runs in parallel, each job with its own query and slice; it repairs the
 * start of a path or strands the agent, and sets a repath flag where a full search is needed.
 * Repath turns those flags into move requests on one thread, because requests share a queue.
 * ServiceMoveQueue works through that queue with the single search slot, and ApplySearchResult
 * joins the result to the corridor. m_CurrentSearchID ties the slot to the request being served.
 */
#include <cmath>

#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"

namespace
{
constexpr int kValidateHeadPolys = 8;
constexpr int kRepairWindow = 21;
constexpr int kRepairNodes = 128;
constexpr int kRepairMaxPolys = 128;
constexpr int kRepathMaxPathLength = 7;
constexpr float kShortcutInterval = 0.5f;

bool PolyAccepted(const NavMesh& mesh, const QueryFilter& filter, NavMeshPolyRef ref)
{
    return filter.PassFilter(mesh.GetPolyFlags(ref));
}

// Searches a new path start from the agent's polygon to the path's polygon at index end and
// splices it in. False when the search fails or stops short.
bool RepairPathStart(NavAgentState& agent, NavMeshQuery& query, const QueryFilter& filter, NavMeshPolyRef start, NavMeshPolyRef endRef,
    const Vector3f& endPoint, int endIndex)
{
    PolygonCorridor& corridor = agent.corridor;
    if (NavMeshStatusFailed(query.InitSlicedFindPath(start, endRef, agent.position, endPoint, filter)))
        return false;
    int done = 0;
    query.UpdateSlicedFindPath(kRepairNodes, &done);
    int found = 0;
    NavMeshStatus status = query.FinalizeSlicedFindPath(&found);
    // A partial path ends before endRef, so the kept tail would not connect to it.
    if (NavMeshStatusFailed(status) || (status & kNavMeshPartialResult))
        return false;
    NavMeshPolyRef polys[kRepairMaxPolys];
    status = query.GetPath(polys, &found, kRepairMaxPolys);
    if (NavMeshStatusFailed(status) || found <= 0)
        return false;

    const int oldCount = int(corridor.path.size());
    // The found path already ends with the polygon for endIndex, so the tail begins one after it:
    // of 10 polygons with endIndex 4, the five at 5 to 9 are kept.
    const int tail = oldCount - endIndex - 1;
    const NavMeshPolyRef oldLast = corridor.LastPoly();
    dynamic_array<NavMeshPolyRef> repaired(kMemTempAlloc);
    repaired.resize_uninitialized(found + (tail > 0 ? tail : 0));
    for (int k = 0; k < found; ++k)
        repaired[k] = polys[k];
    for (int k = 0; k < tail; ++k)
        repaired[found + k] = corridor.path[endIndex + 1 + k];
    const int newCount = int(repaired.size());
    // The last polygon can differ only if a substitute near the target ended the search, since a
    // surviving polygon keeps the old end of the path. A short path of that kind is flagged for a
    // full search.
    if (newCount <= kRepathMaxPathLength && (agent.params.updateFlags & kAgentUpdateAutoRepath) && repaired[newCount - 1] != oldLast)
        agent.flags |= kAgentFlagRepath;
    corridor.SetPath(endPoint, repaired.data(), newCount, corridor.IsPartial(), query);
    return true;
}

// Clearing the move request makes ServiceMoveQueue drop a search still queued for this agent,
// while the repath flag has Repath ask for the same destination again. Corners, neighbours and
// wall cache were gathered for the lost corridor, so they go with it.
void LoseCorridor(NavAgentState& agent, NavMeshPolyRef polygon, const Vector3f& point)
{
    if (polygon != 0)
        agent.corridor.Reset(polygon, point);
    else
        agent.corridor.Clear();
    agent.wallCache.Empty();
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
    agent.flags = uint8_t((agent.flags & ~kAgentFlagMoveRequest) | kAgentFlagRepath);
    agent.targetPoly = 0;
    agent.state = kAgentStranded;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity = Vector3f::zero;
}

void ValidateAgent(NavAgentState& agent, NavMeshQuery& query, const QueryFilter& filter)
{
    PolygonCorridor& corridor = agent.corridor;
    if (corridor.mesh == nullptr)
        return;
    const NavMesh& mesh = *corridor.mesh;
    NavMeshPolyRef polygon = corridor.FirstPoly();
    Vector3f point = agent.position;
    const float r = agent.params.radius;
    const Vector3f extents(20.0f * r, 15.0f * r, 20.0f * r);

    if (!PolyAccepted(mesh, filter, polygon))
    {
        NavMeshPolyRef nearest = 0;
        Vector3f nearestPoint;
        // A position that is not finite skips the search, so nearest stays 0 and the corridor is
        // lost.
        const bool finite = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
        if (finite)
            query.FindNearestPoly(point, extents, filter, &nearest, &nearestPoint);
        if (nearest == 0)
        {
            LoseCorridor(agent, 0, point);
            return;
        }
        polygon = nearest;
        point = nearestPoint;
        // From here on polygon is the agent's ground, though path[0] is still the rejected one.
        // The loop below finds that one at k = 0, and the repair then starts from the new polygon.
        agent.position = point;
    }
    if (agent.state == kAgentStranded)
    {
        corridor.Reset(polygon, point);
        return;
    }
    const int count = int(corridor.path.size());
    const int head = count < kValidateHeadPolys ? count : kValidateHeadPolys;
    int bad = -1;
    for (int k = 0; k < head && bad < 0; ++k)
    {
        if (!PolyAccepted(mesh, filter, corridor.path[k]))
            bad = k;
    }
    if (bad < 0)
        return;

    // With bad = 2 and 30 polygons the window ends at 23, so entries 3 to 22 are tried.
    const int windowEnd = count < bad + kRepairWindow ? count : bad + kRepairWindow;
    int good = -1;
    for (int k = bad + 1; k < windowEnd && good < 0; ++k)
    {
        if (PolyAccepted(mesh, filter, corridor.path[k]))
            good = k;
    }
    NavMeshPolyRef endRef = 0;
    Vector3f endPoint = corridor.target;
    if (good >= 0)
    {
        endRef = corridor.path[good];
    }
    else if (windowEnd == count)
    {
        // Nothing up to the end of the path survived, so the accepted polygon nearest the target
        // takes its place. Setting good to the last index leaves no tail to copy.
        Vector3f nearestPoint;
        query.FindNearestPoly(corridor.target, extents, filter, &endRef, &nearestPoint);
        if (endRef != 0)
        {
            good = count - 1;
            endPoint = nearestPoint;
        }
    }
    if (endRef == 0)
    {
        // With the first bad polygon at 2 or later the agent still has ground ahead, so the path
        // is kept and checked again in a later update. At 0 or 1 the next crossing would already
        // leave usable ground, so the corridor is given up.
        if (bad <= 1)
            LoseCorridor(agent, polygon, point);
        return;
    }
    if (!RepairPathStart(agent, query, filter, polygon, endRef, endPoint, good))
        LoseCorridor(agent, polygon, point);
}
}

void CrowdManager::ValidateCorridorsJob(void* userData, uint32_t job)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobSlice& slice = data.slices[job];
    NavMeshQuery& query = *data.queries[job];
    slice.ForEachAgent([&](NavAgentState& agent, int32_t index) {
        if (agent.state != kAgentOnLink)
            ValidateAgent(agent, query, data.context.filters[index]);
    });
    for (int k = 0; k < slice.count; ++k)
    {
        NavAgentState& agent = slice.agents[slice.indices[k]];
        if (agent.state == kAgentOnLink || (agent.flags & kAgentFlagHasDestination) == 0 || (agent.params.updateFlags & kAgentUpdateAutoRepath) == 0)
            continue;
        const PolygonCorridor& corridor = agent.corridor;
        bool repath = !corridor.IsValid();
        // A partial path is searched again only within one radius of its final corner, and only if
        // the mesh version has changed or is 0. On an unchanged mesh a new search could be
        // expected to stop at the same place.
        if (!repath && corridor.IsPartial() && (corridor.meshVersion == 0 || corridor.meshVersion != corridor.CurrentMeshVersion())
            && agent.cornerCount > 0 && (agent.cornerFlags[0] & kStraightPathEnd))
        {
            const Vector3f offset = agent.corners[0] - agent.position;
            repath = SqrMagnitude(offset) < agent.params.radius * agent.params.radius;
        }
        if (repath)
            agent.flags |= kAgentFlagRepath;
    }
}

void CrowdManager::Repath()
{
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int index = m_ActiveAgents[k];
        NavAgentState& agent = m_Agents[index];
        if ((agent.flags & kAgentFlagRepath) == 0)
            continue;
        SetMoveTarget(MakeAgentHandle(kCrowdHandleAgent, index, agent.version), agent.requestedTarget);
        // Cleared even when SetMoveTarget refuses the target, so a hopeless destination is not
        // tried again until something sets the flag anew.
        agent.flags &= ~kAgentFlagRepath;
    }
}

void CrowdManager::ServiceMoveQueue(int budget)
{
    int entry = 0;
    while (entry < m_MoveQueueCount)
    {
        const int index = m_MoveQueue[entry];
        NavAgentState& agent = m_Agents[index];
        // Requests that were cancelled or whose agent is gone are dropped here. The index stays
        // put after a removal, because the next request moves into its place.
        if ((agent.flags & kAgentFlagActive) == 0 || (agent.flags & kAgentFlagMoveRequest) == 0)
        {
            agent.moveState = kMoveNone;
            RemoveQueueHead(entry);
            continue;
        }
        if (agent.moveState == kMoveQueued)
        {
            Vector3f point;
            const NavMeshPolyRef target = FindNearest(agent.requestedTarget, agent.params.radius, m_Filters[index], *m_MainQuery, &point);
            agent.targetPoly = target;
            if (target == 0)
            {
                agent.moveState = kMoveNone;
                RemoveQueueHead(entry);
                continue;
            }
            agent.targetPoint = point;
            const NavMeshPolyRef first = agent.corridor.FirstPoly();
            int32_t id = m_CurrentSearchID;
            if (first != 0)
            {
                id = m_PathSearch.Start(first, target, agent.corridor.position, point, m_Filters[index]);
                m_CurrentSearchID = id;
            }
            if (id == 0)
            {
                agent.moveState = kMoveNone;
                RemoveQueueHead(entry);
                continue;
            }
            agent.moveState = kMoveSearching;
            // The corridor shrinks to the polygon the search starts from, with the agent's own
            // position as target. Polygons crossed meanwhile are added in front, which leaves this
            // one last for ApplySearchResult to match.
            agent.corridor.SetPath(agent.corridor.position, &first, 1, false, *m_MainQuery);
        }
        if (agent.moveState == kMoveSearching)
        {
            // What a finished search leaves of the budget goes to the next request in the same
            // call.
            budget -= m_PathSearch.Step(budget);
            if (m_PathSearch.requestID != m_CurrentSearchID || (m_PathSearch.status & kNavMeshFailure))
            {
                agent.corridor.flags &= ~kCorridorValid;
                agent.moveState = kMoveNone;
                RemoveQueueHead(entry);
            }
            else if (m_PathSearch.status & kNavMeshSuccess)
            {
                ApplySearchResult(index);
                agent.moveState = kMoveNone;
                RemoveQueueHead(entry);
            }
            else
            {
                ++entry;
            }
        }
        if (budget <= 0)
            break;
    }
}

void CrowdManager::ApplySearchResult(int agentIndex)
{
    NavAgentState& agent = m_Agents[agentIndex];
    PolygonCorridor& corridor = agent.corridor;
    const int needed = m_PathSearch.resultCount;
    if (int(m_Scratch.size()) < needed)
        m_Scratch.resize_uninitialized(size_t((needed + 31) / 32) * 32);
    int count = 0;
    Vector3f end;
    int32_t version = 0;
    const NavMeshStatus status = m_PathSearch.TakeResult(m_CurrentSearchID, m_Scratch.data(), int(m_Scratch.size()), &count, &end, &version);
    corridor.meshVersion = version;
    if (!NavMeshStatusSucceed(status) || count < 1)
        return;
    // The result can be joined only if it begins where the corridor ends; a corridor reset
    // elsewhere during the search no longer fits it.
    if (corridor.LastPoly() != m_Scratch[0])
        return;
    // Polygons crossed while the search ran stay in front of its result.
    const int crossed = int(corridor.path.size()) - 1;
    if (crossed >= 1)
    {
        const int capacity = int(m_Scratch.size());
        if (count + crossed > capacity)
            count = capacity - crossed;
        // Source and destination overlap, so the copy runs from the back. A corridor of 10, 0 has
        // crossed = 1, and a result of 0 to 8 becomes 10, then 0 to 8.
        for (int k = count - 1; k >= 0; --k)
            m_Scratch[k + crossed] = m_Scratch[k];
        for (int k = 0; k < crossed; ++k)
            m_Scratch[k] = corridor.path[k];
        count += crossed;
    }
    const bool partial = (status & kNavMeshPartialResult) != 0;
    if (m_Scratch[count - 1] == agent.targetPoly)
    {
        corridor.SetPath(end, m_Scratch.data(), count, partial, *m_MainQuery);
        return;
    }
    // The path stops short of the target polygon, so its end point is brought onto the last
    // polygon it does have.
    Vector3f closest;
    if (NavMeshStatusFailed(m_MainQuery->ClosestPointOnPoly(m_Scratch[count - 1], end, &closest)))
        return;
    corridor.SetPath(closest, m_Scratch.data(), count, partial, *m_MainQuery);
}

// One shortcut per call bounds the cost. The search for the longest wait starts at the interval,
// so an agent qualifies only after more than 0.5 s; the others keep their time and come up in
// later calls.
void CrowdManager::ShortcutOneCorridor(float dt)
{
    int chosen = -1;
    float longest = kShortcutInterval;
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        NavAgentState& agent = m_Agents[m_ActiveAgents[k]];
        if (agent.state != kAgentSteering || agent.corridor.path.size() < 3)
            continue;
        agent.shortcutTimer += dt;
        if (agent.shortcutTimer > longest)
        {
            longest = agent.shortcutTimer;
            chosen = m_ActiveAgents[k];
        }
    }
    if (chosen < 0)
        return;
    m_Agents[chosen].corridor.ShortcutStart(*m_MainQuery, m_Filters[chosen]);
    m_Agents[chosen].shortcutTimer = 0.0f;
}
