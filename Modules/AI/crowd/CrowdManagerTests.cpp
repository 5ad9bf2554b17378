/*
 * Drives the crowd through its public calls and checks what callers rely on: stale handles,
 * growing slots, placement on the mesh, filters kept apart, and updates that give the same result
 * across job counts. Each test builds its own fixture, adds agents or obstacles through it and
 * reads their state back by handle. The walking tests run hundreds of updates before the final
 * comparison, as a mistake between phases may take many frames to show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Modules/AI/crowd/CrowdTestFixtures.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"

namespace
{
// A removed slot is handed out again with the same index and another version, which is how the old
// handle is told from the new one.
TEST(CrowdManager, FreedHandlesAreRefusedAndVersionsWrapToOne)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    const AgentHandle first = fixture.Add(Vector3f(2, 0, 2));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(AgentHandleKind(first), uint32_t(kCrowdHandleAgent));
    fixture.crowd.RemoveAgent(first);
    const AgentHandle reused = fixture.Add(Vector3f(2, 0, 2));
    EXPECT_EQ(AgentHandleIndex(reused), AgentHandleIndex(first));
    EXPECT_EQ(fixture.crowd.GetAgent(first), nullptr);
    EXPECT_NE(fixture.crowd.GetAgent(reused), nullptr);
    EXPECT_FALSE(fixture.crowd.SetMoveTarget(first, Vector3f(5, 0, 5))) << "a stale handle changes nothing";
    // Removing through the stale handle must not free the slot, which now belongs to the reused
    // agent.
    fixture.crowd.RemoveAgent(first);
    EXPECT_NE(fixture.crowd.GetAgent(reused), nullptr);

    // Versions run from 1 to 65535 and skip 0 when they wrap.
    EXPECT_EQ(NextSlotVersion(1), 2);
    EXPECT_EQ(NextSlotVersion(65534), 65535);
    EXPECT_EQ(NextSlotVersion(65535), 1);

    const AgentHandle obstacle = fixture.crowd.AddObstacle();
    EXPECT_EQ(AgentHandleKind(obstacle), uint32_t(kCrowdHandleObstacle));
    EXPECT_EQ(fixture.crowd.GetAgent(obstacle), nullptr) << "kinds are told apart";
    fixture.crowd.RemoveObstacle(obstacle);
    EXPECT_EQ(fixture.crowd.GetObstacle(obstacle), nullptr);
}

TEST(CrowdManager, SlotVersionWrapsAfter65535Reuses)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    AgentHandle handle = 0;
    // Each removal makes the same slot the next one taken, so pass k returns version k + 1 and the
    // last pass, k = 65534, returns 65535. The removal after it wraps the version to 1.
    for (int k = 0; k < 65535; ++k)
    {
        handle = fixture.crowd.AddObstacle();
        fixture.crowd.RemoveObstacle(handle);
    }
    EXPECT_EQ(AgentHandleVersion(handle), 65535);
    EXPECT_EQ(AgentHandleVersion(fixture.crowd.AddObstacle()), 1);
}

TEST(CrowdManager, FifthAgentGrowsSlotsAndGridStorage)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    EXPECT_EQ(fixture.crowd.GetGrid().GetPoolSize(), 64);
    EXPECT_EQ(fixture.crowd.GetGrid().GetBucketCount(), 32);
    std::vector<AgentHandle> handles;
    for (int k = 0; k < 5; ++k)
        handles.push_back(fixture.Add(Vector3f(1.5f + 2.0f * k, 0, 1.5f)));
    EXPECT_EQ(fixture.crowd.GetAgentCapacity(), 8);
    EXPECT_EQ(fixture.crowd.GetGrid().GetPoolSize(), 96);
    EXPECT_EQ(fixture.crowd.GetGrid().GetBucketCount(), 64);
    // Growth may move the agent array, so the test keeps handles and looks the agents up
    // afterwards instead of holding pointers.
    for (AgentHandle handle : handles)
        EXPECT_NE(fixture.crowd.GetAgent(handle), nullptr) << "handles survive growth";
}

TEST(CrowdManager, AddAgentNeedsAPolygonWithinTheSearchBox)
{
    CrowdFixture fixture;
    {
        CrowdManager unbound;
        unbound.Init(4);
        EXPECT_EQ(unbound.AddAgent(Vector3f(1, 0, 1), 0xFFFFFFFFu, 0, DefaultAgentParams()), 0u) << "no mesh bound";
    }
    fixture.BuildTwoTiles();
    struct Case
    {
        Vector3f position;
        bool placed;
    };
    // Radius 0.5: the box reaches 10 across and 7.5 up.
    const Case cases[] = {
        {Vector3f(5, 7.0f, 5), true},
        {Vector3f(5, 8.0f, 5), false},
        {Vector3f(-9.5f, 0, 5), true},
        {Vector3f(-10.5f, 0, 5), false},
        {Vector3f(NAN, 0, 5), false},
        {Vector3f(5, INFINITY, 5), false},
    };
    // The mesh starts at x = 0 and lies at height 0, so x = -9.5 is within the reach of 10 and
    // -10.5 is not; likewise 7 is within 7.5 and 8 is not. Positions that are not finite find no
    // polygon.
    for (const Case& c : cases)
    {
        const AgentHandle handle = fixture.Add(c.position);
        EXPECT_EQ(handle != 0, c.placed) << c.position.x << ", " << c.position.y;
        if (handle != 0)
        {
            EXPECT_EQ(fixture.crowd.GetAgent(handle)->state, kAgentStranded);
            EXPECT_FLOAT_EQ(fixture.crowd.GetAgent(handle)->position.y, 0.0f);
        }
    }
}

TEST(CrowdManager, AreaCostsAndFiltersStayWithinTheirAgent)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    const AgentHandle first = fixture.Add(Vector3f(2, 0, 2));
    const AgentHandle second = fixture.crowd.AddAgent(Vector3f(4, 0, 2), 0x5u, 0, DefaultAgentParams());
    float costs[40];
    for (float& cost : costs)
        cost = 7.0f;
    // The filters of all slots lie side by side in one array, so copying all 40 costs could write
    // into the next agent's filter.
    fixture.crowd.SetAreaCosts(first, costs, 40);
    const QueryFilter* filter = fixture.crowd.GetAgentFilter(first);
    EXPECT_EQ(filter->GetAreaCost(0), 7.0f);
    EXPECT_EQ(filter->GetAreaCost(31), 7.0f);
    const QueryFilter* neighbour = fixture.crowd.GetAgentFilter(second);
    EXPECT_EQ(neighbour->GetAreaCost(0), 1.0f);
    EXPECT_EQ(neighbour->GetIncludeFlags(), 0x5u) << "costs past 32 never reach the next agent's filter";
    EXPECT_EQ(neighbour->GetTypeID(), 0);

    fixture.crowd.RemoveAgent(first);
    fixture.crowd.SetAreaCosts(first, costs, 3);
    fixture.crowd.SetAgentFilter(first, 0x1u, 0);
    EXPECT_EQ(fixture.crowd.GetAgentFilter(first), nullptr);
}

TEST(CrowdManager, UpdateWithoutActiveAgentsLeavesEvenTheGrid)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    const AgentHandle handle = fixture.Add(Vector3f(2, 0, 2));
    fixture.crowd.Update(0.1f);
    const int items = fixture.crowd.GetGrid().GetItemCount();
    EXPECT_GT(items, 0);
    fixture.crowd.RemoveAgent(handle);
    // With nobody active the update stops before it rebuilds the grid, so the count from the
    // previous update remains.
    fixture.crowd.Update(0.1f);
    EXPECT_EQ(fixture.crowd.GetGrid().GetItemCount(), items);
}

TEST(CrowdManager, JobCountsAndSlices)
{
    struct Case
    {
        int workers, agents, jobs;
    };
    // One worker and 25 agents give min(16, 8, 3) = 3 jobs; three workers and 200 agents give
    // min(16, 16, 20) = 16. No agents would give 0, which is raised to 1.
    const Case cases[] = {{0, 25, 1}, {1, 25, 3}, {1, 200, 8}, {3, 200, 16}, {7, 500, 16}, {3, 5, 1}, {3, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CrowdJobCount(c.workers, c.agents), c.jobs) << c.workers << " workers, " << c.agents << " agents";

    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    for (int k = 0; k < 25; ++k)
        fixture.Add(Vector3f(0.5f + float(k % 10) * 2.0f, 0, 0.5f + float(k / 10) * 3.0f));
    fixture.crowd.UpdateWithJobCount(0.02f, 3);
    EXPECT_EQ(fixture.crowd.GetLastJobCount(), 3);
    // 25 agents over 3 jobs leave one over, and it goes to the last slice.
    EXPECT_EQ(fixture.crowd.GetLastSliceCount(0), 8);
    EXPECT_EQ(fixture.crowd.GetLastSliceCount(1), 8);
    EXPECT_EQ(fixture.crowd.GetLastSliceCount(2), 9);
}

// Positions and velocities of a walking crowd after many updates with a given job count.
std::vector<float> WalkCrowd(int jobCount)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    std::vector<AgentHandle> handles;
    for (int k = 0; k < 40; ++k)
    {
        const Vector3f start(0.7f + float(k % 10) * 1.9f, 0, 0.6f + float(k / 10) * 2.3f);
        handles.push_back(fixture.Add(start));
        // Each target is the start mirrored through a point near the middle of the mesh, such as
        // (0.7, 0.6) to (18.6, 8.8), so the agents' ways cross and they have to avoid each other.
        fixture.crowd.SetMoveTarget(handles.back(), Vector3f(19.3f - start.x, 0, 9.4f - start.z));
    }
    for (int update = 0; update < 300; ++update)
        fixture.crowd.UpdateWithJobCount(1.0f / 60.0f, jobCount);
    std::vector<float> state;
    for (AgentHandle handle : handles)
    {
        const NavAgentState* agent = fixture.crowd.GetAgent(handle);
        for (const Vector3f* v : {&agent->position, &agent->velocity, &agent->desiredVelocity})
            state.insert(state.end(), {v->x, v->y, v->z});
    }
    return state;
}

TEST(CrowdManager, ResultsDoNotDependOnTheJobCount)
{
    const std::vector<float> single = WalkCrowd(1);
    for (int jobs : {2, 4, 7})
    {
        const std::vector<float> sliced = WalkCrowd(jobs);
        ASSERT_EQ(sliced.size(), single.size());
        // The comparison is of bits, without tolerance: a job that read a value another job had
        // already changed would show up here even as a rounding difference.
        EXPECT_EQ(memcmp(sliced.data(), single.data(), single.size() * sizeof(float)), 0) << jobs << " jobs";
    }
}

TEST(CrowdManager, AgentsWalkToTheirDestinationsAndStayOnTheMesh)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    std::vector<AgentHandle> handles;
    std::vector<Vector3f> targets;
    // Four rows of five agents; their targets stand at least 1.5 apart, so each has room for its
    // radius of 0.3 at the end.
    for (int k = 0; k < 20; ++k)
    {
        NavMeshAgentParams params = DefaultAgentParams();
        params.radius = 0.3f;
        params.stoppingDistance = 0.1f;
        const Vector3f start(1.0f + float(k % 5) * 1.2f, 0, 1.0f + float(k / 5) * 2.0f);
        handles.push_back(fixture.Add(start, params));
        targets.push_back(Vector3f(12.0f + float(k % 5) * 1.5f, 0, 1.5f + float(k / 5) * 2.2f));
        ASSERT_TRUE(fixture.crowd.SetMoveTarget(handles.back(), targets.back()));
    }
    NavMeshQuery query;
    query.Init(&fixture.nav.mesh, 64);
    // 900 updates of 1/60 s are 15 seconds of walking. The bounds are checked after each one, so
    // that a brief step off the mesh is caught too.
    for (int update = 0; update < 900; ++update)
    {
        fixture.crowd.Update(1.0f / 60.0f);
        for (AgentHandle handle : handles)
        {
            const Vector3f& position = fixture.crowd.GetAgent(handle)->position;
            ASSERT_TRUE(position.x >= 0.0f && position.x <= 20.0f && position.z >= 0.0f && position.z <= 10.0f) << "update " << update;
        }
    }
    for (size_t k = 0; k < handles.size(); ++k)
    {
        const NavAgentState* agent = fixture.crowd.GetAgent(handles[k]);
        const float dx = agent->position.x - targets[k].x;
        const float dz = agent->position.z - targets[k].z;
        // Arrival allows the stopping distance plus one radius, 0.4 in all.
        EXPECT_LT(std::sqrt(dx * dx + dz * dz), 0.1f + 0.3f) << "agent " << k;
        EXPECT_LT(Magnitude(agent->velocity), 0.5f) << "agent " << k;
        for (size_t j = 0; j < k; ++j)
        {
            const float gap = Magnitude(agent->position - fixture.crowd.GetAgent(handles[j])->position);
            // Two radii make 0.6, of which 0.03 may overlap; j < k visits each pair once.
            EXPECT_GT(gap, 0.6f - 0.03f) << "agents " << j << " and " << k << " overlap";
        }
    }
}
}
