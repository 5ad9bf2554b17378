/*
 * Moves agents across off-mesh links in two passes over the active agents. The first pass starts a
 * crossing when an agent is close to a link that ends its corner list and no one else holds that
 * link. The second advances crossings under way, including those just started, and hands the agent
 * back to its corridor at the far end. m_LinksInUse carries the claim between agents, so a link
 * taken early in the list makes later agents wait.
 */
#include <cmath>

#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"

namespace
{
constexpr float kLinkReachRadii = 2.25f;
constexpr float kLinkBlendFraction = 0.15f;
constexpr float kLinkSpeedFactor = 2.0f;
}

void CrowdManager::UpdateOffMeshLinks(float dt)
{
    const NavMesh* mesh = m_MainQuery->GetNavMesh();
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int index = m_ActiveAgents[k];
        NavAgentState& agent = m_Agents[index];
        if (agent.state == kAgentOnLink)
            continue;
        const int last = agent.cornerCount - 1;
        bool triggered = false;
        if (last >= 0 && (agent.cornerFlags[last] & kStraightPathOffMeshConnection))
        {
            const float distanceSqr = SqrMagnitude(agent.corners[last] - agent.position);
            const float reach = kLinkReachRadii * agent.params.radius;
            // The second test catches fast agents that could step past the entry in one update.
            // With radius 0.5 the reach is 1.125, but at speed 3.5 and dt 0.5 the agent covers
            // 1.75 and triggers from that far away.
            triggered = distanceSqr < reach * reach || distanceSqr < dt * dt * SqrMagnitude(agent.velocity);
        }
        if (!triggered)
        {
            // An agent that no longer triggers, for example after a new route, must not stay in
            // the waiting state.
            if (agent.state == kAgentAtLinkEntry)
                agent.state = kAgentSteering;
            continue;
        }
        agent.state = kAgentAtLinkEntry;
        const NavMeshPolyRef link = agent.cornerPolys[last];
        if (m_LinksInUse.count(link) != 0 || mesh == nullptr)
            continue;
        Vector3f start, end;
        if (!agent.corridor.CrossLink(link, agent.position, *mesh, &start, &end))
        {
            agent.corridor.flags &= ~kCorridorValid;
            continue;
        }
        LinkTraversal& traversal = m_Links[index];
        traversal.entryPosition = agent.position;
        traversal.start = agent.corners[last];
        traversal.end = end;
        traversal.link = link;
        traversal.elapsed = 0.0f;
        traversal.length = Magnitude(end - traversal.start);
        m_LinksInUse.insert(link);
        agent.state = kAgentOnLink;
        // Corners and neighbours belong to the walk before the link and must not steer the agent
        // while it crosses.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }

    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int index = m_ActiveAgents[k];
        NavAgentState& agent = m_Agents[index];
        LinkTraversal& traversal = m_Links[index];
        if (traversal.link == 0 || (agent.params.updateFlags & kAgentUpdateAutoTraverse) == 0)
            continue;
        traversal.elapsed += kLinkSpeedFactor * agent.params.maxSpeed * dt;
        const float length = traversal.length;
        const float blendLimit = kLinkReachRadii * agent.params.radius;
        // A length of 3 with radius 0.5 gives min(0.45, 1.125) = 0.45 for the stretch that eases
        // the agent from where it triggered onto the link start.
        const float blend = kLinkBlendFraction * length < blendLimit ? kLinkBlendFraction * length : blendLimit;
        Vector3f direction;
        if (traversal.elapsed < blend)
        {
            const float u = blend > 0.0f ? traversal.elapsed / blend : 1.0f;
            agent.position = traversal.entryPosition + (traversal.start - traversal.entryPosition) * u;
            direction = traversal.start - traversal.entryPosition;
        }
        else if (traversal.elapsed < length)
        {
            const float u = length != blend ? (traversal.elapsed - blend) / (length - blend) : 1.0f;
            agent.position = traversal.start + (traversal.end - traversal.start) * u;
            direction = traversal.end - traversal.start;
        }
        else
        {
            const Vector3f linkEnd = traversal.end;
            // Here elapsed has reached length, so u is 1 or more and distance left over from this
            // step carries on past the link end before the slide.
            const float u = length != blend ? (traversal.elapsed - blend) / (length - blend) : 1.0f;
            ReleaseLink(index);
            agent.corridor.SlideTo(traversal.start + (linkEnd - traversal.start) * u, *m_MainQuery, m_Filters[index]);
            agent.position = agent.corridor.position;
            direction = agent.position - linkEnd;
        }
        const float directionLength = Magnitude(direction);
        agent.velocity = directionLength > 0.0f ? direction * (agent.params.maxSpeed / directionLength) : Vector3f::zero;
        agent.newVelocity = agent.velocity;
    }
}
