/*
 * Exercises the query calls that work near a start polygon: sliding a point along the surface,
 * casting a ray, collecting a neighbourhood and listing wall segments. Small tiles are built
 * through NavMeshFixture, and polygon k of a tile is named by or-ing k into the reference AddTile
 * returns. The expected values follow from the geometry by hand, and short buffers and invalid
 * references have their own status checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/NavMeshTestFixtures.h"

namespace
{
// Compares by distance, so the error of all three axes together must stay below 1e-4.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_LT(Magnitude(actual - expected), 1e-4f) << actual.x << ", " << actual.y << ", " << actual.z;
}

TEST(NavMeshLocalQueriesTests, MoveAlongSurface_StopsAtTheTargetOrTheNearestWallPoint)
{
    NavMeshFixture fixture;
    // The -z edge of quad 1 rises from y = 0 at x = 1 to y = 1 at x = 2.
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 3, 1.0f, 0.0f);
    // Lifting just this corner makes the height along the edge x - 1, which shows whether the
    // result takes its y from the wall.
    for (Vector3f& vertex : source.vertices)
    {
        if (vertex.z == 0.0f && vertex.x == 2.0f)
            vertex.y = 1.0f;
    }
    const NavMeshPolyRef tile = fixture.AddTile(source, fixture.AddSurface(1.0f, 3));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 0), kNavMeshSuccess);
    Vector3f result;
    NavMeshPolyRef visited[8];
    int count = 0;
    EXPECT_EQ(query.MoveAlongSurface(tile | 4, Vector3f(1.5f, 0, 1.5f), Vector3f(1.2f, 0, 1.8f), QueryFilter(), &result, visited, &count, 8), kNavMeshSuccess);
    ExpectNear(result, Vector3f(1.2f, 0, 1.8f));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(visited[0], tile | 4);

    // The target lies outside the grid, beyond z = 0. The nearest point of quad 1's wall is at x =
    // 1.75, where the edge has risen to y = 0.75.
    EXPECT_EQ(query.MoveAlongSurface(tile | 4, Vector3f(1.5f, 0, 1.5f), Vector3f(1.75f, 0, -1.0f), QueryFilter(), &result, visited, &count, 8), kNavMeshSuccess);
    ExpectNear(result, Vector3f(1.75f, 0.75f, 0.0f));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(visited[0], tile | 4);
    EXPECT_EQ(visited[1], tile | 1);

    // The walk visits two polygons but has room for one: the call still succeeds and adds the
    // buffer flag.
    EXPECT_EQ(query.MoveAlongSurface(tile | 4, Vector3f(1.5f, 0, 1.5f), Vector3f(1.75f, 0, -1.0f), QueryFilter(), &result, visited, &count, 1),
        kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(query.MoveAlongSurface(0, Vector3f::zero, Vector3f::zero, QueryFilter(), &result, visited, &count, 8), kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshLocalQueriesTests, Raycast_EndsInsideAtWallsOrAtExcludedAreas)
{
    NavMeshFixture fixture;
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 3, 1.0f, 0.0f);
    source.polygons[5].area = 3;
    const NavMeshPolyRef tile = fixture.AddTile(source, fixture.AddSurface(1.0f, 3));
    const NavMeshQuery query(&fixture.mesh);
    QueryFilter filter;
    // Bit n admits area n, so clearing bit 3 shuts out quad 5, whose area was set to 3 above.
    filter.SetIncludeFlags(~(1u << 3));
    NavMeshRaycastHit hit;
    NavMeshPolyRef path[8];
    int count = 0;

    // t is the fraction of the ray travelled. The true wall is met after 0.5 of 2 units, so 0.25;
    // the excluded quad begins at x = 2, after 1.5 of 2 units, so 0.75. When the ray ends inside,
    // beyond equals last.
    struct Case
    {
        const char* name;
        Vector3f start, end;
        float t;
        Vector3f normal;
        NavMeshPolyRef last, beyond;
        int pathCount;
    } cases[] = {
        // Wall normals face back into the polygon the ray leaves.
        {"ends inside", Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 1.0f, Vector3f::zero, tile | 2, tile | 2, 3},
        {"true wall", Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, -1.5f), 0.25f, Vector3f(0, 0, 1), tile | 0, 0, 1},
        {"excluded area", Vector3f(0.5f, 0, 1.5f), Vector3f(2.5f, 0, 1.5f), 0.75f, Vector3f(-1, 0, 0), tile | 4, tile | 5, 2},
        // Starting beside the polygon never reports a clear line.
        {"misses the start polygon", Vector3f(-1.0f, 0, 0.5f), Vector3f(-1.0f, 0, 2.5f), 0.0f, Vector3f::zero, tile | 0, 0, 0},
    };
    for (const Case& testCase : cases)
    {
        // Quads are numbered row by row along x, so start (0.5, 1.5) gives 1 * 3 + 0 = quad 3. The
        // start at x = -1 lies in no quad and is cast from quad 0.
        EXPECT_EQ(query.Raycast(tile | (testCase.start.x < 0 ? 0 : int(testCase.start.z) * 3 + int(testCase.start.x)), testCase.start, testCase.end, filter, &hit, path, &count, 8), kNavMeshSuccess) << testCase.name;
        EXPECT_NEAR(hit.t, testCase.t, 1e-5f) << testCase.name;
        ExpectNear(hit.normal, testCase.normal);
        EXPECT_EQ(hit.lastPoly, testCase.last) << testCase.name;
        EXPECT_EQ(hit.hitPoly, testCase.beyond) << testCase.name;
        EXPECT_EQ(count, testCase.pathCount) << testCase.name;
    }
    // The ray crosses three quads and the path holds two, yet the cost still covers the full 2
    // units.
    EXPECT_EQ(query.Raycast(tile | 0, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), QueryFilter(), &hit, path, &count, 2), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_NEAR(hit.pathCost, 2.0f, 1e-4f);
    EXPECT_EQ(query.Raycast(tile | 99, Vector3f::zero, Vector3f::one, filter, &hit, path, &count, 8), kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshLocalQueriesTests, LocalNeighbourhood_KeepsTheFirstOfTwoStackedPolygons)
{
    // Quad 0 at the origin leads to 1 (+x) and 2 (+z); 1 leads up to 3 and 2 across to 4, which lies
    // over 3 two units higher.
    NavMeshTileSource source;
    source.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0), Vector3f(2, 0, 1), Vector3f(2, 0, 0),
        Vector3f(0, 0, 2), Vector3f(1, 0, 2), Vector3f(2, 0, 2), Vector3f(1, 2, 1), Vector3f(1, 2, 2), Vector3f(2, 2, 2), Vector3f(2, 2, 1)};
    // Neighbours are stored per edge as index + 1, with 0 for a border: quad 0's {0, 3, 2, 0}
    // leads over its second edge to quad 2 and over its third to quad 1.
    auto quad = [](std::vector<uint16_t> verts, std::vector<uint16_t> neis) {
        NavMeshTilePolygon polygon;
        polygon.verts = verts;
        polygon.neis = neis;
        return polygon;
    };
    source.polygons = {
        quad({0, 1, 2, 3}, {0, 3, 2, 0}),
        quad({3, 2, 4, 5}, {1, 4, 0, 0}),
        quad({1, 6, 7, 2}, {0, 0, 5, 1}),
        quad({2, 7, 8, 4}, {0, 0, 0, 2}),
        quad({9, 10, 11, 12}, {3, 0, 0, 0}),
    };
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(source, fixture.AddSurface(1.0f, 4));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&fixture.mesh, 0), kNavMeshSuccess);
    NavMeshPolyRef refs[8];
    NavMeshPolyRef parents[8];
    int count = 0;
    EXPECT_EQ(query.FindLocalNeighbourhood(tile | 0, Vector3f(0.5f, 0, 0.5f), QueryFilter(), 5.0f, refs, parents, &count, 8), kNavMeshSuccess);
    // Quads 3 and 4 cover the same square seen from above, so one of them is left out and four of
    // the five are found.
    ASSERT_EQ(count, 4);
    const std::vector<NavMeshPolyRef> found(refs, refs + count);
    const auto position = [&](NavMeshPolyRef ref) { return std::find(found.begin(), found.end(), ref) - found.begin(); };
    // Which stacked quad wins depends on whether quad 1 or quad 2 was reached first. The test
    // accepts either order as long as the winner matches.
    const bool lowFirst = position(tile | 1) < position(tile | 2);
    EXPECT_EQ(position(tile | 3) < count, lowFirst);
    EXPECT_EQ(position(tile | 4) < count, !lowFirst);
    EXPECT_EQ(parents[0], 0u);

    EXPECT_EQ(query.FindLocalNeighbourhood(tile | 0, Vector3f(0.5f, 0, 0.5f), QueryFilter(), 5.0f, refs, parents, &count, 0), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(query.FindLocalNeighbourhood(tile | 0, Vector3f(0.5f, 0, 0.5f), QueryFilter(), 5.0f, refs, nullptr, &count, 2), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 2);
    // A radius that reaches no portal keeps the start alone.
    EXPECT_EQ(query.FindLocalNeighbourhood(tile | 0, Vector3f(0.2f, 0, 0.2f), QueryFilter(), 0.1f, refs, nullptr, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(count, 1);
}

TEST(NavMeshLocalQueriesTests, WallSegments_SplitAHalfLinkedBorderEdge)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 1);
    const NavMeshPolyRef square = fixture.AddTile(MakeSingleQuadTile(0, 0, 0, 0, 1, 1, 0), surface);
    const NavMeshPolyRef half = fixture.AddTile(MakeSingleQuadTile(1, 0, 1, 0, 2, 0.5f, 0), surface);
    const NavMeshQuery query(&fixture.mesh);
    Vector3f segments[16];
    NavMeshPolyRef refs[8];
    int count = 0;
    ASSERT_EQ(query.GetPolyWallSegments(square, QueryFilter(), segments, refs, &count, 8), kNavMeshSuccess);
    // Three whole border edges, plus the +x edge split into a wall and a portal.
    ASSERT_EQ(count, 5);
    int portals = 0;
    for (int k = 0; k < count; ++k)
    {
        if (refs[k] == 0)
            continue;
        ++portals;
        EXPECT_EQ(refs[k], half);
        // The +x edge runs from z = 1 to z = 0; the linked half is its second part.
        ExpectNear(segments[k * 2], Vector3f(1, 0, 1.0f - 127.0f / 255.0f));
        // This end is exact, while the start above is rounded: half the edge is 0.5 * 255 = 127.5,
        // cut to 127, which puts it at z = 0.502.
        ExpectNear(segments[k * 2 + 1], Vector3f(1, 0, 0));
    }
    EXPECT_EQ(portals, 1);

    // Without a refs array portals are left out, which leaves the four walls.
    ASSERT_EQ(query.GetPolyWallSegments(square, QueryFilter(), segments, nullptr, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(count, 4);
    QueryFilter excluding;
    excluding.SetIncludeFlags(0);
    ASSERT_EQ(query.GetPolyWallSegments(square, excluding, segments, nullptr, &count, 3), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 3);
}
}
