/*
 * Checks the carving geometry on small shapes whose results can be worked out by hand: hulls
 * around volumes, detail meshes decoded from tiles, and the cutting and merging of polygons. The
 * helpers at the top build the input, and the tests compare counts, areas and plane positions with
 * the expected numbers. Detail tests write a tile blob in memory, decode it around a centre, then
 * query, pick or clip the result. Outlines run clockwise in x/z, so their edge planes face outward
 * and a positive plane distance means outside.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Modules/AI/carving/CarveHull.h"
#include "Modules/AI/carving/CarvingVolume.h"
#include "Modules/AI/carving/DetailMesh.h"
#include "Modules/AI/carving/DynamicMesh.h"
#include "Modules/AI/navmesh/NavMeshTileFormat.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"

namespace
{
// Builds an oriented box (kind 1) turned about the x axis only. Its bounds must enclose the turned
// box, because the caps and the search box are taken from them and not from the axes.
CarvingVolume MakeBox(const Vector3f& position, const Vector3f& extents, float leanAboutX = 0.0f)
{
    const float c = std::cos(leanAboutX);
    const float s = std::sin(leanAboutX);
    CarvingVolume volume {};
    volume.kind = 1;
    volume.position = position;
    volume.extents = extents;
    volume.xAxis = Vector3f(1.0f, 0.0f, 0.0f);
    volume.yAxis = Vector3f(0.0f, c, s);
    volume.zAxis = Vector3f(0.0f, -s, c);
    Vector3f half(0.0f, 0.0f, 0.0f);
    // Sums the absolute axis components times the extents, which gives the half size of the
    // enclosing axis-aligned box. A cube of extents 0.5 leaning 20 degrees gets a half height of
    // 0.5 * 0.940 + 0.5 * 0.342 = 0.641. The pointer comparison below picks the extent that
    // belongs to the axis.
    for (const Vector3f* axis : { &volume.xAxis, &volume.yAxis, &volume.zAxis })
    {
        const float e = axis == &volume.xAxis ? extents.x : (axis == &volume.yAxis ? extents.y : extents.z);
        half = half + Vector3f(std::fabs(axis->x), std::fabs(axis->y), std::fabs(axis->z)) * e;
    }
    volume.bounds = MinMaxAABB(position - half, position + half);
    return volume;
}

// The planes of one built hull with a tally by direction. Slanted planes are in neither count, so
// vertical + horizontal can be less than planes.size().
struct Hull
{
    dynamic_array<Plane> planes { kMemTempAlloc };
    bool built = false;
    int vertical = 0;
    int horizontal = 0;
};

// Runs the two steps in the order they depend on: the volume's points first, then the hull from
// them. The centre is zero, so plane distances can be read as world coordinates.
Hull BuildHull(const CarvingVolume& volume, float height, float radius)
{
    Hull hull;
    Vector3f points[kCarveMaxVolumePoints];
    const int count = GetCarveVolumePoints(volume, Vector3f::zero, points);
    hull.built = BuildCarveHull(hull.planes, volume, Vector3f::zero, points, count, height, radius);
    for (const Plane& plane : hull.planes)
    {
        // The exact comparison works because VerticalEdgePlane writes a literal 0 as the y of its
        // normals.
        if (plane.normal.y == 0.0f)
            ++hull.vertical;
        else if (plane.normal.x == 0.0f && plane.normal.z == 0.0f)
            ++hull.horizontal;
    }
    return hull;
}

// Looks at the footprint sides alone, so the y of the point has no effect. The 1e-4 slack lets
// points on a side count as inside.
bool InsideVertical(const dynamic_array<Plane>& planes, const Vector3f& point)
{
    for (const Plane& plane : planes)
        if (plane.normal.y == 0.0f && Dot(plane.normal, point) + plane.distance > 1e-4f)
            return false;
    return true;
}

// A one-polygon tile over [0, 2] x [0, 2] with the given detail triangles.
std::vector<uint8_t> WriteDetailTile(const std::vector<Vector3f>& detailVertices, const std::vector<std::array<uint16_t, 4>>& triangles)
{
    // The quad's own vertices take indices 0 to 3 in the detail triangles, and detailVertices
    // follow from 4. A triangle { 0, 1, 4, 0 } therefore uses two corners of the quad and the
    // first detail vertex.
    NavMeshTileSource source;
    source.vertices = { Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, 0) };
    NavMeshTilePolygon quad;
    quad.verts = { 0, 1, 2, 3 };
    source.polygons.push_back(quad);
    NavMeshTileDetail detail;
    detail.vertCount = uint16_t(detailVertices.size());
    detail.triCount = uint16_t(triangles.size());
    source.detailMeshes.push_back(detail);
    source.detailVertices = detailVertices;
    source.detailTriangles = triangles;
    // The bounds are set by hand: x and z match the quad, since BuildDetailHulls takes the tile
    // border from them, and y from -1 to 1 spans the heights 0 to 1 that the tests use.
    source.boundsGiven = true;
    source.bmin = Vector3f(0, -1, 0);
    source.bmax = Vector3f(2, 1, 2);
    return WriteNavMeshTile(source);
}

// n x n cells of [0, 2]^2 as detail vertices (after the quad's 4 own vertices), two triangles each.
std::vector<uint8_t> WriteGridDetailTile(int n, float height)
{
    // Row by row, (n + 1) vertices per row: n = 4 gives 25 vertices 0.5 apart and 32 triangles, n
    // = 5 gives 36 vertices 0.4 apart and 50 triangles. The tests choose n by these numbers.
    std::vector<Vector3f> vertices;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            vertices.push_back(Vector3f(2.0f * x / n, height, 2.0f * z / n));
    std::vector<std::array<uint16_t, 4>> triangles;
    // The 4 skips the quad's own vertices. With n = 4, at(1, 2) is 4 + 2 * 5 + 1 = 15.
    const auto at = [n](int x, int z) { return uint16_t(4 + z * (n + 1) + x); };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
        {
            triangles.push_back({ at(x, z), at(x, z + 1), at(x + 1, z + 1), 0 });
            triangles.push_back({ at(x, z), at(x + 1, z + 1), at(x + 1, z), 0 });
        }
    return WriteDetailTile(vertices, triangles);
}

// Keeps the size of each batch in the order of the calls, so a test can check both how many
// triangles arrive and how they are split up.
class CountingCallback : public QueryDetailBVTreeCallback
{
public:
    void Process(const DetailMesh&, const DetailMeshPoly&, const int32_t*, int count) override { batches.push_back(count); }
    std::vector<int> batches;
};

// The value initialisation starts count at 0, and the loop uses it as the write position. The list
// has to fit into piece.points, as no bound is checked here.
DynamicMesh::Piece MakePiece(std::initializer_list<Vector3f> points)
{
    DynamicMesh::Piece piece {};
    for (const Vector3f& point : points)
        piece.points[piece.count++] = point;
    return piece;
}

// A rectangle footprint over the given polygons, clockwise in x/z.
DynamicMesh::DetailHull MakeRectangleFootprint(float x0, float z0, float x1, float z1, std::initializer_list<int32_t> polygons)
{
    // Needs x0 < x1 and z0 < z1; swapped values would turn the outline round and make its planes
    // face inward. The first edge, from (x0, z0) to (x0, z1), gives the normal (-1, 0, 0), which
    // points away from the rectangle.
    DynamicMesh::DetailHull hull;
    const Vector3f corners[4] = { Vector3f(x0, 0, z0), Vector3f(x0, 0, z1), Vector3f(x1, 0, z1), Vector3f(x1, 0, z0) };
    for (int k = 0; k < 4; ++k)
        hull.planes.push_back(VerticalEdgePlane(corners[k], corners[(k + 1) % 4]));
    for (int32_t polygon : polygons)
        hull.polygons.push_back(polygon);
    return hull;
}

// Adds up a fan of triangles around the first point, which fits convex polygons. Each turn is
// twice a signed triangle area, hence the final half. The buffer holds six points, the most a
// polygon of the mesh may have.
float PolygonArea(const DynamicMesh& mesh, int polygon)
{
    Vector3f points[6];
    const int count = mesh.GetPolyPoints(polygon, points);
    float twice = 0.0f;
    for (int k = 1; k + 1 < count; ++k)
        twice += CarveTurnXZ(points[0], points[k], points[k + 1]);
    return twice * 0.5f;
}

// Leaves the neighbour words at zero, which means no link, so links seen after Finalize do not
// come from the input.
NavMeshPoly MakeTilePoly(std::initializer_list<uint16_t> verts)
{
    NavMeshPoly poly {};
    for (uint16_t vert : verts)
        poly.verts[poly.vertCount++] = vert;
    return poly;
}
}

TEST(CarveHullTests, BoxAndCapsuleFootprintsGrowByTheRadiusWithMitres)
{
    // A right angle keeps one mitre corner per vertex: the rectangle grown by 0.5 on every side.
    const Hull box = BuildHull(MakeBox(Vector3f(0, 0.5f, 0), Vector3f(1, 0.5f, 0.5f)), 2.0f, 0.5f);
    ASSERT_TRUE(box.built);
    EXPECT_EQ(4, box.vertical);
    EXPECT_EQ(2, box.horizontal) << "upright: the two planes along up, no caps";
    // The half sides are 1 + 0.5 = 1.5 in x and 0.5 + 0.5 = 1 in z. The probes sit 0.01 inside and
    // 0.02 outside those limits, and the first two lie near corners, which a bevel would have cut
    // off.
    EXPECT_TRUE(InsideVertical(box.planes, Vector3f(1.49f, 0, 0.99f)));
    EXPECT_TRUE(InsideVertical(box.planes, Vector3f(-1.49f, 0, -0.99f)));
    EXPECT_FALSE(InsideVertical(box.planes, Vector3f(1.52f, 0, 0)));
    EXPECT_FALSE(InsideVertical(box.planes, Vector3f(0, 0, 1.02f)));

    // The same fields serve as a capsule once kind is 0: radius 0.5 from the x and z extents, half
    // height 1 from y.
    CarvingVolume capsule = MakeBox(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f));
    capsule.kind = 0;
    const Hull octagon = BuildHull(capsule, 2.0f, 0.25f);
    ASSERT_TRUE(octagon.built);
    EXPECT_EQ(8, octagon.vertical);
    for (const Plane& plane : octagon.planes)
        if (plane.normal.y == 0.0f)
        {
            // 0.5 + 0.25 = 0.75. The capsule stands on the origin in x/z, so each side has the
            // same distance, negative because the origin is inside.
            EXPECT_NEAR(-0.75f, plane.distance, 1e-4f) << "each side at the radius plus the agent radius";
        }
}

TEST(CarveHullTests, LeaningVolumesGetCapsOnlyWhenTheirUpLeansMoreThanTenDegrees)
{
    const float lean = 20.0f * 3.1415927f / 180.0f;
    const Hull cube = BuildHull(MakeBox(Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0.5f), lean), 2.0f, 0.5f);
    ASSERT_TRUE(cube.built);
    // With equal extents the weights of the y and z axes are equal, and their z parts, 0.5 * cos *
    // sin and -0.5 * sin * cos, cancel. The box leans 20 degrees but its up does not, so no caps
    // are added.
    EXPECT_EQ(2, cube.horizontal) << "the weights balance: up stays (0, 1, 0)";
    // Relies on the order in which BuildCarveHull appends: without caps, the plane along up comes
    // last.
    const Plane& top = cube.planes[cube.planes.size() - 1];
    EXPECT_NEAR(1.0f, top.normal.y, 1e-5f);

    // Here the z axis weighs 2 and the y axis 0.5. That gives up about (0, 0.676, -0.482) before
    // normalising and a y of 0.81 after it, below the cosine of 10 degrees, so the caps are added.
    const Hull post = BuildHull(MakeBox(Vector3f(0, 2, 0), Vector3f(0.5f, 2, 0.5f), lean), 2.0f, 0.5f);
    ASSERT_TRUE(post.built);
    EXPECT_EQ(2, post.horizontal) << "the caps from the bounds";
    // The four planes beyond the footprint are the two slanted ones along up, which neither count
    // includes, and the two caps.
    EXPECT_EQ(post.vertical + 4, int(post.planes.size()));
}

TEST(CarveHullTests, FootprintsFollowTheDetailTrianglesTheHullCuts)
{
    std::vector<uint8_t> blob = WriteGridDetailTile(4, 0.0f);
    // The header is read in place at the start of the blob, so the blob has to outlive each use of
    // header.
    const NavMeshDataHeader& header = *reinterpret_cast<const NavMeshDataHeader*>(blob.data());
    const Vector3f center(1, 0, 1);
    DetailMesh mesh;
    DecodeDetailMesh(mesh, blob.data(), center);

    struct Case
    {
        const char* name;
        CarvingVolume volume;
        bool cuts;
    };
    // With an agent height of 2 the first hull reaches from y = -2 to 1 and contains the floor at
    // 0. The second reaches from 0.5 to 3.5 and misses it.
    const Case cases[] = {
        { "standing on the floor", MakeBox(Vector3f(1, 0.5f, 1), Vector3f(0.2f, 0.5f, 0.2f)), true },
        { "floating above an agent height", MakeBox(Vector3f(1, 3.0f, 1), Vector3f(0.2f, 0.5f, 0.2f)), false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Vector3f points[kCarveMaxVolumePoints];
        const int count = GetCarveVolumePoints(test.volume, center, points);
        dynamic_array<Plane> planes(kMemTempAlloc);
        ASSERT_TRUE(BuildCarveHull(planes, test.volume, center, points, count, 2.0f, 0.1f));
        dynamic_array<DynamicMesh::DetailHull> footprints(kMemTempAlloc);
        BuildDetailHulls(footprints, planes, GetCarveSearchBox(test.volume, center, 2.0f, 0.1f), mesh, header, center, 0.01f);
        // The floating box also yields an entry: its search box goes down to 2.5 - 2 * 1.415 =
        // -0.33, so the polygon is collected, and only the hull planes reject it afterwards. The
        // entry then stays empty.
        ASSERT_EQ(1u, footprints.size()) << "one island";
        EXPECT_EQ(test.cuts, !footprints[0].polygons.empty());
        EXPECT_EQ(test.cuts, !footprints[0].planes.empty());
    }

    // A footprint reaching the border keeps its collinear border points: not simplified.
    const CarvingVolume atBorder = MakeBox(Vector3f(0, 0.5f, 1), Vector3f(0.3f, 0.5f, 0.3f));
    Vector3f points[kCarveMaxVolumePoints];
    dynamic_array<Plane> planes(kMemTempAlloc);
    // The nested call fills points while the arguments are evaluated, so they are ready before
    // BuildCarveHull starts to read them.
    ASSERT_TRUE(BuildCarveHull(planes, atBorder, center, points, GetCarveVolumePoints(atBorder, center, points), 2.0f, 0.1f));
    dynamic_array<DynamicMesh::DetailHull> footprints(kMemTempAlloc);
    // The footprint is about 0.4 by 0.8, smaller than the tolerance of 1. If it were simplified,
    // it would shrink to two vertices and give no planes at all.
    BuildDetailHulls(footprints, planes, GetCarveSearchBox(atBorder, center, 2.0f, 0.1f), mesh, header, center, 1.0f);
    ASSERT_EQ(1u, footprints.size());
    bool onBorder = false;
    for (const Plane& plane : footprints[0].planes)
        onBorder |= std::fabs(plane.normal.x + 1.0f) < 1e-5f && std::fabs(plane.distance + 1.0f) < 1e-4f;
    EXPECT_TRUE(onBorder) << "a side on x = 0 (tile space -1) survives a tolerance as wide as the tile";
}

TEST(CarveHullTests, SimplifyAndClipByPlanes)
{
    dynamic_array<Vector2f> line(kMemTempAlloc);
    for (float x : { 0.0f, 1.0f, 2.0f, 3.0f })
        line.push_back(Vector2f(x, 0.0f));
    // The points between their neighbours go one after the other, 1 and then 2, until the lower
    // limit of two vertices stops the loop.
    SimplifyPolygon2D(line, 0.1f);
    EXPECT_EQ(2u, line.size()) << "stops at two vertices";

    const Vector3f triangle[3] = { Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0) };
    dynamic_array<Vector3f> points(kMemTempAlloc);
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const auto reset = [&] {
        points.clear();
        for (const Vector3f& point : triangle)
            points.push_back(point);
    };
    reset();
    const Plane behind(Vector3f(1, 0, 0), -5.0f);  // every d <= 0
    // The largest x is 1, so the distances run from -5 to -4: nothing is cut, and the points must
    // keep their order and exact values.
    ClipPolygonByPlanes(points, &behind, 1, scratch);
    ASSERT_EQ(3u, points.size());
    EXPECT_EQ(triangle[1], points[1]);
    const Plane ahead(Vector3f(1, 0, 0), 5.0f);  // every d > 0
    ClipPolygonByPlanes(points, &ahead, 1, scratch);
    EXPECT_TRUE(points.empty());

    // More planes than a fixed buffer of 34 points holds: a 48-gon around (0.3, 0.3).
    std::vector<Plane> ring;
    // The ring has an inner radius of 0.2, and the nearest side of the triangle, x + z = 1, is
    // 0.28 away from its centre. The ring lies wholly inside, so the result is the ring itself.
    // The room needed is 3 + 48 + 1 = 52, which also takes the path with distances on the heap.
    for (int k = 0; k < 48; ++k)
    {
        const float angle = -float(k) * 2.0f * 3.1415927f / 48.0f;
        const Vector3f normal(std::cos(angle), 0, std::sin(angle));
        ring.push_back(Plane(normal, -(Dot(normal, Vector3f(0.3f, 0, 0.3f)) + 0.2f)));
    }
    reset();
    ClipPolygonByPlanes(points, ring.data(), int(ring.size()), scratch);
    // Allows for a few corners lost to rounding, while still asking for more points than 34.
    EXPECT_GE(points.size(), 40u);
    for (const Vector3f& point : points)
        for (const Plane& plane : ring)
            EXPECT_LE(Dot(plane.normal, point) + plane.distance, 1e-4f);
}

TEST(DetailMeshTests, TreeQueriesBatchAndSkip)
{
    // Six triangles: no tree, one batch of six.
    {
        // The sixth triangle repeats the first in the other direction; it is there to bring the
        // count to six.
        std::vector<uint8_t> blob = WriteDetailTile({ Vector3f(1, 0, 1), Vector3f(1, 0, 0) },
            { { 0, 1, 4, 0 }, { 1, 2, 4, 0 }, { 2, 3, 4, 0 }, { 3, 5, 4, 0 }, { 5, 0, 4, 0 }, { 0, 4, 1, 0 } });
        DetailMesh mesh;
        DecodeDetailMesh(mesh, blob.data(), Vector3f::zero);
        EXPECT_EQ(0u, mesh.polys[0].nodeCount);
        CountingCallback callback;
        // The box lies far from the tile on purpose: without a tree there is nothing to reject it,
        // so the callback has to filter for itself.
        QueryDetailBVTree(mesh, mesh.polys[0], Vector3f(50, 0, 50), Vector3f(51, 0, 51), callback);
        EXPECT_EQ(std::vector<int>({ 6 }), callback.batches) << "without a tree every triangle is walked";
    }
    // 50 triangles: a tree; a far box calls nothing; a box over everything comes in batches of 32.
    std::vector<uint8_t> blob = WriteGridDetailTile(5, 0.0f);
    DetailMesh mesh;
    DecodeDetailMesh(mesh, blob.data(), Vector3f::zero);
    ASSERT_GT(mesh.polys[0].nodeCount, 0u);
    // 50 leaves and 49 inner nodes.
    EXPECT_EQ(99u, mesh.polys[0].nodeCount) << "a full binary tree over 50 leaves";
    CountingCallback far;
    QueryDetailBVTree(mesh, mesh.polys[0], Vector3f(5, 0, 5), Vector3f(6, 0, 6), far);
    EXPECT_TRUE(far.batches.empty());
    CountingCallback all;
    QueryDetailBVTree(mesh, mesh.polys[0], Vector3f(-1, 0, -1), Vector3f(3, 0, 3), all);
    // 50 triangles are one full batch of 32 and a last batch of 18, which must be delivered
    // although it is not full.
    EXPECT_EQ(std::vector<int>({ 32, 18 }), all.batches);
}

TEST(DetailMeshTests, PickHeightTakesTheLaterTriangleThenTheNearestEdge)
{
    // Two triangles sharing the diagonal in x/z, the second one raised by 1.
    std::vector<uint8_t> blob = WriteDetailTile({ Vector3f(0, 1, 0), Vector3f(2, 1, 2), Vector3f(2, 1, 0) },
        { { 0, 1, 2, 0 }, { 4, 5, 6, 0 } });
    DetailMesh mesh;
    DecodeDetailMesh(mesh, blob.data(), Vector3f::zero);
    // The -7 is the fallback height. No surface here has it, so a result of -7 can only mean that
    // nothing was found.
    EXPECT_FLOAT_EQ(1.0f, PickDetailPolyHeight(mesh, mesh.polys[0], Vector3f(1, 0, 1), -7.0f)) << "on the shared edge the later wins";
    EXPECT_FLOAT_EQ(0.0f, PickDetailPolyHeight(mesh, mesh.polys[0], Vector3f(0.5f, 0, 1.5f), -7.0f));
    // The point is 0.5 away from the side x = 2, which belongs to the raised triangle. Without a
    // tree the nearest edge counts at this distance too.
    EXPECT_FLOAT_EQ(1.0f, PickDetailPolyHeight(mesh, mesh.polys[0], Vector3f(2.5f, 0, 0.5f), -7.0f)) << "outside: the nearest edge";

    std::vector<uint8_t> grid = WriteGridDetailTile(5, 0.25f);
    DetailMesh tree;
    DecodeDetailMesh(tree, grid.data(), Vector3f::zero);
    EXPECT_FLOAT_EQ(0.25f, PickDetailPolyHeight(tree, tree.polys[0], Vector3f(1.1f, 0, 1.3f), -7.0f));
    // With a tree, a point too far from the leaves gets the fallback instead of the nearest edge,
    // unlike the two-triangle mesh above.
    EXPECT_FLOAT_EQ(-7.0f, PickDetailPolyHeight(tree, tree.polys[0], Vector3f(4, 0, 4), -7.0f)) << "no leaf within 0.1";
}

TEST(DetailMeshTests, ClippingToACutOutlineDropsTrianglesOutsideIt)
{
    std::vector<uint8_t> blob = WriteGridDetailTile(4, 0.5f);
    const Vector3f center(1, 0, 1);
    DetailMesh mesh;
    DecodeDetailMesh(mesh, blob.data(), center);
    // The cut polygon [0, 0.5] x [0, 0.5] in tile space relative to the centre.
    const Vector3f outline[4] = { Vector3f(-1, 0, -1), Vector3f(-1, 0, -0.5f), Vector3f(-0.5f, 0, -0.5f), Vector3f(-0.5f, 0, -1) };
    // The 3 comes back as the polygon of the result. The outline matches one grid cell exactly, so
    // the neighbouring cells touch it without sharing any area and must add no triangles.
    ClippedDetailMesh* clipped = ClipDetailMeshes(mesh, outline, 4, 3, 0, center, 0.001f);
    ASSERT_NE(nullptr, clipped);
    EXPECT_EQ(3, clipped->polygon);
    EXPECT_EQ(6u, clipped->indices.size()) << "the one cell inside, two triangles";
    for (const Vector3f& vertex : clipped->vertices)
    {
        EXPECT_LE(vertex.x, 0.5f + 1e-5f);
        EXPECT_LE(vertex.z, 0.5f + 1e-5f);
        EXPECT_FLOAT_EQ(0.5f, vertex.y) << "back in tile coordinates";
    }
    // The caller owns the result and has to release it.
    DestroyClippedDetailMesh(clipped);

    const Vector3f away[3] = { Vector3f(5, 0, 5), Vector3f(5, 0, 6), Vector3f(6, 0, 5) };
    // When no triangle is left the result is null, so there is nothing to release.
    EXPECT_EQ(nullptr, ClipDetailMeshes(mesh, away, 3, 0, 0, center, 0.001f));
}

TEST(DynamicMeshTests, FootprintsCutPolygonsAsTheirPlanesSay)
{
    const float t = 0.01f;
    struct Case
    {
        const char* name;
        DynamicMesh::DetailHull footprint;
        bool cut;
        int polygons;  // -1: any
        bool carved;
    };
    // The footprints meet a unit quad. The third starts at x = 1.005, half a tolerance beyond the
    // quad's side: it still counts as a cut and marks the pieces as carved, although no area is
    // lost. The fourth covers the quad but lists polygon 7 only, so polygon 0 stays untouched.
    Case cases[] = {
        { "wholly inside", MakeRectangleFootprint(-1, -1, 2, 2, { 0 }), true, 0, false },
        { "wholly outside one plane", MakeRectangleFootprint(3, -1, 5, 2, { 0 }), false, 1, false },
        { "within t of a side", MakeRectangleFootprint(1 + 0.5f * t, -1, 5, 2, { 0 }), true, -1, true },
        { "not listed", MakeRectangleFootprint(-1, -1, 2, 2, { 7 }), false, 1, false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        DynamicMesh mesh(t);
        for (const Vector3f& v : { Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0) })
            mesh.AddVertex(v);
        mesh.AddTilePoly(MakeTilePoly({ 0, 1, 2, 3 }), 0);
        EXPECT_EQ(test.cut, mesh.ClipPolys(&test.footprint, 1));
        if (test.polygons >= 0)
        {
            EXPECT_EQ(test.polygons, mesh.GetPolyCount());
        }
        float area = 0.0f;
        for (int p = 0; p < mesh.GetPolyCount(); ++p)
        {
            EXPECT_EQ(test.carved, mesh.GetPoly(p).carved == 1);
            area += PolygonArea(mesh, p);
        }
        // A polygon wholly inside the footprint is removed and leaves no area to compare.
        if (test.polygons != 0)
        {
            EXPECT_NEAR(1.0f, area, 1e-4f) << "the pieces cover the polygon";
        }
    }
}

TEST(DynamicMeshTests, MergesFormConvexPolygonsOfAtMostSixVertices)
{
    const Vector3f a(0, 0, 0), b(0, 0, 1), c(1, 0, 1), d(1, 0, 0);
    DynamicMesh::Piece merged;
    // The triangles share the edge from a to c, so the result has 3 + 3 - 2 = 4 vertices.
    ASSERT_TRUE(DynamicMesh::TryMerge(MakePiece({ a, b, c }), MakePiece({ a, c, d }), merged));
    EXPECT_EQ(4, merged.count);

    const DynamicMesh::Piece pentagon = MakePiece({ a, b, Vector3f(0.5f, 0, 1.5f), c, d });
    const DynamicMesh::Piece quad = MakePiece({ a, d, Vector3f(1, 0, -1), Vector3f(0, 0, -1) });
    // Joined along the edge from a to d they would have 5 + 4 - 2 = 7 vertices, one more than a
    // polygon may hold.
    EXPECT_FALSE(DynamicMesh::TryMerge(pentagon, quad, merged)) << "seven vertices";

    // Both halves of a split edge: merging gives a straight corner at (0, 0.5).
    const Vector3f m(0, 0, 0.5f);
    // The corner at m is neither concave nor a real turn; a straight corner has to be refused as
    // well.
    EXPECT_FALSE(DynamicMesh::TryMerge(MakePiece({ a, m, c }), MakePiece({ m, b, c }), merged));

    dynamic_array<DynamicMesh::Piece> pieces(kMemTempAlloc);
    pieces.push_back(MakePiece({ a, b, c }));
    pieces.push_back(MakePiece({ a, c, d }));
    DynamicMesh::MergePieces(pieces);
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(4, pieces[0].count);
}

TEST(DynamicMeshTests, CutNeighboursShareVerticesAndSliversCollapse)
{
    const float t = 0.01f;
    DynamicMesh mesh(t);
    // Two unit quads side by side along x, cut by a footprint across their shared edge.
    for (const Vector3f& v : { Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0), Vector3f(2, 0, 1), Vector3f(2, 0, 0) })
        mesh.AddVertex(v);
    mesh.AddTilePoly(MakeTilePoly({ 0, 1, 2, 3 }), 0);
    mesh.AddTilePoly(MakeTilePoly({ 3, 2, 4, 5 }), 1);
    const DynamicMesh::DetailHull footprint = MakeRectangleFootprint(0.7f, 0.4f, 1.3f, 0.6f, { 0, 1 });
    ASSERT_TRUE(mesh.ClipPolys(&footprint, 1));
    // Links are read after Finalize only, since the pieces are connected there.
    mesh.Finalize();
    int crossLinks = 0;
    for (int p = 0; p < mesh.GetPolyCount(); ++p)
    {
        const DynamicPoly& poly = mesh.GetPoly(p);
        // Neighbour words are the polygon index plus one, with 0 for no neighbour. Comparing the
        // sources leaves out links between pieces of the same quad.
        for (int e = 0; e < poly.vertCount; ++e)
            if (poly.neis[e] != 0 && mesh.GetPolySource(poly.neis[e] - 1) != mesh.GetPolySource(p))
                ++crossLinks;
    }
    // The hole covers z from 0.4 to 0.6 on the shared edge and leaves one stretch on either side
    // of it. Two stretches seen from both sides make four links, which needs the cut points at x =
    // 1 to be the same vertices for both quads.
    EXPECT_GE(crossLinks, 4) << "pieces on both sides of x = 1 link above and below the hole, both ways";

    // A sliver along the quad's edge 3 -> 0 whose short edge collapses into the quad.
    DynamicMesh slivered(t);
    for (const Vector3f& v : { Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0), Vector3f(1, 0, -0.000005f) })
        slivered.AddVertex(v);
    slivered.AddTilePoly(MakeTilePoly({ 0, 1, 2, 3 }), 0);
    // The short edge from vertex 3 to vertex 4 is 0.000005 long. Once its ends become one, the
    // triangle has two distinct vertices left and disappears.
    slivered.AddTilePoly(MakeTilePoly({ 0, 3, 4 }), 1);
    slivered.Finalize();
    ASSERT_EQ(1, slivered.GetPolyCount());
    EXPECT_EQ(0, slivered.GetPolySource(0));
    EXPECT_EQ(4, slivered.GetVertexCount()) << "the collapsed vertex is no longer used";
    EXPECT_EQ(4, slivered.GetPoly(0).vertCount);
}

TEST(DynamicMeshTests, ClipToHullHoldsMoreThanTwentySixPlanes)
{
    // A hexagon cut by a 40-sided footprint inside it: the inside part has 40 points.
    const Vector3f hexagon[6] = { Vector3f(-2, 0, -1), Vector3f(-2, 0, 1), Vector3f(0, 0, 2), Vector3f(2, 0, 1), Vector3f(2, 0, -1), Vector3f(0, 0, -2) };
    DynamicMesh::DetailHull hull;
    // The planes stand 0.5 from the origin, and the angle falls with k so that the sides follow
    // each other clockwise.
    for (int k = 0; k < 40; ++k)
    {
        const float angle = -float(k) * 2.0f * 3.1415927f / 40.0f;
        const Vector3f normal(std::cos(angle), 0, std::sin(angle));
        hull.planes.push_back(Plane(normal, -0.5f));
    }
    dynamic_array<Vector3f> inside(kMemTempAlloc);
    dynamic_array<int32_t> labels(kMemTempAlloc);
    DynamicMesh::ClipToHull(hexagon, 6, hull, 0.001f, inside, labels);
    ASSERT_EQ(40u, inside.size());
    // The footprint never reaches the hexagon's border, so each edge of the inside part must carry
    // the label of a footprint plane and none that of a hexagon edge.
    for (int32_t label : labels)
        EXPECT_GE(label, DynamicMesh::kPlaneLabel);
    dynamic_array<DynamicMesh::Piece> pieces(kMemTempAlloc);
    DynamicMesh::TriangulateOutside(hexagon, 6, inside, labels, hull, 0.001f, pieces);
    float area = 0.0f;
    // The pieces are triangles at this stage, so three points give the whole area.
    for (const DynamicMesh::Piece& piece : pieces)
        area += 0.5f * CarveTurnXZ(piece.points[0], piece.points[1], piece.points[2]);
    // The area of a regular 40-gon with inner radius 0.5 is 40 * 0.25 * tan(4.5 degrees), about
    // 0.787. The hexagon has 12: a 4 by 2 rectangle and two triangles of area 2.
    const float hole = 0.5f * 40.0f * 0.5f * 0.5f * std::tan(3.1415927f / 40.0f) * 2.0f;
    EXPECT_NEAR(12.0f - hole, area, 1e-3f) << "the pieces cover the hexagon outside the footprint";
}
