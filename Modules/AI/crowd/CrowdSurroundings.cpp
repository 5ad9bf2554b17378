/*
 * Finds the neighbours and walls that agents must take into account. RebuildGrid files active
 * agents and obstacles in a grid under the area they sweep within the prediction time;
 * GatherSurroundingsJob queries such a grid for its slice of agents, so the grid must be filled
 * before the jobs run. The job fills the neighbour lists first, then refreshes each WallCache that
 * no longer fits. It writes only to agents of its slice but reads position, velocity and params of
 * others, which must not change meanwhile.
 */
#include <cfloat>
#include <cmath>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
constexpr int kMaxGridCandidates = 64;
constexpr int kMaxLocalPolys = 16;
constexpr int kMaxPolySegments = 18;

// Mean footprint per item, floored at 1 so that the caller can invert it. A count of 0 gives 1
// instead of dividing by zero; a sum of 6 over 2 items gives 3, a sum of 1 over 4 gives 0.25 and
// so 1.
float CellSizeAtLeastOne(float sum, int count)
{
    const float size = count > 0 ? sum / float(count) : 1.0f;
    return size < 1.0f ? 1.0f : size;
}

struct Candidate
{
    AgentHandle handle;
    float score;
};

void CollectNeighbourObstacles(NavAgentState& agent, AgentHandle self, const CrowdJobContext& context)
{
    const NavMeshAgentParams& params = agent.params;
    // The farthest the agent gets at full speed: radius 0.5, speed 3.5 and 2 s give 7.5. The
    // neighbours' own motion is already part of their grid bounds.
    const float range = params.radius + params.maxSpeed * context.predictionTime;
    uint64_t handles[kMaxGridCandidates];
    const int found = context.grid->Query(agent.position.x - range, agent.position.z - range, agent.position.x + range, agent.position.z + range,
        handles, kMaxGridCandidates);

    const float desiredSqr = SqrMagnitude(agent.desiredVelocity);
    // The limit is squared, so speeds up to 0.1 count as standing: no neighbour is then dropped
    // for being behind, and the division below cannot hit zero.
    const bool hasHeading = desiredSqr > 0.01f;
    const Vector3f heading = hasHeading ? agent.desiredVelocity / std::sqrt(desiredSqr) : Vector3f::zero;

    Candidate kept[kCrowdMaxNeighbours];
    int keptCount = 0;
    for (int k = 0; k < found; ++k)
    {
        const AgentHandle handle = handles[k];
        const uint32_t kind = AgentHandleKind(handle);
        const uint32_t index = AgentHandleIndex(handle);
        Vector3f position, velocity;
        float reach;
        if (kind == kCrowdHandleObstacle)
        {
            const NavObstacleState& obstacle = context.obstacles[index];
            position = obstacle.position;
            velocity = obstacle.velocity;
            reach = std::sqrt(obstacle.worldExtents.x * obstacle.worldExtents.x + obstacle.worldExtents.z * obstacle.worldExtents.z);
        }
        else if (kind == kCrowdHandleAgent)
        {
            // The grid holds the agent itself too. The handles match only if both are built from
            // the same index and version.
            if (handle == self)
                continue;
            const NavAgentState& other = context.agents[index];
            // Of two agents with unequal priority, only the less important one can list the other;
            // with equal priority both can.
            if (other.params.priority < params.priority)
                continue;
            position = other.position;
            velocity = other.velocity;
            reach = other.params.radius;
        }
        else
        {
            LogFormatted(kLogModeError, 0, __LINE__, "CollectNeighbourObstacles. Unknown neighbour type %i", int(kind));
            continue;
        }
        const Vector3f offset = position - agent.position;
        if (hasHeading && Dot(heading, offset) < -(params.radius + reach))
            continue;
        // Gap between the outlines over the highest closing speed: 5 units apart, radii 0.5 each,
        // speeds 3.5 and 0.5 give 4 / 4 = 1 s. Overlapping items score below zero and sort first.
        const float score = (Magnitude(offset) - reach - params.radius) / (params.maxSpeed + Magnitude(velocity));
        if (score > context.predictionTime)
            continue;
        // Insertion into the sorted list of the best eight.
        int at = keptCount;
        // Passes only strictly worse entries, so equal scores keep the order in which they were
        // found. In a full list the worst entry falls off the end.
        while (at > 0 && kept[at - 1].score > score)
            --at;
        if (at >= kCrowdMaxNeighbours)
            continue;
        const int last = keptCount < kCrowdMaxNeighbours ? keptCount : kCrowdMaxNeighbours - 1;
        for (int j = last; j > at; --j)
            kept[j] = kept[j - 1];
        kept[at] = {handle, score};
        keptCount += keptCount < kCrowdMaxNeighbours;
    }
    for (int k = 0; k < keptCount; ++k)
        agent.neighbours[k] = {kept[k].handle, kept[k].score};
    agent.neighbourCount = keptCount;
}
}

