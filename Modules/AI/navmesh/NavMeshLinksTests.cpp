/*
 * Checks the links a NavMesh keeps between neighbouring polygons as tiles are added and removed,
 * and the height profile it reports along an edge. Each test builds its own NavMeshFixture, adds a
 * surface and small generated tiles, then reads the mesh back. Link lists are copied into plain
 * LinkRecord values, so a whole list is compared at once, order included. A polygon ref is formed
 * by or-ing the polygon index into the ref that AddTile returns.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Modules/AI/navmesh/NavMeshTestFixtures.h"

namespace
{
struct LinkRecord
{
    NavMeshPolyRef ref;
    int edge;
    int side;
    int bmin;
    int bmax;

    bool operator==(const LinkRecord& other) const
    {
        return ref == other.ref && edge == other.edge && side == other.side && bmin == other.bmin && bmax == other.bmax;
    }
};

// Has to stay in the namespace of LinkRecord: gtest finds it by argument-dependent lookup and
// would otherwise print a failing record as raw bytes.
std::ostream& operator<<(std::ostream& stream, const LinkRecord& link)
{
    return stream << "{" << std::hex << link.ref << std::dec << " edge " << link.edge << " side " << link.side << " " << link.bmin << ".." << link.bmax << "}";
}

// Walks the list from head to tail, so a comparison with the result also pins the order in which
// the mesh stores the links.
std::vector<LinkRecord> Links(const NavMesh& mesh, NavMeshPolyRef ref)
{
    std::vector<LinkRecord> links;
    for (const NavMeshLink* link = mesh.GetFirstLink(ref); link != nullptr; link = mesh.GetLink(link->next))
        links.push_back(LinkRecord{link->ref, link->edge, link->side, link->bmin, link->bmax});
    return links;
}

// Drops the links inside a tile, which carry side 0xFF. The erase keeps the relative order of the
// others, so order can still be checked.
std::vector<LinkRecord> BorderLinks(const NavMesh& mesh, NavMeshPolyRef ref)
{
    std::vector<LinkRecord> links = Links(mesh, ref);
    links.erase(std::remove_if(links.begin(), links.end(), [](const LinkRecord& link) { return link.side == 0xFF; }), links.end());
    return links;
}

TEST(NavMeshLinksTests, InternalLinks_ReadInAscendingEdgeOrder)
{
    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 3, 1.0f, 0.0f), fixture.AddSurface(1.0f, 3));
    // The centre quad (index 4) has neighbours on every edge: -x 3, +z 7, +x 5, -z 1.
    EXPECT_EQ(Links(fixture.mesh, tile | 4), (std::vector<LinkRecord>{
        {tile | 3, 0, 0xFF, 0, 0}, {tile | 7, 1, 0xFF, 0, 0}, {tile | 5, 2, 0xFF, 0, 0}, {tile | 1, 3, 0xFF, 0, 0}}));
}

// The overlap is stored as a byte range along the edge. Half of the big quad's edge is 0.5 * 255 =
// 127.5, kept as 127, so the two halves read 0..127 and 127..255. Quad 3 is listed before quad 1
// because the later find sits at the head.
TEST(NavMeshLinksTests, FlatAdjacentTiles_LinkEachOverlappingPairBothWaysOverTheOverlap)
{
    // Two unit quads at x = 2 face one 2x2 quad of the next tile.
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef grid = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef big = fixture.AddTile(MakeSingleQuadTile(1, 0, 2, 0, 4, 2, 0), surface);
    EXPECT_EQ(BorderLinks(fixture.mesh, grid | 1), (std::vector<LinkRecord>{{big, 2, 0, 0, 255}}));
    EXPECT_EQ(BorderLinks(fixture.mesh, grid | 3), (std::vector<LinkRecord>{{big, 2, 0, 0, 255}}));
    // The big quad's -x edge runs from z = 0 to z = 2: row 0 covers its first half.
    EXPECT_EQ(BorderLinks(fixture.mesh, big), (std::vector<LinkRecord>{{grid | 3, 0, 4, 127, 255}, {grid | 1, 0, 4, 0, 127}}));
    // Polygon 0 is in column 0, and no tile lies beyond its outer edges.
    EXPECT_TRUE(BorderLinks(fixture.mesh, grid | 0).empty());
}

TEST(NavMeshLinksTests, BorderEdges_LinkOnlyWhereTheirProfilesMeetWithinTheTolerance)
{
    // The flat quad's edge spans z = 0 to 1 at height 0. In the crossing case the ends are 1.5
    // away, but the heights meet at z = 0.5, which is enough for a link. The last two cases
    // bracket the shortest accepted overlap: 1 - 0.985 = 0.015 is too short, 1 - 0.97 = 0.03 is
    // not.
    struct Case
    {
        const char* name;
        float zLow, zHigh;      // the neighbour's edge along x = 1
        float yLow, yHigh;      // its heights at zLow and zHigh
        bool linked;
    } cases[] = {
        {"same height", 0, 1, 0, 0, true},
        {"within one cell size", 0, 1, 0.9f, 0.9f, true},
        {"1.5 cell sizes above", 0, 1, 1.5f, 1.5f, false},
        {"crossing inside the overlap", 0, 1, -1.5f, 1.5f, true},
        {"overlap of 0.015", 0.985f, 2, 0, 0, false},
        {"overlap of 0.03", 0.97f, 2, 0, 0, true},
    };
    for (const Case& testCase : cases)
    {
        NavMeshFixture fixture;
        const int32_t surface = fixture.AddSurface(1.0f, 1);
        const NavMeshPolyRef flat = fixture.AddTile(MakeSingleQuadTile(0, 0, 0, 0, 1, 1, 0), surface);
        NavMeshTileSource neighbour = MakeSingleQuadTile(1, 0, 1, testCase.zLow, 2, testCase.zHigh, 0);
        // Vertices 0 and 3 lie at zLow, 1 and 2 at zHigh, so the quad slopes along z only and its
        // border edge has the case's two heights.
        neighbour.vertices[0].y = testCase.yLow;
        neighbour.vertices[1].y = testCase.yHigh;
        neighbour.vertices[2].y = testCase.yHigh;
        neighbour.vertices[3].y = testCase.yLow;
        const NavMeshPolyRef sloped = fixture.AddTile(neighbour, surface);
        // A link must exist on both sides or on neither.
        EXPECT_EQ(BorderLinks(fixture.mesh, flat).size(), testCase.linked ? 1u : 0u) << testCase.name;
        EXPECT_EQ(BorderLinks(fixture.mesh, sloped).size(), testCase.linked ? 1u : 0u) << testCase.name;
    }
}

TEST(NavMeshLinksTests, BorderEdgeFacingFivePolygons_LinksTheFirstFourInIndexOrder)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 5);
    const NavMeshPolyRef big = fixture.AddTile(MakeSingleQuadTile(0, 0, 0, 0, 5, 5, 0), surface);
    const NavMeshPolyRef grid = fixture.AddTile(MakeQuadGridTile(1, 0, 5, 1.0f, 0.0f), surface);
    // Found in index order 0, 5, 10, 15 and pushed at the head.
    const std::vector<LinkRecord> links = BorderLinks(fixture.mesh, big);
    // Stops the test here on a wrong count, before links[0] and links[3] are read.
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[0].ref, grid | 15);
    EXPECT_EQ(links[3].ref, grid | 0);
    // The limit applies to each edge separately: quad 20 faces only the big quad, so its own edge
    // has room.
    EXPECT_EQ(BorderLinks(fixture.mesh, grid | 20).size(), 1u) << "the fifth still links back";
}

TEST(NavMeshLinksTests, EdgeProfile_KeepsOnEdgeDetailVerticesInOrderAndSimplifiesToTheCapacity)
{
    // A quad whose +x edge (edge 2, from (1, 0, 4) to (1, 0, 0)) carries 20 detail vertices, given
    // in scrambled order with a bump in the middle, plus two vertices off the edge.
    NavMeshTileSource source = MakeSingleQuadTile(0, 0, 0, 0, 1, 4, 0);
    for (int k = 0; k < 20; ++k)
    {
        // 7 and 20 share no factor, so the steps run 1, 8, 15, 2 and so on without a repeat.
        const int step = (k * 7) % 20 + 1;  // 1..20, each once
        // Dividing by 21 keeps t strictly between 0 and 1, so no detail vertex coincides with a
        // corner.
        const float t = float(step) / 21.0f;
        source.detailVertices.push_back(Vector3f(1, step == 10 ? 0.5f : 0.01f * float(step % 3), 4.0f - 4.0f * t));
    }
    // The first stray vertex lies inside the quad; the second is in line with the edge but beyond
    // its end at z = 4.
    source.detailVertices.push_back(Vector3f(0.5f, 0, 2));
    source.detailVertices.push_back(Vector3f(1, 0, 4.5f));
    NavMeshTileDetail detail;
    detail.vertCount = uint16_t(source.detailVertices.size());
    detail.triCount = 2;
    source.detailMeshes.push_back(detail);
    source.detailTriangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};

    NavMeshFixture fixture;
    const NavMeshPolyRef tile = fixture.AddTile(source, fixture.AddSurface(1.0f, 4));
    ASSERT_NE(tile, 0u);
    const NavMeshTile* found = fixture.mesh.GetTileByRef(tile);
    Vector3f points[64];
    int count = 0;
    ASSERT_EQ(fixture.mesh.GetEdgeProfile(found, 0, 2, points, &count, 64), kNavMeshSuccess);
    // Two corners plus the 20 vertices on the edge; both strays are left out.
    ASSERT_EQ(count, 22);
    for (int k = 1; k < count; ++k)
        EXPECT_LT(points[k].z, points[k - 1].z) << "ordered from the edge's first vertex";

    // Six of the 22 points must go to fit 16, and the call still reports plain success.
    ASSERT_EQ(fixture.mesh.GetEdgeProfile(found, 0, 2, points, &count, 16), kNavMeshSuccess);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(points[0], Vector3f(1, 0, 4));
    EXPECT_EQ(points[15], Vector3f(1, 0, 0));
    // The other points are at most 0.02 high, so dropping the bump would change the profile the
    // most.
    EXPECT_TRUE(std::any_of(points, points + 16, [](const Vector3f& p) { return p.y == 0.5f; })) << "the bump is the last point to go";
    for (int k = 1; k < count; ++k)
        EXPECT_LT(points[k].z, points[k - 1].z);
}

TEST(NavMeshLinksTests, RemovingATile_RemovesTheNeighboursLinksIntoItAndKeepsTheRestInOrder)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef left = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef middle = fixture.AddTile(MakeQuadGridTile(1, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef right = fixture.AddTile(MakeQuadGridTile(2, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef above = fixture.AddTile(MakeQuadGridTile(1, 1, 2, 1.0f, 0.0f), surface);

    // Middle quad 3 (column 1, row 1) links to the tile above, the right tile and internally.
    std::vector<LinkRecord> before = Links(fixture.mesh, middle | 3);
    // Two internal links, to quads 1 and 2, plus one to the right tile and one to the tile above.
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(fixture.mesh.RemoveTile(right, surface, nullptr, nullptr), kNavMeshSuccess);
    std::vector<LinkRecord> expected;
    for (const LinkRecord& link : before)
    {
        // Builds the expected list by filtering the old one, so the comparison below also fails if
        // the removal reorders the surviving links.
        if (DecodeTileSlot(link.ref) != DecodeTileSlot(right))
            expected.push_back(link);
    }
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_EQ(Links(fixture.mesh, middle | 3), expected);
    // Neighbours that did not touch the removed tile keep their single link into the middle tile.
    EXPECT_EQ(BorderLinks(fixture.mesh, left | 1).size(), 1u);
    EXPECT_EQ(BorderLinks(fixture.mesh, above | 0).size(), 1u);
}
}
