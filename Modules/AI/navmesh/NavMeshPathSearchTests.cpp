/*
 * Tests the sliced path search through its public calls: initialise, update until no longer in
 * progress, finalise, then copy the path. Small grid tiles with known polygon indices make the
 * expected paths countable by hand. Besides complete paths, the tests cover cut-off ends, a full
 * node pool, short buffers, bad references and a tile removed between two updates. The last test
 * checks the portals between neighbouring polygons without running a search.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/NavMeshTestFixtures.h"

namespace
{
// Assumes unit quads numbered along x, then z: index 5 in four columns gives (1.5, 0, 1.5).
Vector3f Centre(int index, int columns = 4)
{
    return Vector3f(float(index % columns) + 0.5f, 0.0f, float(index / columns) + 0.5f);
}

// Runs the sliced search to its end; the finalise status, the path in the out vector.
NavMeshStatus RunSearch(NavMeshQuery& query, NavMeshPolyRef start, NavMeshPolyRef end, const Vector3f& startPos, const Vector3f& endPos,
    std::vector<NavMeshPolyRef>& path, const QueryFilter& filter = QueryFilter())
{
    NavMeshStatus status = query.InitSlicedFindPath(start, end, startPos, endPos, filter);
    // Three iterations at a time, so that longer searches really are interrupted and resumed.
    while (status & kNavMeshInProgress)
        status = query.UpdateSlicedFindPath(3, nullptr);
    int count = 0;
    const NavMeshStatus finalStatus = query.FinalizeSlicedFindPath(&count);
    // At least one entry, since GetPath writes its first reference before looking at the capacity.
    path.assign(count > 0 ? count : 1, 0);
    int copied = 0;
    // The buffer has exactly the path's length, so GetPath reports it as too small. That status is
    // ignored; the caller gets the one from finalising.
    query.GetPath(path.data(), &copied, int(path.size()));
    path.resize(copied);
    return finalStatus;
}

TEST(NavMeshPathSearchTests, SerpentineCorridor_IsFollowedPolygonByPolygon)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeSerpentineTile(), fixture.AddSurface(1.0f, 4));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 64), kNavMeshSuccess);
    std::vector<NavMeshPolyRef> path;
    EXPECT_EQ(RunSearch(query, tile | 0, tile | 12, Centre(0), Centre(12), path), kNavMeshSuccess);
    std::vector<NavMeshPolyRef> expected;
    for (int index : SerpentineOrder())
        expected.push_back(tile | index);
    // The path must match the whole corridor in order, so a step through a wall would show.
    EXPECT_EQ(path, expected);
}

TEST(NavMeshPathSearchTests, StartEqualsEnd_SucceedsAtOnceWithOneReference)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), fixture.AddSurface(1.0f, 2));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 64), kNavMeshSuccess);
    // The search is finished without an update, yet finalising and GetPath must work as usual.
    EXPECT_EQ(query.InitSlicedFindPath(tile | 1, tile | 1, Centre(1, 2), Centre(1, 2), QueryFilter()), kNavMeshSuccess);
    int count = 0;
    EXPECT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshSuccess);
    EXPECT_EQ(count, 1);
    NavMeshPolyRef path[4] = {};
    EXPECT_EQ(query.GetPath(path, &count, 4), kNavMeshSuccess);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path[0], tile | 1);
}

TEST(NavMeshPathSearchTests, UnreachableEnd_EndsPartialAtThePolygonNearestToIt)
{
    // Column 2 of a 3x3 grid is cut off; the end lies in its top quad.
    NavMeshFixture fixture;
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 3, 1.0f, 0.0f);
    // Walls between columns 1 and 2 in all three rows leave polygons 2, 5 and 8 out of reach.
    for (int row = 0; row < 3; ++row)
        WallBetween(source, row * 3 + 1, row * 3 + 2);
    const NavMeshPolyRef tile = fixture.AddTile(source, fixture.AddSurface(1.0f, 3));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 64), kNavMeshSuccess);

    ASSERT_EQ(query.InitSlicedFindPath(tile | 0, tile | 8, Centre(0, 3), Centre(8, 3), QueryFilter()), kNavMeshInProgress);
    NavMeshStatus status = kNavMeshInProgress;
    // Compares for equality, not by bit, so an unexpected detail flag would end the loop and fail
    // the check below.
    while (status == kNavMeshInProgress)
        status = query.UpdateSlicedFindPath(1, nullptr);
    EXPECT_EQ(status, kNavMeshSuccess);
    int count = 0;
    // The update already reported success because the open list ran empty; that the end was missed
    // appears only at this step.
    EXPECT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshSuccess | kNavMeshPartialResult);
    std::vector<NavMeshPolyRef> path(count);
    ASSERT_GT(count, 0);
    // Claims one entry more than the path needs, which keeps the too-small flag away. Only count
    // entries are written, so the vector is large enough.
    query.GetPath(path.data(), &count, count + 1);
    EXPECT_EQ(path.front(), tile | 0);
    // Polygon 7 touches x = 2 beside the end at (2.5, 2.5), a distance of 0.5. Polygon 4 comes no
    // nearer than its corner (2, 2), about 0.71 away.
    EXPECT_EQ(path.back(), tile | 7);
}

TEST(NavMeshPathSearchTests, MoreReachablePolygonsThanNodes_SetsOutOfNodes)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f), fixture.AddSurface(1.0f, 4));
    NavMeshQuery query;
    // Four nodes for sixteen linked polygons run out before the far corner is reached. The search
    // must still return what it has.
    ASSERT_EQ(query.Init(&fixture.mesh, 4), kNavMeshSuccess);
    std::vector<NavMeshPolyRef> path;
    const NavMeshStatus status = RunSearch(query, tile | 0, tile | 15, Centre(0), Centre(15), path);
    EXPECT_FALSE(NavMeshStatusFailed(status));
    EXPECT_NE(status & kNavMeshOutOfNodes, 0u);
    EXPECT_FALSE(path.empty());
}

TEST(NavMeshPathSearchTests, Init_RefusesSixteenBitOverflowAndKeepsABucketForTinyPools)
{
    NavMeshQuery query;
    // The null mesh is fine because Init does not read it.
    EXPECT_EQ(query.Init(nullptr, 65536), kNavMeshFailure | kNavMeshInvalidParam);
    // These sizes give 0 or 1 when divided by four, where the bucket count could drop to zero.
    for (int nodes : {1, 2, 3, 4, 7})
    {
        ASSERT_EQ(query.Init(nullptr, nodes), kNavMeshSuccess) << nodes;
        EXPECT_GE(query.GetNodePool().GetHashSize(), 1) << nodes;
    }
    ASSERT_EQ(query.Init(nullptr, 4096), kNavMeshSuccess);
    EXPECT_EQ(query.GetNodePool().GetHashSize(), 1024);

    // A one-node pool still finds what it holds.
    NavMeshNodePool pool;
    ASSERT_TRUE(pool.Init(1, 1));
    NavMeshNode* node = pool.GetNode(42);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(pool.FindNode(42), node);
    // The single node is taken by 42, so another reference gets none.
    EXPECT_EQ(pool.GetNode(43), nullptr);
}

TEST(NavMeshPathSearchTests, GetPath_FillingTheBufferExactlyStillReportsItTooSmall)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f), fixture.AddSurface(1.0f, 4));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 64), kNavMeshSuccess);
    NavMeshStatus status = query.InitSlicedFindPath(tile | 0, tile | 3, Centre(0), Centre(3), QueryFilter());
    while (status & kNavMeshInProgress)
        status = query.UpdateSlicedFindPath(10, nullptr);
    int count = 0;
    ASSERT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshSuccess);
    // From 0 to 3 along the first row makes four polygons, as many as the array below holds.
    ASSERT_EQ(count, 4);
    NavMeshPolyRef path[4];
    EXPECT_EQ(query.GetPath(path, &count, 4), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(path[3], tile | 3);
}

TEST(NavMeshPathSearchTests, PartialFinalize_WithoutAVisitedPolygonFailsAndKeepsTheSearch)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 4);
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f), surface);
    // Its quad lies at 12 to 13 on both axes, far from the grid's 0 to 4, so the search cannot
    // reach it.
    const NavMeshPolyRef island = fixture.AddTile(MakeSingleQuadTile(3, 3, 12, 12, 13, 13, 0), surface);
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 64), kNavMeshSuccess);
    NavMeshStatus status = query.InitSlicedFindPath(tile | 0, tile | 5, Centre(0), Centre(5), QueryFilter());
    while (status & kNavMeshInProgress)
        status = query.UpdateSlicedFindPath(10, nullptr);

    // Starts at 7 so that the reset to 0 on failure can be seen.
    int count = 7;
    const NavMeshPolyRef unvisited[] = {island};
    EXPECT_EQ(query.FinalizeSlicedFindPathPartial(&count, unvisited, 1), kNavMeshFailure);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(query.FinalizeSlicedFindPathPartial(&count, unvisited, 0), kNavMeshFailure);

    const NavMeshPolyRef existing[] = {tile | 0, tile | 1, island};
    // This succeeds only because the two failed calls above left the nodes and their parent links
    // alone. The island is skipped from the back and polygon 1 is the last one visited, hence a
    // count of 2.
    EXPECT_EQ(query.FinalizeSlicedFindPathPartial(&count, existing, 3), kNavMeshSuccess);
    ASSERT_EQ(count, 2);
    NavMeshPolyRef path[4];
    // Two entries in a buffer of four leave room, so no too-small flag is set.
    EXPECT_EQ(query.GetPath(path, &count, 4), kNavMeshSuccess);
    EXPECT_EQ(path[0], tile | 0);
    EXPECT_EQ(path[1], tile | 1);
}

TEST(NavMeshPathSearchTests, ExcludedStartOrInvalidReferences_FailTheSearch)
{
    NavMeshFixture fixture;
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f);
    source.polygons[0].area = 3;
    const NavMeshPolyRef tile = fixture.AddTile(source, fixture.AddSurface(1.0f, 2));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 64), kNavMeshSuccess);
    QueryFilter filter;
    // Area 3 gives polygon 0 the flag 1 << 3, the one bit this mask leaves out.
    filter.SetIncludeFlags(~(1u << 3));
    EXPECT_EQ(query.InitSlicedFindPath(tile | 0, tile | 3, Centre(0, 2), Centre(3, 2), filter), kNavMeshFailure);
    EXPECT_EQ(query.InitSlicedFindPath(0, tile | 3, Centre(0, 2), Centre(3, 2), filter), kNavMeshFailure | kNavMeshInvalidParam);
    // The grid has four polygons, so index 9 names none although its tile exists.
    EXPECT_EQ(query.InitSlicedFindPath(tile | 3, tile | 9, Centre(3, 2), Centre(3, 2), filter), kNavMeshFailure | kNavMeshInvalidParam);
    int count = 5;
    // The failure of the last initialisation is remembered, and the count is still set to 0.
    EXPECT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshFailure);
    EXPECT_EQ(count, 0);
}

TEST(NavMeshPathSearchTests, TileRemovedBetweenUpdates_FailsTheSearch)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 4);
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f), surface);
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 64), kNavMeshSuccess);
    ASSERT_EQ(query.InitSlicedFindPath(tile | 0, tile | 15, Centre(0), Centre(15), QueryFilter()), kNavMeshInProgress);
    // One iteration expands just the start, so the search is certain to be unfinished when the
    // tile goes.
    ASSERT_EQ(query.UpdateSlicedFindPath(1, nullptr), kNavMeshInProgress);
    ASSERT_EQ(fixture.mesh.RemoveTile(tile, surface, nullptr, nullptr), kNavMeshSuccess);
    // The update checks start and end before popping a node, so it stops without touching the
    // removed tile.
    EXPECT_EQ(query.UpdateSlicedFindPath(10, nullptr), kNavMeshFailure);
    int count = 0;
    EXPECT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshFailure);
}

TEST(NavMeshPathSearchTests, PortalPoints_OfBorderLinksCoverOnlyTheLinkedPart)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef grid = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    // One quad from x = 2 to 4 and z = 0 to 2. Its left edge meets polygons 1 and 3 of the grid,
    // half an edge each.
    const NavMeshPolyRef big = fixture.AddTile(MakeSingleQuadTile(1, 0, 2, 0, 4, 2, 0), surface);
    struct Case
    {
        NavMeshPolyRef from, to;
        Vector3f left, right;
    } cases[] = {
        {grid | 0, grid | 1, Vector3f(1, 0, 1), Vector3f(1, 0, 0)},
        {grid | 1, big, Vector3f(2, 0, 1), Vector3f(2, 0, 0)},
        {big, grid | 1, Vector3f(2, 0, 0), Vector3f(2, 0, 2.0f * 127.0f / 255.0f)},
    };
    // Portals need the mesh alone, so the query is used without Init and its node pools.
    NavMeshQuery query(&fixture.mesh);
    for (const Case& testCase : cases)
    {
        Vector3f left, right;
        ASSERT_EQ(query.GetPortalPoints(testCase.from, testCase.to, &left, &right), kNavMeshSuccess);
        EXPECT_NEAR(Magnitude(left - testCase.left), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(right - testCase.right), 0.0f, 1e-5f);
    }
    Vector3f left, right;
    // Polygon 0 does not touch the big quad. Both references are valid, but without a link the
    // call still reports an invalid parameter.
    EXPECT_EQ(query.GetPortalPoints(grid | 0, big, &left, &right), kNavMeshFailure | kNavMeshInvalidParam);
}
}
