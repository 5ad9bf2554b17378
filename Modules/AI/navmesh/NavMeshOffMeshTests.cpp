/*
 * Checks how off-mesh connections attach to the navmesh: which polygons their two ends link to,
 * from which side they can be entered, and what they cost. A test builds a mesh from quad grid
 * tiles through NavMeshFixture, adds a connection with an agent radius and climb, then reads back
 * link lists or the OffMeshConnection record. A polygon reference is the tile reference OR'd with
 * a polygon index, counted along x first and then along z. Reference lists are compared in order,
 * so these tests also pin the order in which links are walked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/NavMeshTestFixtures.h"
#include "Modules/AI/navmesh/QueryFilter.h"

namespace
{
bool Contains(const std::vector<NavMeshPolyRef>& refs, NavMeshPolyRef ref)
{
    return std::find(refs.begin(), refs.end(), ref) != refs.end();
}

TEST(NavMeshOffMeshTests, OneWayPointConnection_IsEnteredFromItsStartOnly)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f), fixture.AddSurface(1.0f, 4));
    const NavMeshPolyRef start = tile | 0;
    const NavMeshPolyRef end = tile | 15;
    // The start lies over polygon 0 and the end over polygon 15, both 0.1 above the ground and so
    // within the climb of 0.5.
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(0.5f, 0.1f, 0.5f), Vector3f(3.5f, 0.1f, 3.5f)), 0.5f, 0.5f);
    ASSERT_NE(connection, 0u);
    EXPECT_TRUE(Contains(fixture.LinkTargets(start), connection));
    EXPECT_FALSE(Contains(fixture.LinkTargets(end), connection));
    // The connection itself links to both polygons. The one-way rule shows in the link that the
    // end polygon lacks.
    EXPECT_EQ(fixture.LinkTargets(connection), (std::vector<NavMeshPolyRef>{end, start}));

    Vector3f from, to;
    ASSERT_EQ(fixture.mesh.GetOffMeshConnectionEndPoints(start, connection, &from, &to), kNavMeshSuccess);
    EXPECT_EQ(from, Vector3f(0.5f, 0.1f, 0.5f));
    EXPECT_EQ(to, Vector3f(3.5f, 0.1f, 3.5f));
    // Polygon 5 has no link to the connection, so no direction of travel can be told from it.
    EXPECT_EQ(fixture.mesh.GetOffMeshConnectionEndPoints(tile | 5, connection, &from, &to), kNavMeshFailure);
    // The flags are one bit at the area's number: area 2 gives 1 << 2, the form in which a
    // filter's include mask is written.
    EXPECT_EQ(fixture.mesh.GetPolyFlags(connection), 1u << 2);
    EXPECT_EQ(fixture.mesh.GetPolyArea(connection), 2u);
}

TEST(NavMeshOffMeshTests, PointEnd_ConnectsWithinTheAgentRadiusAndClimbOnly)
{
    const float radius = 0.5f;
    const float climb = 0.4f;
    // The grid ends at x = 4 and lies at y = 0. With radius 0.5 the ends at x = 4.3 and 4.55 fall
    // inside and outside the reach; with climb 0.4 the heights 0.36 and 0.44 do the same.
    struct Case
    {
        const char* name;
        Vector3f end;
        bool connected;
    } cases[] = {
        {"0.6 radius beside the edge", Vector3f(4.0f + 0.6f * radius, 0, 2), true},
        {"1.1 radius beside the edge", Vector3f(4.0f + 1.1f * radius, 0, 2), false},
        {"0.9 climb above", Vector3f(3.5f, 0.9f * climb, 2), true},
        {"1.1 climb above", Vector3f(3.5f, 1.1f * climb, 2), false},
    };
    for (const Case& testCase : cases)
    {
        NavMeshFixture fixture;
        const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f), fixture.AddSurface(1.0f, 4));
        const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(0.5f, 0, 0.5f), testCase.end), radius, climb);
        const OffMeshConnection* record = fixture.mesh.GetOffMeshConnection(connection);
        ASSERT_NE(record, nullptr);
        // The start stays over polygon 0 in each case, so a failure here does not come from the
        // varied end.
        EXPECT_EQ(record->ends[0].connectedRef, tile | 0) << testCase.name;
        EXPECT_EQ(record->ends[1].connectedRef != 0, testCase.connected) << testCase.name;
    }
}

TEST(NavMeshOffMeshTests, ReaddingTheTileUnderOneEnd_ReconnectsThatEndOnly)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef near = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    // Grid tile 3 with two unit quads a side begins at x = 6, so the end at x = 6.5 lies over its
    // first polygon. The variable is not const because adding the tile again returns the reference
    // that the links must then name.
    NavMeshPolyRef far = fixture.AddTile(MakeQuadGridTile(3, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(6.5f, 0, 0.5f), true), 0.5f, 0.5f);
    // A tile reference on its own equals that of its polygon 0, so near and far stand for the
    // linked polygons here.
    ASSERT_EQ(fixture.LinkTargets(connection), (std::vector<NavMeshPolyRef>{far, near}));
    const int32_t countBefore = fixture.mesh.GetOffMeshConnectionChangeCount();

    // Removing the tile must clear the end over it, while the connection and its other end
    // survive.
    ASSERT_EQ(fixture.mesh.RemoveTile(far, surface, nullptr, nullptr), kNavMeshSuccess);
    const OffMeshConnection* record = fixture.mesh.GetOffMeshConnection(connection);
    EXPECT_EQ(record->ends[0].connectedRef, near);
    EXPECT_EQ(record->ends[1].connectedRef, 0u);
    EXPECT_EQ(fixture.LinkTargets(connection), (std::vector<NavMeshPolyRef>{near}));

    far = fixture.AddTile(MakeQuadGridTile(3, 0, 2, 1.0f, 0.0f), surface);
    record = fixture.mesh.GetOffMeshConnection(connection);
    EXPECT_EQ(record->ends[1].connectedRef, far);
    EXPECT_EQ(fixture.LinkTargets(connection), (std::vector<NavMeshPolyRef>{far, near}));
    EXPECT_EQ(fixture.LinkTargets(near), (std::vector<NavMeshPolyRef>{connection, near | 2, near | 1})) << "no second link at the start";
    EXPECT_TRUE(Contains(fixture.LinkTargets(far), connection)) << "bidirectional: the end is entered too";
    // Losing and regaining a tile relinks an end without counting as a change to the connection.
    EXPECT_EQ(fixture.mesh.GetOffMeshConnectionChangeCount(), countBefore);
}

TEST(NavMeshOffMeshTests, WideConnection_SplitsItsEndSegmentAmongThePolygonsUnderIt)
{
    // Width 2 across a connection along z: the end segments run along x over two unit quads.
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    // With width 2 centred on x = 1, the start segment runs from x = 0 to 2: one half over polygon
    // 0, the other over polygon 1.
    OffMeshConnectionParams params = MakePointConnection(Vector3f(1, 0, 0.5f), Vector3f(1, 0, 1.5f));
    params.width = 2.0f;
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(params, 0.5f, 0.5f);
    const OffMeshConnection* record = fixture.mesh.GetOffMeshConnection(connection);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->axisX, Vector3f(1, 0, 0));

    int endZeroLinks = 0;
    int covered = 0;
    for (const NavMeshLink* link = fixture.mesh.GetFirstLink(connection); link != nullptr; link = fixture.mesh.GetLink(link->next))
    {
        // A link's edge names the end of the connection it belongs to; 0 is the start.
        if (link->edge != 0)
            continue;
        ++endZeroLinks;
        EXPECT_TRUE(link->ref == (tile | 0) || link->ref == (tile | 1));
        // bmin and bmax count in 255ths of the segment, so half of it is about 127 steps, give or
        // take one for rounding.
        EXPECT_NEAR(link->bmax - link->bmin, 127, 1);
        covered += link->bmax - link->bmin;
    }
    EXPECT_EQ(endZeroLinks, 2);
    // Of the 255 steps, at most one may be lost where the two halves meet.
    EXPECT_GE(covered, 254);

    // Entering over polygon 0 near its middle and leaving at the far end.
    Vector3f from, to;
    ASSERT_EQ(fixture.mesh.GetNearestOffMeshConnectionEndPoints(tile | 0, connection, tile | 3, Vector3f(0.5f, 0, 0.5f), &from, &to), kNavMeshSuccess);
    // One step of a segment 2 long is 2/255, about 0.008, so x needs a wider tolerance than z.
    EXPECT_NEAR(from.x, 0.5f, 0.01f);
    EXPECT_NEAR(from.z, 0.5f, 1e-5f);
    EXPECT_NEAR(to.z, 1.5f, 1e-5f);
}

TEST(NavMeshOffMeshTests, Axes_UseZForwardWhenStartAndEndMeet)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(1, 2, 3), Vector3f(1, 2, 3)), 0.5f, 0.5f);
    const OffMeshConnection* record = fixture.mesh.GetOffMeshConnection(connection);
    ASSERT_NE(record, nullptr);
    // Equal ends give no direction, so the axes fall back to y cross z, which is x, and then x
    // cross y, which is z.
    EXPECT_EQ(record->axisX, Cross(Vector3f::yAxis, Vector3f::zAxis));
    EXPECT_EQ(record->axisZ, Cross(record->axisX, Vector3f::yAxis));
    EXPECT_EQ(record->ends[0].connectedRef, 0u) << "no tile: the ends stay open";
}

TEST(NavMeshOffMeshTests, ChangeCounter_StepsOnEveryChangeAndNeverReadsZero)
{
    // One step from -1 would give 0, which is skipped. The largest positive value goes on to the
    // most negative one, so the count wraps instead of stopping.
    EXPECT_EQ(NextNavMeshChangeCount(-1), 1);
    EXPECT_EQ(NextNavMeshChangeCount(1), 2);
    EXPECT_EQ(NextNavMeshChangeCount(0x7FFFFFFF), int32_t(0x80000000u));

    NavMeshFixture fixture;
    // A new mesh starts at 1. Adding, the two setters and removing then step it by one each,
    // giving 2, 4 and 5.
    EXPECT_EQ(fixture.mesh.GetOffMeshConnectionChangeCount(), 1);
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f::zero, Vector3f::xAxis), 0.5f, 0.5f);
    EXPECT_EQ(fixture.mesh.GetOffMeshConnectionChangeCount(), 2);
    EXPECT_EQ(fixture.mesh.SetOffMeshConnectionFlags(connection, 8), kNavMeshSuccess);
    EXPECT_EQ(fixture.mesh.SetOffMeshConnectionCostModifier(connection, 3), kNavMeshSuccess);
    EXPECT_EQ(fixture.mesh.GetOffMeshConnectionChangeCount(), 4);
    ASSERT_EQ(fixture.mesh.RemoveOffMeshConnection(connection), kNavMeshSuccess);
    EXPECT_EQ(fixture.mesh.GetOffMeshConnectionChangeCount(), 5);
    EXPECT_EQ(fixture.mesh.GetOffMeshConnection(connection), nullptr);
    EXPECT_EQ(fixture.mesh.GetFirstOffMeshConnection(), nullptr);

    const NavMeshPolyRef reused = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f::zero, Vector3f::xAxis), 0.5f, 0.5f);
    // The freed slot is used again with the same index but under a different reference, so the old
    // reference must not reach the new connection.
    EXPECT_EQ(DecodePolyIndex(reused), DecodePolyIndex(connection));
    EXPECT_NE(reused, connection);
    EXPECT_EQ(fixture.mesh.RemoveOffMeshConnection(connection), kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshOffMeshTests, Cost_UsesTheOverrideUntilItIsClearedAndNeverGoesNegative)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), fixture.AddSurface(1.0f, 2));
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f)), 0.5f, 0.5f);
    QueryFilter filter;
    // The connection has area 2, so this area cost applies as long as no override is set.
    filter.SetAreaCost(2, 7.0f);
    EXPECT_EQ(NavMeshQuery::GetCost(fixture.mesh, filter, connection), 7.0f);
    ASSERT_EQ(fixture.mesh.SetOffMeshConnectionCostModifier(connection, 3.0f), kNavMeshSuccess);
    EXPECT_EQ(NavMeshQuery::GetCost(fixture.mesh, filter, connection), 3.0f);
    // A negative modifier is stored as -1, which stands for no override, and the area cost of 7
    // applies again.
    ASSERT_EQ(fixture.mesh.SetOffMeshConnectionCostModifier(connection, -5.0f), kNavMeshSuccess);
    EXPECT_EQ(fixture.mesh.GetOffMeshConnection(connection)->costModifier, -1.0f);
    EXPECT_EQ(NavMeshQuery::GetCost(fixture.mesh, filter, connection), 7.0f);

    // The grid's polygons have area 0. A negative area cost reads as 0, so that a path never gets
    // cheaper by growing longer.
    filter.SetAreaCost(0, -2.0f);
    EXPECT_EQ(NavMeshQuery::GetCost(fixture.mesh, filter, tile | 1), 0.0f);
    filter.SetAreaCost(0, 2.5f);
    EXPECT_EQ(NavMeshQuery::GetCost(fixture.mesh, filter, tile | 1), 2.5f);
}
}
