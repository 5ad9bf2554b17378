/*
 * Turns path corners and neighbours into movement. Steering picks a desired velocity, integration
 * moves the agent and then adjusts its velocity, collision passes push overlaps apart, and the
 * surface step slides the result back onto the navmesh. All state passes through NavAgentState;
 * the jobs work on slices, while collision resolution walks all active agents. Steering raises the
 * arrived flag that the arrival job consumes, and integration parks the start position in
 * actualVelocity for the measuring job, so both pairs depend on their order.
 */
#include <cmath>

#include "Modules/AI/carving/HeightMeshQuery.h"
#include "Modules/AI/carving/ObstacleShapes.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"

namespace
{
constexpr float kSeparationRadii = 2.5f;
constexpr float kSeparationWeight = 0.7f;
// Share of an overlap removed per pass. Two agents alone overlapping by 0.2 keep 0.06 after the
// first pass and about 0.0016 after the fourth.
constexpr float kCollisionWeight = 0.7f;
constexpr int kCollisionIterations = 4;

// How much a neighbour of the given priority byte counts against one of ours.
float PriorityFactor(uint8_t ours, uint8_t theirs, float equal, float higher)
{
    // A neighbour with a smaller byte can't push us, while we push it at the higher factor.
    // Callers pass higher as twice equal, so a pair's factors add up to the same total.
    return theirs == ours ? equal : (theirs > ours ? higher : 0.0f);
}

// Limits the length of the change, whatever its direction: from rest towards 3.5 with maxChange
// 0.8 gives 0.8. A zero delta takes the else branch, so nothing divides by zero.
void MoveTowards(Vector3f& velocity, const Vector3f& target, float maxChange)
{
    const Vector3f delta = target - velocity;
    const float deltaSqr = SqrMagnitude(delta);
    if (deltaSqr > maxChange * maxChange)
        velocity += delta * (maxChange / std::sqrt(deltaSqr));
    else
        velocity = target;
}

void UpdateCorners(NavAgentState& agent, const NavMeshQuery& query, NavMeshStatus* status)
{
    int count = 0;
    *status = agent.corridor.ComputeCorners(agent.corners, agent.cornerFlags, agent.cornerPolys, &count, kCrowdMaxCorners, query);
    agent.cornerCount = count;
    agent.remainingDistance = agent.corridor.LengthThroughCorners(agent.position, count, agent.cornerFlags, agent.corners);
}

float RaycastCost(const NavMeshQuery& query, NavMeshPolyRef start, const Vector3f& from, const Vector3f& to, const QueryFilter& filter)
{
    NavMeshRaycastHit hit {};
    query.Raycast(start, from, to, filter, &hit, nullptr, nullptr, 0);
    return hit.pathCost;
}

// Straightens the corridor where a direct line to a later corner is cheaper.
void OptimiseCorridor(NavAgentState& agent, NavMeshQuery& query, const QueryFilter& filter)
{
    NavMeshStatus status = 0;
    // Refreshed before any early return, because SteerAgent reads the corners and the remaining
    // distance afterwards.
    UpdateCorners(agent, query, &status);
    PolygonCorridor& corridor = agent.corridor;
    if (agent.cornerCount == 0)
        return;
    if (agent.cornerCount == 1)
    {
        if (status & kNavMeshPartialResult)
            corridor.flags &= ~kCorridorValid;
        else if (SqrMagnitude(corridor.position - agent.corners[0]) >= 0.0001f)
            corridor.StraightenTowards(agent.corners[0], query, filter);
        return;
    }
    if (SqrMagnitude(corridor.position - agent.corners[1]) < 0.0001f)
        return;
    // Compares going straight to the second corner with going through the first. A direct cost of
    // 5 against 3 + 4 straightens the corridor; one below 1 returns early and saves two raycasts.
    const float direct = RaycastCost(query, corridor.FirstPoly(), corridor.position, agent.corners[1], filter);
    if (direct < 1.0f)
        return;
    const float viaFirst = RaycastCost(query, corridor.FirstPoly(), corridor.position, agent.corners[0], filter);
    const float fromFirst = RaycastCost(query, agent.cornerPolys[0], agent.corners[0], agent.corners[1], filter);
    if (direct < viaFirst + fromFirst)
        corridor.StraightenTowards(agent.corners[1], query, filter);
}

// Needs the corners from OptimiseCorridor. Of other agents it reads only position and params,
// which steering doesn't write, so a neighbour may belong to a slice that another job is steering.
void SteerAgent(NavAgentState& agent, int index, const CrowdJobContext& context, float dt)
{
    // Cleared before the state check, so an agent that leaves steering doesn't keep braking. The
    // arrived flag is left for FinishArrivalsJob.
    agent.flags &= ~kAgentFlagBraking;
    if (agent.state != kAgentSteering)
    {
        agent.desiredSpeed = 0.0f;
        agent.desiredVelocity = Vector3f::zero;
        return;
    }
    const NavMeshAgentParams& params = agent.params;
    Vector3f direction = Vector3f::zero;
    if (agent.cornerCount > 0)
        direction = agent.corners[0] - agent.position;
    else if (!agent.corridor.path.empty())
        direction = agent.corridor.target - agent.position;
    const float directionSqr = SqrMagnitude(direction);
    if (directionSqr != 0.0f)
        direction = direction / std::sqrt(directionSqr);

    float speed = params.maxSpeed;
    if (agent.remainingDistance < params.stoppingDistance && (agent.cornerCount > 0 || agent.corridor.path.size() >= 2))
        speed = 0.0f;
    if (params.updateFlags & kAgentUpdateAutoBraking)
    {
        const float brakeDistance = 2.0f * params.radius;
        const float toEnd = agent.DistanceToEnd(brakeDistance);
        const float currentSpeed = Magnitude(agent.velocity);
        const float travel = dt * currentSpeed;
        // The first test catches an end that this step would reach. The second is for a step
        // longer than the brake distance, where toEnd is clamped too low to tell: with radius 0.1,
        // travel 0.4 and the end 0.3 away, toEnd is 0.2 and only the second test fires.
        if ((toEnd < brakeDistance && toEnd < travel + 0.0001f) || (brakeDistance < travel && agent.DistanceToEnd(travel) < travel))
        {
            speed = 0.0f;
            agent.velocity = Vector3f::zero;
            agent.wallCache.Empty();
            agent.flags |= kAgentFlagBraking | kAgentFlagArrived;
        }
        else if (toEnd < brakeDistance && toEnd * params.maxSpeed < brakeDistance * currentSpeed)
        {
            // Even deceleration of v * v / (2 * d) stops within d. At speed 3, 0.5 from the end
            // and dt 0.02, that takes off 0.18 and leaves 2.82. The arrival test has already taken
            // any toEnd shorter than this step, so the divisor is above zero.
            speed = currentSpeed - dt * currentSpeed * currentSpeed / (2.0f * toEnd);
            agent.wallCache.Empty();
            agent.flags |= kAgentFlagBraking;
        }
    }
    agent.desiredSpeed = speed;
    Vector3f desired = direction * speed;

    Vector3f push = Vector3f::zero;
    float count = 0.0f;
    const float separation = kSeparationRadii * params.radius;
    for (int k = 0; k < agent.neighbourCount; ++k)
    {
        const AgentHandle handle = agent.neighbours[k].handle;
        if (AgentHandleKind(handle) != kCrowdHandleAgent)
            continue;
        const NavAgentState& other = context.agents[AgentHandleIndex(handle)];
        const Vector3f diff = agent.position - other.position;
        const float diffSqr = SqrMagnitude(diff);
        // Nearly coincident agents are skipped because the push divides by distance;
        // ResolveCollisions parts them.
        if (diffSqr < 0.00001f || diffSqr > separation * separation)
            continue;
        const float distance = std::sqrt(diffSqr);
        const float ratio = distance / separation;
        // Fades to zero at the separation range. Dividing by distance makes diff a unit direction:
        // radius 0.5 and distance 0.5 give ratio 0.4 and a push of 0.84 x 0.7 = 0.588 at equal
        // priority.
        const float weight = (1.0f - ratio * ratio) * kSeparationWeight * PriorityFactor(params.priority, other.params.priority, 1.0f, 2.0f) / distance;
        push += diff * weight;
        count += 1.0f;
    }
    if (count > 0.0001f)
    {
        desired += push / count;
        const float desiredSqr = SqrMagnitude(desired);
        // Keeps separation from speeding the agent up. The ratio is squared, so a length of 4 at
        // speed 2 becomes 1, and speed zero cancels the push entirely.
        if (desiredSqr > speed * speed)
            desired *= speed * speed / desiredSqr;
    }
    (void)index;
    agent.desiredVelocity = desired;
}
}

