/*
 * Picks each agent's newVelocity by feeding its neighbours and cached walls to a velocity sampler.
 * AvoidJob walks one slice of agents, with a sampler of its own, and AvoidAgent does the work for
 * one of them. Other agents and obstacles are only read through the shared context; the agent's
 * newVelocity is the one state field written here, so jobs do not disturb each other's input.
 */
#include <cmath>

#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/crowd/VelocitySampler.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"

namespace
{
bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // A quaternion and its negative are the same rotation, so a near-zero sum counts as equal too:
    // (0,0,0,1) and (0,0,0,-1) differ by 2 but add up to zero.
    const Quaternionf difference = a - b;
    const Quaternionf sum = a + b;
    return Dot(difference, difference) <= 1e-10f || Dot(sum, sum) <= 1e-10f;
}

bool ListsNeighbour(const NavAgentState& agent, AgentHandle handle)
{
    for (int k = 0; k < agent.neighbourCount; ++k)
    {
        if (agent.neighbours[k].handle == handle)
            return true;
    }
    return false;
}

// How much of a neighbour agent's own velocity it keeps while both avoid each other.
float NeighbourWeight(const NavAgentState& agent, AgentHandle self, const NavAgentState& other)
{
    // A neighbour that does not list this agent will not react to it, so it is taken to keep its
    // velocity in full. When both list each other, the two weights add up to 1: 0.5 each, or 1 and
    // 0 if priorities differ.
    if (!ListsNeighbour(other, self))
        return 1.0f;
    if (other.params.priority == agent.params.priority)
        return 0.5f;
    return other.params.priority > agent.params.priority ? 1.0f : 0.0f;
}

void AvoidAgent(NavAgentState& agent, int index, const CrowdJobContext& context, const NavMesh* mesh, VelocitySampler& sampler)
{
    if ((agent.params.updateFlags & kAgentUpdateAvoidance) == 0)
    {
        agent.newVelocity = agent.desiredVelocity;
        return;
    }
    // The handle includes the version, so an entry for an earlier user of this slot does not
    // match.
    const AgentHandle self = MakeAgentHandle(kCrowdHandleAgent, index, agent.version);
    const Quaternionf rotation = CrowdSurfaceRotation(mesh, agent.corridor.FirstPoly());
    sampler.Reset(agent.position, rotation, agent.params.radius, agent.params.height);
    for (int k = 0; k < agent.neighbourCount; ++k)
    {
        const AgentHandle handle = agent.neighbours[k].handle;
        const uint32_t other = AgentHandleIndex(handle);
        // The kind decides which array the index belongs to, so obstacles must be handled before
        // context.agents is read.
        if (AgentHandleKind(handle) == kCrowdHandleObstacle)
        {
            const NavObstacleState& obstacle = context.obstacles[other];
            if (obstacle.shape == kObstacleShapeBox)
                sampler.AddBox(obstacle.position, obstacle.extents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis, obstacle.velocity);
            else if (obstacle.shape == kObstacleShapeCapsule)
                sampler.AddCapsule(obstacle.position, obstacle.extents, obstacle.yAxis, obstacle.velocity);
            continue;
        }
        const NavAgentState& neighbour = context.agents[other];
        const float weight = NeighbourWeight(agent, self, neighbour);
        const Quaternionf otherRotation = CrowdSurfaceRotation(mesh, neighbour.corridor.FirstPoly());
        const Vector3f up = RotateVector(otherRotation, Vector3f::yAxis);
        if (SameRotation(rotation, otherRotation))
        {
            // On a shared plane the problem is flat, so neighbours more than this agent's height
            // above or below are left out: at height 2, one 2.5 above is skipped.
            const float height = Dot(up, neighbour.position - agent.position);
            if (height > agent.params.height || height < -agent.params.height)
                continue;
            sampler.AddDisc(neighbour.position, neighbour.velocity, neighbour.params.radius, weight);
        }
        else
        {
            // Tilted against this agent's surface, a neighbour is no flat disc. It becomes a
            // capsule along its own up axis, centred half its height above its position.
            const float halfHeight = neighbour.params.height * 0.5f;
            sampler.AddCapsule(neighbour.position + up * halfHeight, Vector3f(neighbour.params.radius, halfHeight, neighbour.params.radius), up,
                neighbour.velocity);
        }
    }
    for (int k = 0; k < agent.wallCache.segmentCount; ++k)
        sampler.AddWall(agent.wallCache.segments[k].start, agent.wallCache.segments[k].end);
    int candidates = 0;
    // A quality beyond the table falls back to the last entry, which keeps the index in range.
    const int quality = agent.params.avoidanceQuality < kCrowdQualityCount ? agent.params.avoidanceQuality : kCrowdQualityCount - 1;
    agent.newVelocity = sampler.SampleAdaptive(agent.velocity, agent.desiredVelocity, context.qualities[quality], agent.desiredSpeed,
        context.predictionTime, &candidates);
}
}

void CrowdManager::AvoidJob(void* userData, uint32_t job)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const NavMesh* mesh = data.queries[job]->GetNavMesh();
    VelocitySampler sampler;
    data.slices[job].ForEachAgent([&](NavAgentState& agent, int32_t index) {
        // Agents on a link keep the newVelocity they had. The sampler can be reused because
        // AvoidAgent resets it before adding anything.
        if (agent.state != kAgentOnLink)
            AvoidAgent(agent, index, data.context, mesh, sampler);
    });
}
