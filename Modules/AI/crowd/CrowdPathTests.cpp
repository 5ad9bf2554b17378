/*
 * Checks how move requests become paths and how those paths are repaired. Several request tests
 * hold the search budget down to a few iterations to stop the queue halfway, look at the agent's
 * state, then let the search go on. The slot and corridor tests drive those classes directly, and
 * the validation tests take an area away from an agent's filter so that its path turns bad between
 * two updates. Agent pointers are kept across updates but not across the adding of agents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/AI/crowd/CrowdTestFixtures.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"

namespace
{
// Indices run along x first, so 23 is (3.5, 0, 2.5). With the default of ten columns the points
// lie in the half of the mesh up to x = 10.
Vector3f Centre(int index, int columns = 10)
{
    return Vector3f(float(index % columns) + 0.5f, 0.0f, float(index / columns) + 0.5f);
}

// The box reaches 0.1 across, so a point at the middle of a quad of size 1 matches no neighbour; 0
// comes back where there is no polygon.
NavMeshPolyRef PolyAt(const CrowdFixture& fixture, const Vector3f& point)
{
    NavMeshQuery query(&fixture.nav.mesh);
    NavMeshPolyRef ref = 0;
    Vector3f nearest;
    query.FindNearestPoly(point, Vector3f(0.1f, 1.0f, 0.1f), QueryFilter(), &ref, &nearest);
    return ref;
}

TEST(CrowdPathRequests, TargetOnTheLastPolygonOfAFreshCorridorQueuesNothing)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    const AgentHandle handle = fixture.Add(Vector3f(2.2f, 0, 2.2f));
    // Both points lie in the quad from 2 to 3 on each axis, so the corridor's only polygon already
    // holds the target and no search is needed.
    EXPECT_TRUE(fixture.crowd.SetMoveTarget(handle, Vector3f(2.8f, 0, 2.7f)));
    EXPECT_EQ(fixture.crowd.GetMoveQueueCount(), 0);
    const NavAgentState* agent = fixture.crowd.GetAgent(handle);
    EXPECT_EQ(agent->corridor.target, Vector3f(2.8f, 0, 2.7f));
    EXPECT_EQ(agent->state, kAgentSteering);

    EXPECT_FALSE(fixture.crowd.SetMoveTarget(handle, Vector3f(NAN, 0, 1))) << "no polygon for a NaN destination";
    EXPECT_FALSE(fixture.crowd.SetMoveTarget(handle, Vector3f(60, 0, 1)));
    EXPECT_EQ(fixture.crowd.GetMoveQueueCount(), 0);
    EXPECT_EQ(agent->targetPoly, 0u);
}

TEST(CrowdPathRequests, NewDestinationKeepsOrRestartsTheSearch)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    // Two iterations per update cannot reach the far corner, so the search is still running when
    // the target changes.
    fixture.crowd.SetPathIterationsPerUpdate(2);
    const AgentHandle handle = fixture.Add(Centre(0));
    ASSERT_TRUE(fixture.crowd.SetMoveTarget(handle, Vector3f(19.5f, 0, 9.5f)));
    fixture.crowd.Update(0.02f);
    const NavAgentState* agent = fixture.crowd.GetAgent(handle);
    ASSERT_EQ(agent->moveState, kMoveSearching);
    const int32_t search = fixture.crowd.GetCurrentSearchID();
    ASSERT_NE(search, 0);

    EXPECT_TRUE(fixture.crowd.SetMoveTarget(handle, Vector3f(19.6f, 0, 9.6f)));
    EXPECT_EQ(fixture.crowd.GetCurrentSearchID(), search) << "same polygon: the search goes on";
    EXPECT_EQ(agent->moveState, kMoveSearching);

    EXPECT_TRUE(fixture.crowd.SetMoveTarget(handle, Vector3f(15.5f, 0, 9.5f)));
    // ID 0 gives up the running search, and the request goes back to waiting for its turn.
    EXPECT_EQ(fixture.crowd.GetCurrentSearchID(), 0);
    EXPECT_EQ(agent->moveState, kMoveQueued);
    fixture.crowd.Update(0.02f);
    EXPECT_NE(fixture.crowd.GetCurrentSearchID(), search) << "another polygon: a new search";
}

TEST(CrowdPathRequests, SecondRequestWaitsWhileTheFirstSearchOutrunsTheBudget)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    fixture.crowd.SetPathIterationsPerUpdate(3);
    const AgentHandle first = fixture.Add(Centre(0));
    const AgentHandle second = fixture.Add(Centre(9));
    fixture.crowd.SetMoveTarget(first, Vector3f(19.5f, 0, 9.5f));
    fixture.crowd.SetMoveTarget(second, Vector3f(0.5f, 0, 9.5f));
    fixture.crowd.Update(0.02f);
    EXPECT_EQ(fixture.crowd.GetAgent(first)->moveState, kMoveSearching);
    // The first search uses up the 3 iterations, so the queue loop ends before it reaches the
    // second request.
    EXPECT_EQ(fixture.crowd.GetAgent(second)->moveState, kMoveQueued);
    EXPECT_EQ(fixture.crowd.GetMoveQueueCount(), 2);

    fixture.crowd.SetPathIterationsPerUpdate(100);
    for (int k = 0; k < 20 && fixture.crowd.GetMoveQueueCount() > 0; ++k)
        fixture.crowd.Update(0.02f);
    EXPECT_EQ(fixture.crowd.GetMoveQueueCount(), 0);
    for (AgentHandle handle : {first, second})
    {
        const NavAgentState* agent = fixture.crowd.GetAgent(handle);
        EXPECT_TRUE(agent->corridor.IsValid());
        EXPECT_GT(agent->corridor.path.size(), 5u);
    }
}

// The queue spends the whole budget of an update: a search that finishes early hands the rest to
// the next request, so short requests asked together are all served in that update.
TEST(CrowdPathRequests, ShortRequestsShareOneUpdatesBudget)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    std::vector<AgentHandle> handles;
    for (int k = 0; k < 4; ++k)
    {
        // Starts are quads 0, 20, 40 and 60, in separate rows, and each target is three quads
        // along, which gives paths of four polygons.
        handles.push_back(fixture.Add(Centre(20 * k)));
        ASSERT_TRUE(fixture.crowd.SetMoveTarget(handles.back(), Centre(20 * k + 3)));
    }
    ASSERT_EQ(fixture.crowd.GetMoveQueueCount(), 4);
    // Called directly rather than through Update, so the agents do not move and the path lengths
    // stay exact.
    fixture.crowd.ServiceMoveQueue(100);
    EXPECT_EQ(fixture.crowd.GetMoveQueueCount(), 0);
    for (AgentHandle handle : handles)
    {
        const NavAgentState* agent = fixture.crowd.GetAgent(handle);
        EXPECT_EQ(agent->moveState, kMoveNone);
        EXPECT_TRUE(agent->corridor.IsValid());
        EXPECT_EQ(agent->corridor.path.size(), 4u);
    }

    // A budget the first search outruns serves nothing yet; the rest of its nodes come next time.
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(fixture.crowd.SetMoveTarget(handles[k], Centre(20 * k + 9)));
    fixture.crowd.ServiceMoveQueue(2);
    EXPECT_EQ(fixture.crowd.GetMoveQueueCount(), 4);
    EXPECT_EQ(fixture.crowd.GetAgent(handles[0])->moveState, kMoveSearching);
    fixture.crowd.ServiceMoveQueue(100);
    EXPECT_EQ(fixture.crowd.GetMoveQueueCount(), 0);
    // For k = 3 the target is 20 * 3 + 9 = 69, so the last request in the queue got its path too.
    EXPECT_EQ(fixture.crowd.GetAgent(handles[3])->corridor.LastPoly(), PolyAt(fixture, Centre(69)));
}

TEST(PathSearchSlot, UnclaimedResultExpiresOnTheThirdPoll)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    PathSearchSlot slot;
    ASSERT_TRUE(slot.Init(&fixture.nav.mesh, 256, 32));
    const NavMeshPolyRef start = PolyAt(fixture, Centre(0));
    const NavMeshPolyRef end = PolyAt(fixture, Centre(5));
    const int32_t id = slot.Start(start, end, Centre(0), Centre(5), QueryFilter());
    ASSERT_NE(id, 0);
    // The slot holds one search at a time and refuses another with ID 0.
    EXPECT_EQ(slot.Start(start, end, Centre(0), Centre(5), QueryFilter()), 0) << "busy";
    slot.Step(1000);
    ASSERT_TRUE(slot.status & kNavMeshSuccess);
    // Each further step of a finished search counts as a poll. The result outlives two of them and
    // is dropped on the third, so a result nobody takes cannot hold the slot for good.
    slot.Step(1000);
    slot.Step(1000);
    EXPECT_EQ(slot.requestID, id);
    slot.Step(1000);
    EXPECT_EQ(slot.requestID, 0);
    NavMeshPolyRef buffer[8];
    int count = 0;
    Vector3f endPoint;
    int32_t version = 0;
    EXPECT_TRUE(slot.TakeResult(id, buffer, 8, &count, &endPoint, &version) & kNavMeshFailure);
}

TEST(PathSearchSlot, LongResultGrowsByPages)
{
    NavMeshFixture nav;
    const int32_t surface = nav.AddSurface(1.0f, 256);
    nav.AddTile(MakeQuadStripTile(250, [](int) { return 0; }), surface);
    PathSearchSlot slot;
    ASSERT_TRUE(slot.Init(&nav.mesh, 1024, 32));
    NavMeshQuery query(&nav.mesh);
    NavMeshPolyRef start = 0, end = 0;
    Vector3f point;
    query.FindNearestPoly(Vector3f(0.5f, 0, 0.5f), Vector3f(0.1f, 1, 0.1f), QueryFilter(), &start, &point);
    query.FindNearestPoly(Vector3f(249.5f, 0, 0.5f), Vector3f(0.1f, 1, 0.1f), QueryFilter(), &end, &point);
    const int32_t id = slot.Start(start, end, Vector3f(0.5f, 0, 0.5f), Vector3f(249.5f, 0, 0.5f), QueryFilter());
    slot.Step(100000);
    ASSERT_TRUE(slot.status & kNavMeshSuccess);
    // With pages of 32, 250 polygons take 8 pages, or 256 entries, since 7 pages hold just 224.
    EXPECT_EQ(slot.resultCount, 250);
    EXPECT_EQ(slot.resultPath.size(), 256u);
    std::vector<NavMeshPolyRef> buffer(256);
    int count = 0;
    int32_t version = -1;
    EXPECT_TRUE(slot.TakeResult(id, buffer.data(), 256, &count, &point, &version) & kNavMeshSuccess);
    EXPECT_EQ(count, 250);
    // The version handed out is the mesh's count of connection changes, which ApplySearchResult
    // stores in the corridor.
    EXPECT_EQ(version, nav.mesh.GetOffMeshConnectionChangeCount());
}

TEST(CrowdPathRequests, PolygonsCrossedDuringTheSearchStayInFront)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    fixture.crowd.SetPathIterationsPerUpdate(1);
    const AgentHandle handle = fixture.Add(Centre(0));
    const NavMeshPolyRef startPoly = PolyAt(fixture, Centre(0));
    const NavMeshPolyRef crossedPoly = PolyAt(fixture, Centre(10));
    fixture.crowd.SetMoveTarget(handle, Centre(8));
    // One iteration starts the search and cuts the corridor to quad 0 without finishing.
    fixture.crowd.ServiceMoveQueue(1);
    ASSERT_EQ(fixture.crowd.GetAgent(handle)->moveState, kMoveSearching);
    // Quad 10 borders quad 0, one row along z. Moving there puts it in front of the corridor,
    // while the search still starts from quad 0.
    fixture.crowd.SyncAgentPosition(handle, 0, Centre(10));
    fixture.crowd.ServiceMoveQueue(1000);
    const NavAgentState* agent = fixture.crowd.GetAgent(handle);
    ASSERT_EQ(agent->moveState, kMoveNone);
    ASSERT_GE(agent->corridor.path.size(), 3u);
    EXPECT_EQ(agent->corridor.path[0], crossedPoly);
    // The result begins at quad 0, so the joined path doubles back through it: 10, 0, then on to
    // 8.
    EXPECT_EQ(agent->corridor.path[1], startPoly);
    EXPECT_EQ(agent->corridor.LastPoly(), PolyAt(fixture, Centre(8)));
}

TEST(CrowdPathRequests, TwoPolygonPathIsNeverShortcut)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    const AgentHandle handle = fixture.Add(Centre(0));
    NavMeshAgentParams params = DefaultAgentParams();
    params.maxSpeed = 0.0f;  // holds still, so the path keeps its two polygons
    fixture.crowd.SetAgentParams(handle, params);
    fixture.crowd.SetMoveTarget(handle, Centre(1));
    // 60 updates of 0.05 s make 3 s, six times the shortcut interval, yet the timer runs only for
    // paths of three or more polygons.
    fixture.Run(60, 0.05f);
    const NavAgentState* agent = fixture.crowd.GetAgent(handle);
    ASSERT_EQ(agent->corridor.path.size(), 2u);
    EXPECT_EQ(agent->shortcutTimer, 0.0f);
}

TEST(PolygonCorridor, SlideToAPointDifferingOnlyInHeightDoesNothing)
{
    CrowdFixture fixture;
    fixture.BuildTwoTiles();
    NavMeshQuery query;
    query.Init(&fixture.nav.mesh, 64);
    PolygonCorridor corridor;
    corridor.mesh = &fixture.nav.mesh;
    corridor.Reset(PolyAt(fixture, Centre(0)), Centre(0));
    // Only x and z count for a slide; the height of 5 is not taken over into the position.
    corridor.SlideTo(Centre(0) + Vector3f(0, 5, 0), query, QueryFilter());
    EXPECT_EQ(corridor.position, Centre(0));
    corridor.SlideTo(Centre(1), query, QueryFilter());
    EXPECT_EQ(corridor.FirstPoly(), PolyAt(fixture, Centre(1)));
}

// A strip of eight quads, the agent at polygon 0 with a path to polygon 7; polygons whose area is
// in excluded are then taken away from the agent's filter.
struct RepairCase
{
    const char* name;
    uint32_t excludedAreas;  // bit per polygon index
    bool keepsPath;
    bool stranded;
};

TEST(CrowdValidation, RepairsOrKeepsOrLosesThePathStart)
{
    // 0xFC takes quads 2 to 7 away, 0xFE quads 1 to 7. The target at 7.5 is then at least 5.5 from
    // the remaining ground, far beyond the search box, so no end for a repair is found and the
    // index of the first bad quad decides.
    const RepairCase cases[] = {
        {"first bad at 2, no survivor, target far from the rest: kept", 0xFC, true, false},
        {"first bad at 1, no survivor: lost", 0xFE, false, true},
    };
    for (const RepairCase& c : cases)
    {
        CrowdFixture fixture;
        const int32_t surface = fixture.nav.AddSurface(1.0f, 16);
        fixture.nav.AddTile(MakeQuadStripTile(8, [&](int k) { return (c.excludedAreas >> k) & 1 ? 3 : 0; }), surface);
        fixture.Bind();
        NavMeshAgentParams params = DefaultAgentParams();
        params.radius = 0.05f;  // the search box reaches 1 across
        params.maxSpeed = 0.0f;
        params.updateFlags &= ~kAgentUpdateAutoRepath;
        const AgentHandle handle = fixture.Add(Vector3f(0.5f, 0, 0.5f), params);
        fixture.crowd.SetMoveTarget(handle, Vector3f(7.5f, 0, 0.5f));
        fixture.Run(3);
        const NavAgentState* agent = fixture.crowd.GetAgent(handle);
        ASSERT_EQ(agent->corridor.path.size(), 8u) << c.name;
        const dynamic_array<NavMeshPolyRef> before = agent->corridor.path;

        // The mask leaves out area 3 and accepts the others, which turns the marked quads bad for
        // this agent alone.
        fixture.crowd.SetAgentFilter(handle, ~(1u << 3), 0);
        fixture.crowd.Update(1.0f / 60.0f);
        EXPECT_EQ(agent->corridor.path.size() == before.size() && agent->corridor.LastPoly() == before.back(), c.keepsPath) << c.name;
        EXPECT_EQ(agent->state == kAgentStranded, c.stranded) << c.name;
    }
}

TEST(CrowdValidation, VanishedPolygonsAreRepairedAroundToTheFirstSurvivor)
{
    CrowdFixture fixture;
    const int32_t surface = fixture.nav.AddSurface(1.0f, 4);
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f);
    // Quads 1 and 2 sit between start and target in the first row; the other rows stay open for a
    // way round.
    source.polygons[1].area = 3;
    source.polygons[2].area = 3;
    fixture.nav.AddTile(source, surface);
    fixture.Bind();
    NavMeshAgentParams params = DefaultAgentParams();
    params.maxSpeed = 0.0f;
    const AgentHandle handle = fixture.Add(Vector3f(0.5f, 0, 0.5f), params);
    fixture.crowd.SetMoveTarget(handle, Vector3f(3.5f, 0, 0.5f));
    fixture.Run(3);
    const NavAgentState* agent = fixture.crowd.GetAgent(handle);
    ASSERT_EQ(agent->corridor.path.size(), 4u);
    // The path runs 0, 1, 2, 3, so index 3 is the first polygon after the two that will be
    // rejected.
    const NavMeshPolyRef survivor = agent->corridor.path[3];

    fixture.crowd.SetAgentFilter(handle, ~(1u << 3), 0);
    // Validation finds index 1 bad and index 3 good, then searches from quad 0 to quad 3. The way
    // round lies through the second row, such as 0, 4, 5, 6, 7, 3, and nothing follows index 3, so
    // no tail is added.
    fixture.crowd.Update(1.0f / 60.0f);
    const dynamic_array<NavMeshPolyRef>& path = agent->corridor.path;
    EXPECT_TRUE(agent->corridor.IsValid());
    EXPECT_EQ(path[0], PolyAt(fixture, Vector3f(0.5f, 0, 0.5f)));
    EXPECT_EQ(path.back(), survivor);
    for (NavMeshPolyRef ref : path)
        EXPECT_TRUE(ref != PolyAt(fixture, Vector3f(1.5f, 0, 0.5f)) && ref != PolyAt(fixture, Vector3f(2.5f, 0, 0.5f)));
}
}
