/*
 * Checks the points, flags and refs that string pulling produces for hand-made corridors. Pull
 * runs the query with buffers of a chosen capacity and trims them to the reported count, and
 * ExpectPoints compares positions with a small tolerance. The corridors cover a straight run, a
 * single polygon, a winding tile walked both ways, a link between separate tiles and a tilted
 * surface. Most paths are listed by hand; the link test obtains its path from the sliced search
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/NavMeshTestFixtures.h"

namespace
{
// The three vectors run in parallel: entry k of each describes the same path point.
struct StraightPath
{
    NavMeshStatus status;
    std::vector<Vector3f> points;
    std::vector<uint8_t> flags;
    std::vector<NavMeshPolyRef> refs;
};

// Capacity is a parameter so that a test can force the buffer to run out. On invalid input the
// query reports a count of 0 and all three vectors come back empty.
StraightPath Pull(const NavMeshQuery& query, const Vector3f& start, const Vector3f& end, const std::vector<NavMeshPolyRef>& path, int capacity = 16)
{
    StraightPath result;
    result.points.resize(capacity);
    result.flags.resize(capacity);
    result.refs.resize(capacity);
    int count = 0;
    result.status = query.FindStraightPath(start, end, path.data(), int(path.size()), result.points.data(), result.flags.data(), result.refs.data(), &count, capacity);
    result.points.resize(count);
    result.flags.resize(count);
    result.refs.resize(count);
    return result;
}

// The size is asserted first because the loop indexes both vectors. A failed ASSERT leaves only
// this helper, so the calling test carries on with its next check.
void ExpectPoints(const std::vector<Vector3f>& actual, const std::vector<Vector3f>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k)
        EXPECT_LT(Magnitude(actual[k] - expected[k]), 1e-4f) << k << ": " << actual[k].x << ", " << actual[k].y << ", " << actual[k].z;
}

// Turns the visiting order of the winding tile into refs by OR'ing each index into the tile ref.
std::vector<NavMeshPolyRef> SerpentinePath(NavMeshPolyRef tile)
{
    std::vector<NavMeshPolyRef> path;
    for (int index : SerpentineOrder())
        path.push_back(tile | index);
    return path;
}

TEST(NavMeshStraightPathTests, StraightCorridor_GivesStartAndEnd)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f), fixture.AddSurface(1.0f, 4));
    const NavMeshQuery query(&fixture.mesh);
    // The line climbs only from z 0.5 to 0.6 and stays inside the row of quads, so no portal bends
    // it. The quads are all of one kind, so crossing them adds no points either.
    const StraightPath result = Pull(query, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.6f), {tile | 0, tile | 1, tile | 2, tile | 3});
    EXPECT_EQ(result.status, kNavMeshSuccess);
    ExpectPoints(result.points, {Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.6f)});
    EXPECT_EQ(result.flags, (std::vector<uint8_t>{kStraightPathStart, kStraightPathEnd}));
    EXPECT_EQ(result.refs, (std::vector<NavMeshPolyRef>{tile | 0, tile | 3}));
}

TEST(NavMeshStraightPathTests, OnePolygon_GivesStartAndEndOrTheEndAlone)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), fixture.AddSurface(1.0f, 2));
    const NavMeshQuery query(&fixture.mesh);
    // A path of one polygon skips the funnel, and the end is simply appended after the start.
    const StraightPath apart = Pull(query, Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.7f), {tile | 0});
    EXPECT_EQ(apart.status, kNavMeshSuccess);
    EXPECT_EQ(apart.flags, (std::vector<uint8_t>{kStraightPathStart, kStraightPathEnd}));

    // The start equals the end and is replaced by it, which leaves one point carrying the end flag
    // and not the start flag.
    const StraightPath same = Pull(query, Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), {tile | 0});
    EXPECT_EQ(same.status, kNavMeshSuccess);
    ExpectPoints(same.points, {Vector3f(0.5f, 0, 0.5f)});
    EXPECT_EQ(same.flags, (std::vector<uint8_t>{kStraightPathEnd}));

    EXPECT_EQ(Pull(query, Vector3f::zero, Vector3f::zero, {0}).status, kNavMeshFailure | kNavMeshInvalidParam);
    // Quads 0 and 3 of a 2 by 2 grid meet only at the corner (1, 1), so there is no shared edge to
    // use as a portal.
    EXPECT_EQ(Pull(query, Vector3f::zero, Vector3f::zero, {tile | 0, tile | 3}).status, kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshStraightPathTests, Serpentine_TurnsAtEachCornerInEitherDirection)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeSerpentineTile(), fixture.AddSurface(1.0f, 4));
    const NavMeshQuery query(&fixture.mesh);
    std::vector<NavMeshPolyRef> path = SerpentinePath(tile);
    // The first and last entries are the start and end; the three between them are the bends,
    // alternating between x 3 and x 1.
    const std::vector<Vector3f> corners = {Vector3f(0.5f, 0, 0.5f), Vector3f(3, 0, 1), Vector3f(1, 0, 2), Vector3f(3, 0, 3), Vector3f(0.5f, 0, 3.5f)};

    const StraightPath forward = Pull(query, corners.front(), corners.back(), path);
    EXPECT_EQ(forward.status, kNavMeshSuccess);
    ExpectPoints(forward.points, corners);
    EXPECT_EQ(forward.flags, (std::vector<uint8_t>{kStraightPathStart, 0, 0, 0, kStraightPathEnd}));
    // Each corner leads into the polygon after the portal where the funnel turned.
    EXPECT_EQ(forward.refs[1], tile | 7);

    // Walking back crosses every portal with left and right exchanged.
    std::vector<NavMeshPolyRef> reversed(path.rbegin(), path.rend());
    // The expected points are the same ones in reverse, which holds only if the result does not
    // depend on which end of a portal is called left.
    const StraightPath backward = Pull(query, corners.back(), corners.front(), reversed);
    ExpectPoints(backward.points, std::vector<Vector3f>(corners.rbegin(), corners.rend()));

    // Start and two corners fill all three slots, so the query stops before the third bend. What
    // was written so far remains usable and is reported together with the buffer status.
    const StraightPath clipped = Pull(query, corners.front(), corners.back(), path, 3);
    EXPECT_EQ(clipped.status, kNavMeshSuccess | kNavMeshBufferTooSmall);
    ExpectPoints(clipped.points, {corners[0], corners[1], corners[2]});
}

TEST(NavMeshStraightPathTests, PointConnection_AddsAFlaggedEntryPoint)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 1);
    const NavMeshPolyRef near = fixture.AddTile(MakeSingleQuadTile(0, 0, 0, 0, 1, 1, 0), surface);
    const NavMeshPolyRef far = fixture.AddTile(MakeSingleQuadTile(3, 0, 3, 0, 4, 1, 0), surface);
    // The quads cover x 0 to 1 and 3 to 4, so this connection is the only way across the gap.
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(0.8f, 0, 0.5f), Vector3f(3.2f, 0, 0.5f)), 0.5f, 0.5f);
    ASSERT_NE(connection, 0u);

    NavMeshQuery query;
    // The order matters: Init, then InitSlicedFindPath, updates until the in-progress bit clears,
    // FinalizeSlicedFindPath for the length, and only then GetPath.
    ASSERT_EQ(query.Init(&fixture.mesh, 64), kNavMeshSuccess);
    NavMeshStatus status = query.InitSlicedFindPath(near, far, Vector3f(0.2f, 0, 0.5f), Vector3f(3.8f, 0, 0.5f), QueryFilter());
    while (status & kNavMeshInProgress)
        status = query.UpdateSlicedFindPath(8, nullptr);
    int count = 0;
    ASSERT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshSuccess);
    std::vector<NavMeshPolyRef> path(count);
    query.GetPath(path.data(), &count, count + 1);
    ASSERT_EQ(path, (std::vector<NavMeshPolyRef>{near, connection, far}));

    // Everything lies on z 0.5, so nothing makes the funnel turn at x 0.8. That point exists
    // because the path changes there from a ground polygon to a connection, and its flag tells a
    // follower where the connection begins.
    const StraightPath result = Pull(query, Vector3f(0.2f, 0, 0.5f), Vector3f(3.8f, 0, 0.5f), path);
    EXPECT_EQ(result.status, kNavMeshSuccess);
    ExpectPoints(result.points, {Vector3f(0.2f, 0, 0.5f), Vector3f(0.8f, 0, 0.5f), Vector3f(3.2f, 0, 0.5f), Vector3f(3.8f, 0, 0.5f)});
    EXPECT_EQ(result.flags, (std::vector<uint8_t>{kStraightPathStart, kStraightPathOffMeshConnection, 0, kStraightPathEnd}));
    EXPECT_EQ(result.refs, (std::vector<NavMeshPolyRef>{near, connection, far, far}));
}

TEST(NavMeshStraightPathTests, RotatedSurface_PutsCornersOnTheSurfaceInWorldSpace)
{
    NavMeshFixture fixture;
    // A quaternion holds the sine and cosine of half the angle, hence 0.25 for 0.5 rad. Turning
    // about z tilts the surface's x axis, so world height changes with local x.
    const Quaternionf rotation(0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f));  // 0.5 rad about z
    const Vector3f position(10, 2, -3);
    const NavMeshPolyRef tile = fixture.AddTile(MakeSerpentineTile(), fixture.AddSurface(1.0f, 4, 0, position, rotation));
    // The expected corners are written in the surface's frame and moved to world space through
    // this tile.
    const NavMeshTile& frame = *fixture.mesh.GetTileByRef(tile);
    const NavMeshQuery query(&fixture.mesh);
    const std::vector<Vector3f> local = {Vector3f(0.5f, 0, 0.5f), Vector3f(3, 0, 1), Vector3f(1, 0, 2), Vector3f(3, 0, 3), Vector3f(0.5f, 0, 3.5f)};
    std::vector<Vector3f> world;
    for (const Vector3f& point : local)
        world.push_back(NavMeshTileToWorld(frame, point));
    // Makes sure the tilt matters: the corners differ by 2 in local x, which gives a height
    // difference of 2 * sin(0.5), about 0.96. With a flat surface the test would prove nothing
    // about frames.
    ASSERT_GT(std::fabs(world[1].y - world[2].y), 0.5f);
    const StraightPath result = Pull(query, world.front(), world.back(), SerpentinePath(tile));
    EXPECT_EQ(result.status, kNavMeshSuccess);
    // Comparing all three coordinates shows that the bends lie on the tilted surface and not
    // merely above the right x-z position.
    ExpectPoints(result.points, world);
}
}