void WallCache::Update(const Vector3f& position, NavMeshPolyRef startPolygon, NavMeshQuery& query, const QueryFilter& filter, float newRange)
{
    if (startPolygon == 0)
    {
        Empty();
        return;
    }
    centre = position;
    polygon = startPolygon;
    range = newRange;
    // Reset before the query, so that a failed search leaves an empty list rather than walls from
    // the previous place.
    segmentCount = 0;
    NavMeshPolyRef polys[kMaxLocalPolys];
    int polyCount = 0;
    if (NavMeshStatusFailed(query.FindLocalNeighbourhood(polygon, position, filter, range, polys, nullptr, &polyCount, kMaxLocalPolys)))
        return;
    const NavMesh& mesh = *query.GetNavMesh();
    const NavMeshTile* tile = mesh.GetTileByRef(polygon);
    for (int p = 0; p < polyCount; ++p)
    {
        Vector3f segments[kMaxPolySegments * 2];
        NavMeshPolyRef neighbours[kMaxPolySegments];
        // This local hides the member of the same name; InsertSorted works on the cache's own
        // list, whose count was reset above.
        int segmentCount = 0;
        if (NavMeshStatusFailed(query.GetPolyWallSegments(polys[p], filter, segments, neighbours, &segmentCount, kMaxPolySegments)))
            continue;
        for (int s = 0; s < segmentCount; ++s)
        {
            // An edge leading to a polygon the agent may enter is an opening, not a wall. An edge
            // to a polygon the filter rejects blocks like a solid one.
            if (neighbours[s] != 0 && filter.PassFilter(mesh.GetPolyFlags(neighbours[s])))
                continue;
            Vector3f start = segments[2 * s];
            Vector3f end = segments[2 * s + 1];
            if (tile != nullptr && tile->hasTransform)
            {
                start = NavMeshTileToWorld(*tile, start);
                end = NavMeshTileToWorld(*tile, end);
            }
            float t;
            const float distanceSqr = SegmentDistanceSqrXZ(position, start, end, t);
            if (distanceSqr <= range * range)
                InsertSorted(start, end, distanceSqr);
        }
    }
}