// Returns limit when the end is farther away or the corners stop short of it, so callers test for
// a result strictly below limit. Measures a straight line, not the path's length.
float NavAgentState::DistanceToEnd(float limit) const
{
    if (cornerCount > 0 && (cornerFlags[cornerCount - 1] & kStraightPathEnd) == 0)
        return limit;
    const Vector3f end = cornerCount > 0 ? corners[cornerCount - 1] : corridor.target;
    const float distance = Magnitude(end - position);
    return distance < limit ? distance : limit;
}

void CrowdManager::SteerJob(void* userData, uint32_t job)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobSlice& slice = data.slices[job];
    NavMeshQuery& query = *data.queries[job];
    slice.ForEachAgent([&](NavAgentState& agent, int32_t index) {
        if (agent.state == kAgentSteering)
            OptimiseCorridor(agent, query, data.context.filters[index]);
    });
    slice.ForEachAgent([&](NavAgentState& agent, int32_t index) { SteerAgent(agent, index, data.context, data.dt); });
}

// Puts agents that steering marked as arrived exactly on the corridor's end. The braking flag
// stays set, as IntegrateJob reads it.
void CrowdManager::FinishArrivalsJob(void* userData, uint32_t job)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobSlice& slice = data.slices[job];
    for (int k = 0; k < slice.count; ++k)
    {
        NavAgentState& agent = slice.agents[slice.indices[k]];
        if ((agent.flags & kAgentFlagArrived) == 0)
            continue;
        agent.flags &= ~kAgentFlagArrived;
        agent.corridor.SnapToEnd();
        agent.position = agent.corridor.position;
    }
}

