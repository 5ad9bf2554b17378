/*
 * Checks the crowd through its results: most tests place agents on a small two-tile floor, run
 * updates and read the agent state, while the hash grid and one wall cache test call the container
 * directly. Neighbour tests vary one quantity on either side of a limit. Steering tests often set
 * velocity and state by hand, so that a single update shows one braking, arrival or integration
 * step whose result can be worked out.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>

#include "Modules/AI/crowd/CrowdTestFixtures.h"

namespace
{
// Agents placed on the two-tile floor with avoidance on, gathered once.
struct SurroundingsFixture : CrowdFixture
{
    AgentHandle self = 0;

    SurroundingsFixture()
    {
        BuildTwoTiles();
        self = Add(Vector3f(5, 0, 5));
    }

    int NeighbourCountAfterUpdate()
    {
        // A very short step, so movement hardly disturbs the placement under test.
        crowd.Update(1e-4f);
        return crowd.GetAgent(self)->neighbourCount;
    }
};

TEST(CrowdNeighbours, CandidatesBeyondReachAreDropped)
{
    // Reach = radius 0.5 + other radius 0.5 + 2 s x (3.5 + 0) = 8 from the centre... minus nothing:
    // score (d - 1) / 3.5 <= 2 keeps d <= 8.
    struct Case
    {
        float distance;
        int neighbours;
    };
    // (7.9 - 1) / 3.5 is 1.97, just inside the limit of 2, and (8.2 - 1) / 3.5 is 2.06, just
    // outside. A new fixture per case keeps earlier agents out of the count.
    for (const Case c : {Case {7.9f, 1}, Case {8.2f, 0}})
    {
        SurroundingsFixture fixture;
        NavMeshAgentParams params = DefaultAgentParams();
        params.maxSpeed = 3.5f;
        fixture.Add(Vector3f(5 + c.distance, 0, 5), params);
        EXPECT_EQ(fixture.NeighbourCountAfterUpdate(), c.neighbours) << c.distance;
    }
}

TEST(CrowdNeighbours, LowerPriorityAgentsAreNeverNeighbours)
{
    struct Case
    {
        uint8_t priority;
        int neighbours;
    };
    // At 0.8 apart the agents overlap, so distance can't exclude the neighbour and the priority
    // byte decides.
    for (const Case c : {Case {10, 0}, Case {49, 1}, Case {90, 1}})
    {
        SurroundingsFixture fixture;
        NavMeshAgentParams params = DefaultAgentParams();
        params.priority = c.priority;
        params.maxSpeed = 6.0f;
        fixture.Add(Vector3f(5.8f, 0, 5), params);
        EXPECT_EQ(fixture.NeighbourCountAfterUpdate(), c.neighbours) << int(c.priority);
    }
}

TEST(CrowdNeighbours, SlowAgentsCullNothingBehind)
{
    struct Case
    {
        float desiredSpeed;
        int neighbours;
    };
    // The same agent 3 units behind is kept at 0.099 and dropped at 0.2, so the speed at which
    // heading starts to matter lies between them.
    for (const Case c : {Case {0.099f, 1}, Case {0.2f, 0}})
    {
        SurroundingsFixture fixture;
        fixture.Add(Vector3f(2.0f, 0, 5));  // behind when heading +x
        // Set by hand on an agent without a target; gathering has to read it before steering
        // overwrites it.
        fixture.crowd.GetAgent(fixture.self)->desiredVelocity = Vector3f(c.desiredSpeed, 0, 0);
        EXPECT_EQ(fixture.NeighbourCountAfterUpdate(), c.neighbours) << c.desiredSpeed;
    }
}

TEST(WallCache, KeepsTheNearestEightInOrder)
{
    WallCache cache;
    cache.Empty();
    // One value more than the cache keeps. The 9 goes in third and stays until the last value, 6,
    // pushes it out, leaving 1 to 8.
    const float distances[] = {5, 1, 9, 3, 7, 2, 8, 4, 6};
    for (float d : distances)
        cache.InsertSorted(Vector3f(d, 0, 0), Vector3f(d, 0, 1), d);
    ASSERT_EQ(cache.segmentCount, 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(cache.segments[k].distanceSqr, float(k + 1));
}

TEST(WallCache, GoalInsideTheWallRangeLeavesNoWalls)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    // Both agents start close to the floor's outline. What differs is the goal: 0.9 away for the
    // first, 18.4 for the second.
    const AgentHandle near = fixture.Add(Vector3f(0.6f, 0, 0.6f));
    const AgentHandle far = fixture.Add(Vector3f(0.6f, 0, 9.4f));
    fixture.crowd.SetMoveTarget(near, Vector3f(1.5f, 0, 0.6f));
    fixture.crowd.SetMoveTarget(far, Vector3f(19.0f, 0, 9.4f));
    fixture.Run(2);
    EXPECT_EQ(fixture.crowd.GetAgent(near)->wallCache.segmentCount, 0);
    EXPECT_GT(fixture.crowd.GetAgent(far)->wallCache.segmentCount, 0) << "the floor's outline is a wall";
}

TEST(SpatialHashGrid, QueryReturnsEachHandleOnceNearestCellsFirst)
{
    SpatialHashGrid grid;
    grid.Init(64);
    EXPECT_EQ(grid.GetBucketCount(), 32);
    grid.Insert(1, 0.1f, 0.1f, 2.9f, 0.9f);  // three cells
    grid.Insert(2, 5.2f, 5.2f, 5.4f, 5.4f);
    grid.Insert(3, -3.5f, 0.2f, -3.4f, 0.3f);
    uint64_t out[8];
    const int count = grid.Query(-4.0f, -1.0f, 6.0f, 6.0f, out, 8);
    ASSERT_EQ(count, 3);
    // The query box is centred on (1, 2.5), and handle 1 lies nearer to that than the other two.
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(grid.Query(0.5f, 0.5f, 0.6f, 0.6f, out, 8), 1);
    EXPECT_EQ(grid.Query(-4.0f, -1.0f, 6.0f, 6.0f, out, 2), 2) << "stops at the maximum";
}

// Every handle covers several cells; it is listed once, in the same order whether the output is
// small enough for the query's table of handles seen or is searched instead.
TEST(SpatialHashGrid, HandlesInSeveralCellsAreListedOnceInTheSameOrderAtAnyMaximum)
{
    SpatialHashGrid grid;
    grid.Init(2048);
    const int handleCount = 150;
    for (int k = 0; k < handleCount; ++k)
    {
        // Columns are 1.3 apart and boxes 1.5 wide, so neighbours in a row overlap. The farthest
        // edges are 19.7 and 15.8, inside the 20 by 20 query, so all 150 must be found.
        const float x = float(k % 15) * 1.3f;
        const float z = float(k / 15) * 1.7f;
        grid.Insert(uint64_t(k) * 16, x, z, x + 1.5f, z + 0.5f);  // handle 0 among them
    }
    uint64_t all[200];
    ASSERT_EQ(grid.Query(0.0f, 0.0f, 20.0f, 20.0f, all, 200), handleCount);
    EXPECT_EQ(std::set<uint64_t>(all, all + handleCount).size(), size_t(handleCount));
    // Both maximums are below 150, so the output is cut short and must match the start of the full
    // list.
    for (int maximum : {64, 128})
    {
        uint64_t some[128];
        ASSERT_EQ(grid.Query(0.0f, 0.0f, 20.0f, 20.0f, some, maximum), maximum);
        for (int k = 0; k < maximum; ++k)
            EXPECT_EQ(some[k], all[k]) << "maximum " << maximum << ", entry " << k;
    }
}

// One agent with auto-braking 0.5 from the end of its path.
TEST(CrowdSteering, AutoBrakingDeceleratesToStopAtTheEnd)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    NavMeshAgentParams params = DefaultAgentParams();
    params.updateFlags = kAgentUpdateAutoBraking;
    const AgentHandle handle = fixture.Add(Vector3f(5.2f, 0, 5.5f), params);
    fixture.crowd.SetMoveTarget(handle, Vector3f(5.7f, 0, 5.5f));
    NavAgentState* agent = fixture.crowd.GetAgent(handle);
    agent->velocity = Vector3f(3, 0, 0);
    agent->state = kAgentSteering;
    fixture.crowd.Update(0.02f);
    // Stopping evenly over 0.5 takes off 9 x 0.02 / 1 = 0.18, so 2.82 is expected. The distance
    // has to be measured before this update moves the agent.
    EXPECT_NEAR(agent->desiredSpeed, 3.0f - 0.02f * 9.0f / (2.0f * 0.5f), 1e-4f);
    EXPECT_TRUE(agent->flags & kAgentFlagBraking);
}

TEST(CrowdSteering, FastAgentArrivesWithinOneFrameOfTravel)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    NavMeshAgentParams params = DefaultAgentParams();
    params.updateFlags = kAgentUpdateAutoBraking;
    // Makes the brake distance 0.2, so the end 0.3 away lies beyond it yet within the frame's
    // travel.
    params.radius = 0.1f;
    const AgentHandle handle = fixture.Add(Vector3f(5.0f, 0, 5.5f), params);
    fixture.crowd.SetMoveTarget(handle, Vector3f(5.3f, 0, 5.5f));
    NavAgentState* agent = fixture.crowd.GetAgent(handle);
    agent->velocity = Vector3f(20, 0, 0);  // 0.4 a frame: more than two radii
    agent->state = kAgentSteering;
    fixture.crowd.Update(0.02f);
    EXPECT_EQ(agent->desiredSpeed, 0.0f);
    EXPECT_EQ(agent->position.x, 5.3f) << "snapped to the end";
    EXPECT_EQ(agent->velocity, Vector3f::zero);
}

TEST(CrowdSteering, CoincidentAgentsPartSidewaysBySlotOrder)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    const AgentHandle a = fixture.Add(Vector3f(5, 0, 5));
    const AgentHandle b = fixture.Add(Vector3f(5, 0, 5));
    // A shared goal gives both the same heading, so their sideways steps are opposite. With
    // opposite headings both would step the same way.
    fixture.crowd.SetMoveTarget(a, Vector3f(9, 0, 5));
    fixture.crowd.SetMoveTarget(b, Vector3f(9, 0, 5));
    fixture.Run(3);
    const Vector3f& pa = fixture.crowd.GetAgent(a)->position;
    const Vector3f& pb = fixture.crowd.GetAgent(b)->position;
    EXPECT_GT(std::fabs(pa.z - pb.z), 0.001f);
    EXPECT_GT(pb.z, pa.z) << "the higher slot goes to the left of +x";
}

TEST(CrowdSteering, IntegrationUsesTheStartingVelocityAndMeasuresPushes)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    NavMeshAgentParams params = DefaultAgentParams();
    params.updateFlags = 0;
    const AgentHandle handle = fixture.Add(Vector3f(5, 0, 5), params);
    fixture.crowd.SetMoveTarget(handle, Vector3f(15, 0, 5));
    NavAgentState* agent = fixture.crowd.GetAgent(handle);
    agent->state = kAgentSteering;
    fixture.crowd.Update(0.1f);
    EXPECT_FLOAT_EQ(agent->position.x, 5.0f) << "started at rest";
    EXPECT_NEAR(Magnitude(agent->velocity), 0.8f, 1e-5f) << "accelerated by 8 for 0.1 s";
    const Vector3f before = agent->position;
    fixture.crowd.Update(0.1f);
    // The 0.8 gained in the first update moves the agent only now: 0.8 x 0.1 = 0.08.
    EXPECT_NEAR(agent->position.x - before.x, 0.08f, 1e-5f);

    // A neighbour standing on the agent pushes it; the push shows in the measured velocity.
    const AgentHandle pusher = fixture.Add(agent->position + Vector3f(0, 0, 0.3f));
    (void)pusher;
    // Fetched again after Add, so the test doesn't rely on agent storage staying in place.
    agent = fixture.crowd.GetAgent(handle);
    agent->params.updateFlags = kAgentUpdateAvoidance;
    const Vector3f start = agent->position;
    fixture.crowd.Update(0.1f);
    const Vector3f moved = agent->position - start;
    EXPECT_LT(moved.z, -0.01f);
    // Measured from the change in position, so it includes a push that never enters the agent's
    // own velocity.
    EXPECT_NEAR(agent->actualVelocity.z, moved.z / 0.1f, 1e-4f);
}
}