// Sizes the cells by the mean swept footprint per axis, then inserts everything anew. Two agents
// of radius 0.5 with x speeds 2 and 0 and a prediction of 2 s sum to 5 + 1, so cells are 3 wide.
void CrowdManager::RebuildGrid()
{
    float sumX = 0.0f, sumZ = 0.0f;
    const float prediction = m_PredictionTime;
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const NavAgentState& agent = m_Agents[m_ActiveAgents[k]];
        sumX += 2.0f * agent.params.radius + std::fabs(agent.velocity.x) * prediction;
        sumZ += 2.0f * agent.params.radius + std::fabs(agent.velocity.z) * prediction;
    }
    for (int k = 0; k < m_ActiveObstacleCount; ++k)
    {
        const NavObstacleState& obstacle = m_Obstacles[m_ActiveObstacles[k]];
        sumX += 2.0f * obstacle.worldExtents.x + std::fabs(obstacle.velocity.x) * prediction;
        sumZ += 2.0f * obstacle.worldExtents.z + std::fabs(obstacle.velocity.z) * prediction;
    }
    const int count = m_ActiveAgentCount + m_ActiveObstacleCount;
    m_Grid.SetInverseCellSize(1.0f / CellSizeAtLeastOne(sumX, count), 1.0f / CellSizeAtLeastOne(sumZ, count));
    m_Grid.Clear();
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int index = m_ActiveAgents[k];
        const NavAgentState& agent = m_Agents[index];
        // The bounds span now and the predicted point, whichever way the agent moves: x 5, speed
        // -2, 2 s and radius 0.5 cover 0.5 to 5.5.
        const Vector3f ahead = agent.position + agent.velocity * prediction;
        const float r = agent.params.radius;
        m_Grid.Insert(MakeAgentHandle(kCrowdHandleAgent, index, agent.version), std::fmin(agent.position.x, ahead.x) - r,
            std::fmin(agent.position.z, ahead.z) - r, std::fmax(agent.position.x, ahead.x) + r, std::fmax(agent.position.z, ahead.z) + r);
    }
    for (int k = 0; k < m_ActiveObstacleCount; ++k)
    {
        const int index = m_ActiveObstacles[k];
        const NavObstacleState& obstacle = m_Obstacles[index];
        const Vector3f ahead = obstacle.position + obstacle.velocity * prediction;
        const Vector3f& e = obstacle.worldExtents;
        m_Grid.Insert(MakeAgentHandle(kCrowdHandleObstacle, index, obstacle.version), std::fmin(obstacle.position.x, ahead.x) - e.x,
            std::fmin(obstacle.position.z, ahead.z) - e.z, std::fmax(obstacle.position.x, ahead.x) + e.x, std::fmax(obstacle.position.z, ahead.z) + e.z);
    }
}

void CrowdManager::GatherSurroundingsJob(void* userData, uint32_t job)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobSlice& slice = data.slices[job];
    const CrowdJobContext& context = data.context;
    for (int k = 0; k < slice.count; ++k)
    {
        const int index = slice.indices[k];
        NavAgentState& agent = slice.agents[index];
        if (agent.state != kAgentOnLink && (agent.params.updateFlags & kAgentUpdateAvoidance))
            CollectNeighbourObstacles(agent, MakeAgentHandle(kCrowdHandleAgent, index, agent.version), context);
        else
            agent.neighbourCount = 0;
    }
    for (int k = 0; k < slice.count; ++k)
    {
        const int index = slice.indices[k];
        NavAgentState& agent = slice.agents[index];
        if (agent.state == kAgentOnLink || (agent.params.updateFlags & kAgentUpdateAvoidance) == 0)
            continue;
        // Counts half the travel used for neighbours: radius 0.5, speed 3.5 and 2 s give 4.
        const float range = agent.params.radius + context.predictionTime * agent.params.maxSpeed * 0.5f;
        bool hasGoal = true;
        Vector3f goal = agent.corridor.target;
        if (agent.cornerCount > 0)
        {
            // A next corner that is neither the path end nor a link is just a bend, so walls stay
            // relevant however near it is.
            hasGoal = (agent.cornerFlags[0] & (kStraightPathEnd | kStraightPathOffMeshConnection)) != 0;
            goal = agent.corners[0];
        }
        if (hasGoal && SqrMagnitude(goal - agent.position) < range * range)
        {
            // An empty cache has polygon 0, so the test below refills it once the goal is out of
            // range again.
            agent.wallCache.Empty();
            continue;
        }
        const NavMeshPolyRef first = agent.corridor.FirstPoly();
        const float moved = SqrMagnitude(agent.position - agent.wallCache.centre);
        // The walls are reused until the agent enters another polygon or strays over a quarter of
        // the range from where they were gathered, 1 unit for a range of 4.
        if (agent.wallCache.polygon != first || moved > (range * 0.25f) * (range * 0.25f))
            agent.wallCache.Update(agent.position, first, *data.queries[job], context.filters[index], range);
    }
}