void CrowdManager::IntegrateJob(void* userData, uint32_t job)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobSlice& slice = data.slices[job];
    const float dt = data.dt;
    for (int k = 0; k < slice.count; ++k)
    {
        NavAgentState& agent = slice.agents[slice.indices[k]];
        // Holds the start position, not a velocity, until MeasureVelocityJob subtracts it. Agents
        // on a link store it too, because that job measures them as well.
        agent.actualVelocity = agent.position;
        if (agent.state == kAgentOnLink)
            continue;
        // Uses the velocity from before this step, so new acceleration reaches the position one
        // step later.
        agent.position += agent.velocity * dt;
        const float maxChange = dt * agent.params.maxAcceleration;
        if ((agent.flags & kAgentFlagBraking) == 0)
        {
            MoveTowards(agent.velocity, agent.newVelocity, maxChange);
        }
        else if (SqrMagnitude(agent.desiredVelocity) > SqrMagnitude(agent.velocity))
        {
            MoveTowards(agent.velocity, agent.desiredVelocity, maxChange);
            agent.desiredVelocity = agent.velocity;
            agent.newVelocity = agent.velocity;
        }
        else
        {
            // Slowing down while braking ignores maxAcceleration, so the speed worked out in
            // SteerAgent applies at once.
            agent.newVelocity = agent.desiredVelocity;
            agent.velocity = agent.desiredVelocity;
        }
    }
}

