/*
 * Exercises the box, nearest-point, height and segment searches on small tiles whose expected
 * results can be worked out by hand. A test builds a mesh, runs a search and compares refs, points
 * or ranges. Expected refs are written as the tile ref OR'ed with a polygon index, and quad (x, z)
 * of a grid n quads wide has index z * n + x. Box searches report through a collecting callback.
 * Outputs are often preset to values no right answer has, such as 5 or -9, which shows whether a
 * call wrote them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/NavMeshTestFixtures.h"
#include "Modules/AI/navmesh/QueryFilter.h"

namespace
{
// Keeps refs in delivery order and batch sizes beside them, so a test can check both what was
// found and how it was split. Nothing clears the vectors, so a second query through the same
// instance would add to the first.
class CollectPolygons : public NavMeshProcessCallback
{
public:
    void ProcessPolygons(const NavMeshTile*, const NavMeshPolyRef* refs, const NavMeshPoly**, int count) override
    {
        // Has to stay in step with kPolyBatchSize in NavMeshSpatial.cpp.
        EXPECT_LE(count, 32);
        batches.push_back(count);
        refs_.insert(refs_.end(), refs, refs + count);
    }

    std::vector<NavMeshPolyRef> refs_;
    std::vector<int> batches;
};

TEST(NavMeshQueryTests, BoxWalk_VisitsEveryPolygonInBatchesOfAtMost32WithOrWithoutATree)
{
    for (bool tree : {false, true})
    {
        NavMeshFixture fixture;
        NavMeshTileSource source = MakeQuadGridTile(0, 0, 8, 1.0f, 0.0f);
        source.buildBVTree = tree;
        const NavMeshPolyRef tile = fixture.AddTile(source, fixture.AddSurface(1.0f, 8));
        CollectPolygons all;
        // The box spans -6 to 14 in x and z and so covers the whole 8 by 8 grid.
        fixture.mesh.QueryPolygons(-1, Vector3f(4, 0, 4), Vector3f(10, 1, 10), &all);
        EXPECT_EQ(all.refs_.size(), 64u) << tree;
        // The 64th polygon fills and sends the second batch, so the closing flush finds nothing
        // left and must not deliver a batch of size 0.
        EXPECT_EQ(all.batches, (std::vector<int>{32, 32})) << tree;

        // A box inside quad (5, 2) touches nothing else than its own quad.
        CollectPolygons one;
        // The box covers x 5.3 to 5.7 and z 2.3 to 2.7; the quad's index is 2 * 8 + 5 = 21.
        fixture.mesh.QueryPolygons(0, Vector3f(5.5f, 0, 2.5f), Vector3f(0.2f, 0.2f, 0.2f), &one);
        // The plain scan compares float bounds and gives exactly one quad. The tree compares
        // integers that are rounded outwards and may add neighbours, so there only membership is
        // checked.
        if (!tree)
            EXPECT_EQ(one.refs_, (std::vector<NavMeshPolyRef>{tile | 21})) << tree;
        else
            EXPECT_TRUE(std::find(one.refs_.begin(), one.refs_.end(), tile | 21) != one.refs_.end()) << "the tree is conservative";
        CollectPolygons none;
        fixture.mesh.QueryPolygons(1, Vector3f(5.5f, 0, 2.5f), Vector3f(0.2f, 0.2f, 0.2f), &none);
        EXPECT_TRUE(none.refs_.empty()) << "another agent type";
    }
}

// Cuts a valid tile down to one BV record by patching its bytes. The quad lies inside the query
// box, so falling back to the plain scan would find it and fail the test.
TEST(NavMeshQueryTests, TileWithOneBVNode_YieldsNothingToBoxQueries)
{
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 1, 1.0f, 0.0f);
    source.buildBVTree = true;  // one leaf, stored as two records
    std::vector<uint8_t> blob = WriteNavMeshTile(source);
    int32_t nodeCount;
    // The count is read and written with memcpy because it sits inside a byte buffer. The
    // assertion after it also guards the offset 40: if the header layout changes, the test stops
    // here rather than patching some other field.
    memcpy(&nodeCount, blob.data() + 40, 4);
    ASSERT_EQ(nodeCount, 2);
    nodeCount = 1;
    memcpy(blob.data() + 40, &nodeCount, 4);
    // One record takes 16 bytes; removing it keeps the blob's length in step with the patched
    // count.
    blob.resize(blob.size() - 16);

    NavMesh mesh;
    NavMeshPolyRef ref = 0;
    ASSERT_EQ(mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref), kNavMeshSuccess);
    CollectPolygons found;
    // Asking the tile directly rules out surface or grid selection as the reason for an empty
    // result.
    mesh.QueryPolygonsInTile(mesh.GetTileByRef(ref), Vector3f(0.5f, 0, 0.5f), Vector3f(1, 1, 1), &found);
    EXPECT_TRUE(found.refs_.empty());
}

TEST(NavMeshQueryTests, BoxStraddlingTwoSurfaces_ReturnsPolygonsOfBothAndMinusOneSearchesEveryType)
{
    NavMeshFixture fixture;
    const int32_t west = fixture.AddSurface(1.0f, 2, 3);
    const int32_t east = fixture.AddSurface(1.0f, 2, 3, Vector3f(2, 0, 0));
    const int32_t other = fixture.AddSurface(1.0f, 2, 4);
    const NavMeshPolyRef westTile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), west);
    const NavMeshPolyRef eastTile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), east);
    const NavMeshPolyRef otherTile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), other);

    CollectPolygons found;
    // The box covers x 1.75 to 2.25: quad 1 of the west surface ends at x 2, and quad 0 of the
    // east one, shifted by 2, begins there. Surfaces are walked in list order, so west comes
    // first. The third surface lies under the box too but has agent type 4.
    fixture.mesh.QueryPolygons(3, Vector3f(2, 0, 0.5f), Vector3f(0.25f, 0.1f, 0.1f), &found);
    EXPECT_EQ(found.refs_, (std::vector<NavMeshPolyRef>{westTile | 1, eastTile | 0}));

    CollectPolygons any;
    // The box ends at x 1.6, before the east surface begins at 2, so only the two surfaces at the
    // origin answer.
    fixture.mesh.QueryPolygons(-1, Vector3f(1.5f, 0, 0.5f), Vector3f(0.1f, 0.1f, 0.1f), &any);
    EXPECT_EQ(any.refs_, (std::vector<NavMeshPolyRef>{westTile | 1, otherTile | 1}));
}

TEST(NavMeshQueryTests, NegativeCoordinates_FloorToTheColumnBelow)
{
    // W = 2: x = -1 (-0.5 W) lies in column -1; x = 0, on the border, floors to column 0 alone, so
    // the touching quad of column -1 is not visited.
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef negative = fixture.AddTile(MakeQuadGridTile(-1, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef positive = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    struct Case
    {
        float x;
        std::vector<NavMeshPolyRef> expected;
    } cases[] = {
        {-1.0f, {negative | 0, negative | 1}},
        {0.0f, {positive | 0}},
        {0.5f, {positive | 0}},
    };
    for (const Case& testCase : cases)
    {
        CollectPolygons found;
        // Zero extents shrink the box to a point. Touching bounds count as overlap, which is why x
        // = -1, the border between both quads of the row, returns the two of them.
        fixture.mesh.QueryPolygons(0, Vector3f(testCase.x, 0, 0.5f), Vector3f::zero, &found);
        EXPECT_EQ(found.refs_, testCase.expected) << testCase.x;
    }
}

TEST(NavMeshQueryTests, FindNearestPoly_PrefersThePolygonUnderTheCentreWhileItsPointIsInTheBox)
{
    // Polygon A lies 0.9 below the centre; polygon B of another surface is level with the centre
    // and 0.5 beside it.
    NavMeshFixture fixture;
    const NavMeshPolyRef under = fixture.AddTile(MakeSingleQuadTile(0, 0, 0, 0, 2, 2, 0), fixture.AddSurface(1.0f, 2));
    const NavMeshPolyRef beside = fixture.AddTile(MakeSingleQuadTile(1, 0, 2.4f, 0, 4, 2, 1), fixture.AddSurface(1.0f, 2));
    NavMeshQuery query(&fixture.mesh);
    QueryFilter filter;
    struct Case
    {
        Vector3f extents;
        NavMeshPolyRef expected;
    } cases[] = {
        {Vector3f(1, 1, 1), under},
        {Vector3f(1, 0.5f, 1), beside},  // A's point under the centre is outside the box
    };
    for (const Case& testCase : cases)
    {
        NavMeshPolyRef found = 0;
        Vector3f point(-9, -9, -9);
        // B is about 0.51 away (0.5 sideways, 0.1 up) and A is 0.9 away, so distance alone would
        // pick B in both cases. With a y extent of 0.5 the box starts at y 0.4, above A's point at
        // y 0, and B wins.
        ASSERT_EQ(query.FindNearestPoly(Vector3f(1.9f, 0.9f, 1), testCase.extents, filter, &found, &point), kNavMeshSuccess);
        EXPECT_EQ(found, testCase.expected);
        EXPECT_EQ(point, found == under ? Vector3f(1.9f, 0, 1) : Vector3f(2.4f, 1, 1));
    }

    // The polygon NavMesh's own search finds is the 3-D nearest.
    EXPECT_EQ(fixture.mesh.FindNearestPoly(-1, Vector3f(1.9f, 0.9f, 1), Vector3f(1, 1, 1), nullptr), beside);

    filter.SetIncludeFlags(0);
    // The preset 5 proves that the ref is reset to 0 even though finding nothing still counts as
    // success.
    NavMeshPolyRef found = 5;
    EXPECT_EQ(query.FindNearestPoly(Vector3f(1.9f, 0.9f, 1), Vector3f(1, 1, 1), filter, &found, nullptr), kNavMeshSuccess);
    EXPECT_EQ(found, 0u) << "include mask 0 passes nothing";
}

TEST(NavMeshQueryTests, FindNearestPoly_RejectsANearestPointOutsideTheBox)
{
    // A triangle whose bounds cover the box while its nearest point lies outside it.
    NavMeshFixture fixture;
    NavMeshTileSource source;
    source.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 0)};
    NavMeshTilePolygon triangle;
    triangle.verts = {0, 1, 2};
    source.polygons.push_back(triangle);
    fixture.AddTile(source, fixture.AddSurface(1.0f, 2));
    NavMeshQuery query(&fixture.mesh);
    QueryFilter filter;
    NavMeshPolyRef found = 5;
    Vector3f point(-9, -9, -9);
    // The triangle's long edge is x + z = 2, so its nearest point to (1.8, 1.8) is (1, 1), 0.8 off
    // on each axis where the box allows 0.3. Its bounds reach 2 and overlap the box, which starts
    // at 1.5, so the bounds test alone cannot reject it.
    query.FindNearestPoly(Vector3f(1.8f, 0, 1.8f), Vector3f(0.3f, 0.3f, 0.3f), filter, &found, &point);
    EXPECT_EQ(found, 0u);
    // On a miss the caller's point keeps its old value.
    EXPECT_EQ(point, Vector3f(-9, -9, -9));
}

TEST(NavMeshQueryTests, FindNearestPoly_CountsAPointJustOutsideAnEdgeAsInside)
{
    // The centre lies 1e-4 past A's +x edge and 0.29 above it; B is 0.05 beside it at its height.
    NavMeshFixture fixture;
    const NavMeshPolyRef a = fixture.AddTile(MakeSingleQuadTile(0, 0, 0, 0, 1, 1, 0), fixture.AddSurface(1.0f, 1));
    fixture.AddTile(MakeSingleQuadTile(1, 0, 1.05f, 0, 2, 1, 0.3f), fixture.AddSurface(1.0f, 1));
    NavMeshQuery query(&fixture.mesh);
    QueryFilter filter;
    NavMeshPolyRef found = 0;
    // By distance B would win with about 0.051 against 0.29. A can win only if the tiny overshoot
    // still counts as being above it.
    query.FindNearestPoly(Vector3f(1.0001f, 0.29f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f), filter, &found, nullptr);
    EXPECT_EQ(found, a);
}

TEST(NavMeshQueryTests, PolyHeight_ReadsDetailVerticesByTheVertexRule)
{
    // One quad with a detail vertex raised at its centre; triangle vertex index 4 (the quad's
    // vertex count) names that detail vertex.
    NavMeshTileSource source = MakeSingleQuadTile(0, 0, 0, 0, 2, 2, 0);
    source.detailVertices = {Vector3f(1, 1, 1)};
    NavMeshTileDetail detail;
    detail.vertCount = 1;
    detail.triCount = 4;
    source.detailMeshes.push_back(detail);
    // The four triangles (0,1,4), (1,2,4), (2,3,4) and (3,0,4) form a pyramid that rises from 0 at
    // the outline to 1 at the centre.
    for (uint16_t k = 0; k < 4; ++k)
        source.detailTriangles.push_back({k, uint16_t((k + 1) % 4), 4, 1});
    NavMeshFixture fixture;
    const NavMeshPolyRef quad = fixture.AddTile(source, fixture.AddSurface(1.0f, 2));
    NavMeshQuery query(&fixture.mesh);
    struct Case
    {
        Vector3f position;
        float height;
    } cases[] = {
        {Vector3f(1, 5, 1), 1.0f},
        {Vector3f(0.5f, 0, 1), 0.5f},
        {Vector3f(3, 0, 1), 0.0f},  // beyond the outline: the nearest detail edge
    };
    // The y of the position plays no part: 5 in the first case still gives the peak's height 1.
    // The point (0.5, 1) is halfway from the edge x = 0 to the peak, hence 0.5.
    for (const Case& testCase : cases)
    {
        float height = -1;
        ASSERT_EQ(query.GetPolyHeight(quad, testCase.position, &height), kNavMeshSuccess);
        EXPECT_NEAR(height, testCase.height, 1e-5f);
    }
    Vector3f closest;
    // x 1.5 is halfway between the peak at 1 and the edge at 2.
    ASSERT_EQ(query.ClosestPointOnPoly(quad, Vector3f(1.5f, -3, 1), &closest), kNavMeshSuccess);
    EXPECT_NEAR(closest.y, 0.5f, 1e-5f);
    // The boundary is the flat outline, so the raised vertex has no influence on the result.
    ASSERT_EQ(query.ClosestPointOnPolyBoundary(quad, Vector3f(3, 7, 1), &closest), kNavMeshSuccess);
    EXPECT_EQ(closest, Vector3f(2, 0, 1));
    ASSERT_EQ(query.ProjectToPoly(&closest, quad, Vector3f(1, 9, 1)), kNavMeshSuccess);
    EXPECT_EQ(closest, Vector3f(1, 1, 1));
    Vector3f nearest;
    // The box spans y 0 to 6 and so touches the outline at height 0 as well as the peak.
    EXPECT_EQ(fixture.mesh.FindNearestPoly(0, Vector3f(1, 3, 1), Vector3f(1, 3, 1), &nearest), quad);
    EXPECT_EQ(nearest, Vector3f(1, 1, 1));
}

TEST(NavMeshQueryTests, ClosestPointOnConnection_FailsWhileAnEndIsOpen)
{
    NavMeshFixture fixture;
    fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), fixture.AddSurface(1.0f, 2));
    // No polygon lies near (9, 0, 9), so that end stays unattached and both closest-point calls
    // have to fail.
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(9, 0, 9)), 0.5f, 0.5f);
    NavMeshQuery query(&fixture.mesh);
    Vector3f closest;
    EXPECT_EQ(query.ClosestPointOnPoly(connection, Vector3f::zero, &closest), kNavMeshFailure);
    EXPECT_EQ(query.ClosestPointOnPolyBoundary(connection, Vector3f::zero, &closest), kNavMeshFailure);
}

TEST(NavMeshQueryTests, SegmentOverlap_ReportsEntryAndExitParametersPerPolygon)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 4, 1.0f, 0.0f), fixture.AddSurface(1.0f, 4));
    NavMeshPolyRef refs[8];
    float ranges[16];
    int count = 0;
    // The segment is 2 long, so one quad's width is 0.5 of the parameter: quad 4 holds 0 to 0.25,
    // quad 5 holds 0.25 to 0.75 and quad 6 the rest. Each ref owns two entries of the ranges
    // array, so quad 5 has entries 2 and 3.
    fixture.mesh.FindPolygonsOverlappingSegment(0, Vector3f(0.5f, 0.2f, 1.5f), Vector3f(2.5f, 0.2f, 1.5f), 0.5f, refs, ranges, &count, 8);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<NavMeshPolyRef>(refs, refs + 3), (std::vector<NavMeshPolyRef>{tile | 4, tile | 5, tile | 6}));
    EXPECT_FLOAT_EQ(ranges[2], 0.25f);
    EXPECT_FLOAT_EQ(ranges[3], 0.75f);
    fixture.mesh.FindPolygonsOverlappingSegment(0, Vector3f(0.5f, 0.2f, 1.5f), Vector3f(2.5f, 0.2f, 1.5f), 0.5f, refs, ranges, &count, 2);
    EXPECT_EQ(count, 2) << "the first ones in walk order are kept";
    // The search box now covers y 0.4 to 1.4 and misses the quads at height 0.
    fixture.mesh.FindPolygonsOverlappingSegment(0, Vector3f(0.5f, 0.9f, 1.5f), Vector3f(2.5f, 0.9f, 1.5f), 0.5f, refs, ranges, &count, 8);
    EXPECT_EQ(count, 0) << "beyond the vertical tolerance";
}
}
