/*
 * Feeds written tile blobs to the validator, the byte-order converters and NavMesh::AddTile, and
 * expects sound ones to load and altered ones to be refused with an exact status. The tests build
 * on one 2x2 tile: 9 vertices, 4 polygons, 4 detail meshes, 4 detail vertices, 16 detail triangles
 * and 8 BV records, 660 bytes in all. The offset helpers chain through the blob's own counts in
 * section order, so a fault can be patched into one chosen field. A mesh points into its blob, so
 * the tests declare the blob before the mesh and it outlives it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Modules/AI/navmesh/NavMeshTestFixtures.h"
#include "Modules/AI/navmesh/NavMeshTileFormat.h"

namespace
{
// A 2x2 grid tile with a BV tree and a detail mesh per polygon (one extra vertex each).
NavMeshTileSource MakeDetailedTile(bool bigEndian)
{
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 2, 1.0f, 0.5f);
    source.buildBVTree = true;
    source.bigEndian = bigEndian;
    // The bases are read before anything is appended, so polygon i gets vertBase i and triBase 4 *
    // i.
    for (size_t polygon = 0; polygon < source.polygons.size(); ++polygon)
    {
        const Vector3f& corner = source.vertices[source.polygons[polygon].verts[0]];
        NavMeshTileDetail detail;
        detail.vertBase = uint32_t(source.detailVertices.size());
        detail.triBase = uint32_t(source.detailTriangles.size());
        detail.vertCount = 1;
        detail.triCount = 4;
        source.detailVertices.push_back(corner + Vector3f(0.5f, 0.25f, 0.5f));
        // The four triangles fan around the extra vertex. Index 4 equals the quad's vertCount, so
        // it names detail vertex vertBase + 0, and flag 1 marks only edge 0-1, the one shared with
        // the quad's outline.
        for (uint16_t k = 0; k < 4; ++k)
            source.detailTriangles.push_back({k, uint16_t((k + 1) % 4), 4, 1});
        source.detailMeshes.push_back(detail);
    }
    return source;
}

// Reads the 32-bit header field at the given index in machine order: 5 polyCount, 6 vertCount, 7
// detailMeshCount, 8 detailVertCount, 9 detailTriCount. memcpy avoids reading a byte buffer
// through an int pointer.
int32_t HeaderWord(const std::vector<uint8_t>& blob, int word)
{
    int32_t value;
    memcpy(&value, blob.data() + word * 4, 4);
    return value;
}

// T sets how many bytes are overwritten, so it must match the field's width; the cases name it
// explicitly because a plain literal would deduce int.
template<class T>
void Patch(std::vector<uint8_t>& blob, size_t offset, T value)
{
    memcpy(blob.data() + offset, &value, sizeof(T));
}

// Skips the header and the 12-byte vertices: with 9 vertices polygon 0 starts at 72 + 108 = 180.
size_t PolyOffset(const std::vector<uint8_t>& blob, int polygon)
{
    return 72 + 12 * size_t(HeaderWord(blob, 6)) + 32 * size_t(polygon);
}

// Passing polyCount as the polygon index gives the end of the polygon section, where the detail
// meshes begin: 180 + 4 * 32 = 308. The later helpers chain the same way.
size_t DetailOffset(const std::vector<uint8_t>& blob, int detail)
{
    return PolyOffset(blob, HeaderWord(blob, 5)) + 12 * size_t(detail);
}

// Skips the detail meshes and then the detail vertices: 308 + 48 + 48 = 404 for triangle 0.
size_t DetailTriOffset(const std::vector<uint8_t>& blob, int triangle)
{
    return DetailOffset(blob, HeaderWord(blob, 7)) + 12 * size_t(HeaderWord(blob, 8)) + 8 * size_t(triangle);
}

// Node 0 lies at 404 + 16 * 8 = 532. The counts must still be intact when an offset is computed,
// since a patched count would shift it.
size_t BVOffset(const std::vector<uint8_t>& blob, int node)
{
    return DetailTriOffset(blob, HeaderWord(blob, 9)) + 16 * size_t(node);
}

NavMeshStatus AddBlob(NavMesh& mesh, std::vector<uint8_t>& blob)
{
    NavMeshPolyRef ref = 0;
    return mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref);
}

TEST(NavMeshTileFormatTests, WrittenTile_IsAcceptedWithEveryArrayInPlace)
{
    std::vector<uint8_t> blob = WriteNavMeshTile(MakeDetailedTile(false));
    EXPECT_EQ(ValidateNavMeshData(blob.data(), int(blob.size())), kNavMeshSuccess);
    NavMesh mesh;
    NavMeshPolyRef ref = 0;
    ASSERT_EQ(mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref), kNavMeshSuccess);
    const NavMeshTile* tile = mesh.GetTileByRef(ref);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->header->polyCount, 4);
    // Vertex 8 is the last of the 3x3 grid, two cells of size 1 along x. The checks below likewise
    // read the last element of an array, which would be wrong if an earlier section had shifted.
    EXPECT_EQ(tile->verts[8].x, 2.0f);
    EXPECT_EQ(tile->detailVerts[3].y, 0.75f);
    EXPECT_EQ(tile->detailTris[15].v[2], 4);
    // Four leaves need three inner nodes, which makes the seven.
    EXPECT_EQ(tile->header->bvNodeCount, 8);  // seven tree nodes and the record past them
}

// Cases with two faults fix the order of the checks: a wrong version hides a wrong size, and a
// wrong magic hides a wrong version. The 40-byte blob still holds a good magic and version, yet
// gets the plain failure because the header is incomplete.
TEST(NavMeshTileFormatTests, HeaderChecks_ReportMagicThenVersionThenSize)
{
    const std::vector<uint8_t> good = WriteNavMeshTile(MakeDetailedTile(false));
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> breakBlob;
        NavMeshStatus expected;
    } cases[] = {
        {"one byte long", [](std::vector<uint8_t>& b) { b.push_back(0); }, kNavMeshFailure},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, kNavMeshFailure},
        {"version 15", [](std::vector<uint8_t>& b) { Patch<int32_t>(b, 4, 15); }, kNavMeshFailure | kNavMeshWrongVersion},
        {"version 15 and short", [](std::vector<uint8_t>& b) { Patch<int32_t>(b, 4, 15); b.pop_back(); }, kNavMeshFailure | kNavMeshWrongVersion},
        {"magic", [](std::vector<uint8_t>& b) { Patch<uint32_t>(b, 0, 0x444E4157u); Patch<int32_t>(b, 4, 15); }, kNavMeshFailure | kNavMeshWrongMagic},
        {"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(40); }, kNavMeshFailure},
    };
    for (const Case& testCase : cases)
    {
        std::vector<uint8_t> blob = good;
        testCase.breakBlob(blob);
        NavMesh mesh;
        EXPECT_EQ(AddBlob(mesh, blob), testCase.expected) << testCase.name;
        // A refused blob must not leave a tile slot allocated.
        EXPECT_EQ(mesh.GetTileCapacity(), 0u) << testCase.name;
    }
}

TEST(NavMeshTileFormatTests, ForeignByteOrder_IsRejectedUntilConvertedThenMatchesTheNativeBlob)
{
    const std::vector<uint8_t> native = WriteNavMeshTile(MakeDetailedTile(false));
    std::vector<uint8_t> foreign = WriteNavMeshTile(MakeDetailedTile(true));
    ASSERT_EQ(foreign.size(), native.size());
    NavMesh mesh;
    EXPECT_EQ(AddBlob(mesh, foreign), kNavMeshFailure | kNavMeshWrongMagic);

    const std::vector<uint8_t> untouched = foreign;
    // The array conversion takes its counts from the header, so the header has to be converted
    // first.
    EXPECT_FALSE(NavMeshDataSwapEndian(foreign.data(), int(foreign.size()))) << "the header is still foreign";
    EXPECT_EQ(foreign, untouched);

    ASSERT_TRUE(NavMeshHeaderSwapEndian(foreign.data()));
    // Arrays that would end past the given size are left alone.
    const std::vector<uint8_t> headerSwapped = foreign;
    // Four bytes less than the counts demand must stop the conversion before the first swap, or
    // the blob would be left half converted.
    EXPECT_FALSE(NavMeshDataSwapEndian(foreign.data(), int(foreign.size()) - 4));
    EXPECT_EQ(foreign, headerSwapped);

    ASSERT_TRUE(NavMeshDataSwapEndian(foreign.data(), int(foreign.size())));
    EXPECT_EQ(foreign, native) << "every float and index reads as written";
    EXPECT_EQ(AddBlob(mesh, foreign), kNavMeshSuccess);

    // 0x11111111 reads the same in both byte orders and matches neither magic.
    std::vector<uint8_t> garbage(72, 0x11);
    EXPECT_FALSE(NavMeshHeaderSwapEndian(garbage.data()));
    EXPECT_EQ(garbage, std::vector<uint8_t>(72, 0x11));
}

TEST(NavMeshTileFormatTests, InconsistentContents_AreRejectedBeforeTheMeshPointsIntoThem)
{
    // Each patch steps just outside a rule. Vertex index 9 follows the last vertex, 8; neighbour
    // code 5 would mean polygon 4 of 0-3; side 3 is not one of 0, 2, 4, 6; triBase 13 + 4
    // triangles ends at 17 of 16; detail index 5 follows 4 outline corners and one extra vertex;
    // escape -8 passes the seven tree nodes. Adding 0x40000000 vertices adds 12 * 2^30 bytes, a
    // multiple of 2^32, so a 32-bit size sum would not notice.
    const std::vector<uint8_t> good = WriteNavMeshTile(MakeDetailedTile(false));
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> breakBlob;
    } cases[] = {
        {"negative count", [](std::vector<uint8_t>& b) { Patch<int32_t>(b, 36, -1); }},
        {"size rule wrapping in 32 bits", [](std::vector<uint8_t>& b) { Patch<int32_t>(b, 24, HeaderWord(b, 6) + 0x40000000); }},
        {"two vertices", [](std::vector<uint8_t>& b) { Patch<uint8_t>(b, PolyOffset(b, 1) + 28, 2); }},
        {"seven vertices", [](std::vector<uint8_t>& b) { Patch<uint8_t>(b, PolyOffset(b, 1) + 28, 7); }},
        {"vertex index", [](std::vector<uint8_t>& b) { Patch<uint16_t>(b, PolyOffset(b, 2) + 4, 9); }},
        {"internal neighbour", [](std::vector<uint8_t>& b) { Patch<uint16_t>(b, PolyOffset(b, 0) + 12 + 2, 5); }},
        {"border side", [](std::vector<uint8_t>& b) { Patch<uint16_t>(b, PolyOffset(b, 0) + 12, 0x8003); }},
        {"detail vertex range", [](std::vector<uint8_t>& b) { Patch<uint32_t>(b, DetailOffset(b, 3), 4); }},
        {"detail triangle range", [](std::vector<uint8_t>& b) { Patch<uint32_t>(b, DetailOffset(b, 3) + 4, 13); }},
        {"detail triangle index", [](std::vector<uint8_t>& b) { Patch<uint16_t>(b, DetailTriOffset(b, 5) + 4, 5); }},
        {"BV escape offset", [](std::vector<uint8_t>& b) { Patch<int32_t>(b, BVOffset(b, 0) + 12, -8); }},
        {"BV leaf polygon", [](std::vector<uint8_t>& b) { Patch<int32_t>(b, BVOffset(b, 6) + 12, 4); }},
    };
    for (const Case& testCase : cases)
    {
        std::vector<uint8_t> blob = good;
        testCase.breakBlob(blob);
        NavMesh mesh;
        // The comparison is exact, so no magic or version detail bit may be set.
        EXPECT_EQ(AddBlob(mesh, blob), kNavMeshFailure) << testCase.name;
        EXPECT_EQ(mesh.GetTileCapacity(), 0u) << testCase.name;
        EXPECT_EQ(mesh.FindNearestPoly(-1, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(5, 5, 5), nullptr), 0u) << testCase.name;
    }

    // The detail mesh is dropped before writing, because lowering the count in a finished blob
    // would already break the size rule.
    NavMeshTileSource fewDetails = MakeDetailedTile(false);
    fewDetails.detailMeshes.pop_back();
    std::vector<uint8_t> blob = WriteNavMeshTile(fewDetails);
    NavMesh mesh;
    EXPECT_EQ(AddBlob(mesh, blob), kNavMeshFailure) << "fewer detail meshes than polygons";
}
}