// Each iteration computes all displacements from unchanged positions and applies them in a second
// loop, so agent order doesn't affect the result. The neighbour lists stay fixed while distances
// are measured again. Agents on a link don't move but can still push others.
void CrowdManager::ResolveCollisions()
{
    const NavMesh* mesh = m_MainQuery->GetNavMesh();
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration)
    {
        for (int k = 0; k < m_ActiveAgentCount; ++k)
        {
            const int index = m_ActiveAgents[k];
            NavAgentState& agent = m_Agents[index];
            if (agent.state == kAgentOnLink)
                continue;
            agent.displacement = Vector3f::zero;
            float count = 0.0f;
            if (agent.neighbourCount == 0)
                continue;
            const Quaternionf rotation = CrowdSurfaceRotation(mesh, agent.corridor.FirstPoly());
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const AgentHandle handle = agent.neighbours[n].handle;
                const uint32_t other = AgentHandleIndex(handle);
                if (AgentHandleKind(handle) == kCrowdHandleAgent)
                {
                    const NavAgentState& neighbour = m_Agents[other];
                    Vector3f diff = agent.position - neighbour.position;
                    const float reach = agent.params.radius + neighbour.params.radius;
                    const float diffSqr = SqrMagnitude(diff);
                    if (diffSqr > reach * reach)
                        continue;
                    const float distance = std::sqrt(diffSqr);
                    float weight;
                    if (distance < 0.0001f)
                    {
                        const Vector3f& dv = agent.desiredVelocity;
                        // Coincident centres give no direction, so each agent steps sideways from
                        // its desired velocity and slot order picks the side. If both head for +x,
                        // the higher slot goes to +z and the lower to -z.
                        diff = uint32_t(index) > other ? Vector3f(-dv.z, 0.0f, dv.x) : Vector3f(dv.z, 0.0f, -dv.x);
                        weight = 0.01f;
                    }
                    else
                    {
                        // With reach 1, distance 0.8 and equal priority this is 0.2 x 0.5 x 0.7 /
                        // 0.8 = 0.0875, which moves the agent 0.07 along diff.
                        weight = (reach - distance) * PriorityFactor(agent.params.priority, neighbour.params.priority, 0.5f, 1.0f) * kCollisionWeight / distance;
                    }
                    agent.displacement += diff * weight;
                    count += 1.0f;
                    continue;
                }
                const NavObstacleState& obstacle = m_Obstacles[other];
                const Quaternionf inverse = Conjugate(rotation);
                // Brings the obstacle into the surface's frame with the agent at the origin, so
                // the agent can be tested as upright from 0 to its height even on a slope.
                const Vector3f centre = RotateVector(inverse, obstacle.position - agent.position);
                const Vector2f origin = Vector2f::zero;
                float depth = 0.0f;
                if (obstacle.shape == kObstacleShapeBox)
                {
                    Vector3f corners[8];
                    BoxCorners(corners, centre, obstacle.extents, RotateVector(inverse, obstacle.xAxis), RotateVector(inverse, obstacle.yAxis),
                        RotateVector(inverse, obstacle.zAxis));
                    PenetrationInHull(&depth, corners, origin, agent.params.radius, 0.0f, agent.params.height);
                }
                else if (obstacle.shape == kObstacleShapeCapsule)
                {
                    PenetrationInCapsule(&depth, centre, obstacle.extents, RotateVector(inverse, obstacle.yAxis), origin, agent.params.radius, 0.0f,
                        agent.params.height);
                }
                if (depth <= 0.0f)
                    continue;
                // Both positions are in world space, so only the fallback axis for coincident
                // centres needs rotating.
                Vector3f away = agent.position - obstacle.position;
                const float awayLength = Magnitude(away);
                away = awayLength > 0.0001f ? away / awayLength : RotateVector(rotation, Vector3f::xAxis);
                agent.displacement += away * (depth * kCollisionWeight);
                count += 1.0f;
            }
            if (count > 0.0001f)
                agent.displacement /= count;
        }
        for (int k = 0; k < m_ActiveAgentCount; ++k)
        {
            NavAgentState& agent = m_Agents[m_ActiveAgents[k]];
            if (agent.state != kAgentOnLink)
                agent.position += agent.displacement;
        }
    }
}

void CrowdManager::FollowSurfaceJob(void* userData, uint32_t job)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobSlice& slice = data.slices[job];
    NavMeshQuery& query = *data.queries[job];
    for (int k = 0; k < slice.count; ++k)
    {
        const int index = slice.indices[k];
        NavAgentState& agent = slice.agents[index];
        if (agent.state == kAgentOnLink)
        {
            agent.remainingDistance = INFINITY;
            continue;
        }
        agent.corridor.SlideTo(agent.position, query, data.context.filters[index]);
        agent.position = agent.corridor.position;
        if (agent.state == kAgentStranded)
            agent.corridor.Reset(agent.corridor.FirstPoly(), agent.corridor.position);
        NavMeshStatus status;
        UpdateCorners(agent, query, &status);
    }
    // Height snapping follows the corridor work and changes only agent.position; the corridor
    // keeps its own position on the navmesh.
    const HeightMeshQuery* heights = data.context.heightQuery;
    if (heights == nullptr || heights->GetSurfaceCount() == 0)
        return;
    for (int k = 0; k < slice.count; ++k)
    {
        NavAgentState& agent = slice.agents[slice.indices[k]];
        if (agent.state != kAgentOnLink)
            heights->SnapToHeight(agent.position);
    }
}

void CrowdManager::MeasureVelocityJob(void* userData, uint32_t job)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobSlice& slice = data.slices[job];
    for (int k = 0; k < slice.count; ++k)
    {
        NavAgentState& agent = slice.agents[slice.indices[k]];
        // Subtracts the start position stored by IntegrateJob, so collision pushes and surface
        // corrections count. It also overwrites that position, so it can run only once per step.
        agent.actualVelocity = (agent.position - agent.actualVelocity) / data.dt;
    }
}
