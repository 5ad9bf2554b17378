/*
 * Checks which meshes and layouts may be batched, how indices are rebased and joined, and what the
 * device finally draws for dynamic and static batches. The first tests call the plain functions
 * with tables of cases. The others run begin, mesh and end calls on a DrawRecordingDevice of their
 * own and read back the recorded indices, vertices, ranges and statistics. Test vertices carry
 * their number in the x position and in u, which makes it possible to tell where a vertex came
 * from after it was moved.
 */
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/Vertices/TransformVertices.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
const uint32_t kPositionNormalUV = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0);
const uint32_t kPositionUV = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);

// Adds a mesh of the test layout to the device's open batch.
void BatchMesh(GfxDevice& device, const Matrix4x4f& matrix, const std::vector<TestMeshVertex>& vertices, const std::vector<uint16_t>& indices, uint32_t channels)
{
    // The source stride is that of the full test vertex, while the batch stride covers only the
    // chosen channels, so a narrower mask drops the rest. The stride given to BeginDynamicBatching
    // has to match the latter.
    const VertexChannelsInfo layout = MakePositionNormalUVLayout();
    device.DynamicBatchMesh(matrix, vertices.data(), 0, static_cast<int32_t>(vertices.size()), indices.data(), static_cast<int32_t>(indices.size()),
        PackBatchChannels(layout, channels), PackBatchStrides(sizeof(TestMeshVertex), GetBatchVertexStride(layout, channels)));
}
}

TEST(DynamicBatching, EligibilityLimitsVerticesAndAttributes)
{
    struct Case
    {
        const char* name;
        int32_t vertices;
        uint32_t channels;
        bool excluded;
        bool meshExcluded;
        bool discardVertices;
        bool eligible;
    };
    const uint32_t four = kPositionNormalUV | (1u << kVertexChannelColor);
    // 300 vertices with 3 channels and 225 with 4 both come to exactly 900 attributes, the most
    // that is allowed. 301 breaks the vertex limit and 300 * 4 = 1200 the attribute limit.
    const Case cases[] = {
        {"300 vertices, 3 channels", 300, kPositionNormalUV, false, false, false, true},
        {"301 vertices", 301, kPositionNormalUV, false, false, false, false},
        {"300 vertices, 4 channels", 300, four, false, false, false, false},
        {"225 vertices, 4 channels", 225, four, false, false, false, true},
        {"excluded by the caller", 10, kPositionNormalUV, true, false, false, false},
        {"excluded by the mesh", 10, kPositionNormalUV, false, true, false, false},
        {"no vertices on the CPU", 10, kPositionNormalUV, false, false, true, false},
    };
    for (const Case& test : cases)
    {
        // Three real vertices are enough, because the count under test is passed separately.
        Mesh* mesh = CreateTestMesh(MakeTestVertices(3), {0, 1, 2});
        mesh->m_ExcludeFromDynamicBatching = test.meshExcluded;
        if (test.discardVertices)
            mesh->DiscardVertexData();
        EXPECT_EQ(CanDynamicBatchMesh(*mesh, test.channels, test.vertices, test.excluded), test.eligible) << test.name;
        Object::DestroySingleObject(mesh);
    }
}

TEST(DynamicBatching, BatchFriendlyLayouts)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*change)(VertexChannelsInfo&);
        bool friendly;
    };
    // The base layout has the position at 0, the normal at 12 and the UV at 24; channels 1 to 4
    // are normal, tangent, colour and UV. Where a change moves or adds a channel, the UV is mostly
    // shifted to follow it, so that only the named property can fail: the normal moved to 16 ends
    // at 28, where the UV then starts. The lone 16-bit float fails because 2 bytes are not a
    // multiple of 4.
    const Case cases[] = {
        {"position, normal, uv", [](VertexChannelsInfo&) {}, true},
        {"half-float normal", [](VertexChannelsInfo& l) { l.channels[1].format = kChannelFormatFloat16; }, false},
        {"normal after a gap", [](VertexChannelsInfo& l) { l.channels[1].offset = 16; l.channels[4].offset = 28; }, false},
        {"uv in stream 1", [](VertexChannelsInfo& l) { l.channels[4].stream = 1; l.channels[4].offset = 0; }, false},
        {"colour then uv", [](VertexChannelsInfo& l) { l.channels[3] = ChannelInfo{0, 24, kChannelFormatColor32, 4}; l.channels[4].offset = 28; }, true},
        {"gap between colour and uv", [](VertexChannelsInfo& l) { l.channels[3] = ChannelInfo{0, 24, kChannelFormatColor32, 4}; l.channels[4].offset = 32; }, false},
        {"two bytes after the tangent space", [](VertexChannelsInfo& l) { l.channels[4] = ChannelInfo{0, 24, kChannelFormatFloat16, 1}; }, false},
        {"tangent of three components", [](VertexChannelsInfo& l) { l.channels[2] = ChannelInfo{0, 24, kChannelFormatFloat32, 3}; l.channels[4].offset = 36; }, false},
    };
    for (const Case& test : cases)
    {
        // A new layout for each case, because the change edits it in place.
        VertexChannelsInfo layout = MakePositionNormalUVLayout();
        test.change(layout);
        EXPECT_EQ(IsVertexLayoutBatchFriendly(layout), test.friendly) << test.name;
    }
}

TEST(DynamicBatching, CopyBatchIndicesRebasesAndJoinsStrips)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> source;
        int32_t firstVertex;
        int32_t verticesSoFar;
        bool strip;
        std::vector<uint16_t> written;   // after a previous index of 9
    };
    // The lists of four go through the pairwise loop alone, and those of three also through the
    // single index after it. Rebasing from 10 to 0 needs a delta that wraps. In the joined strip 9
    // is the earlier index repeated and the first 4 is its own first index, 0 + 4, repeated. The
    // empty strip must not write a join either.
    const Case cases[] = {
        {"triangles rebased", {5, 6, 7}, 5, 10, false, {10, 11, 12}},
        {"rebased downwards", {10, 11, 12, 13}, 10, 0, false, {0, 1, 2, 3}},
        {"first strip", {0, 1, 2, 3}, 0, 0, true, {0, 1, 2, 3}},
        {"second strip joined", {0, 1, 2, 3}, 0, 4, true, {9, 4, 4, 5, 6, 7}},
        {"odd strip evened out", {0, 1, 2}, 0, 0, true, {0, 1, 2, 2}},
        {"nothing", {}, 0, 4, true, {}},
    };
    for (const Case& test : cases)
    {
        // The 9 stands for the index written before, which a strip join reads at destination[-1];
        // the remaining elements are zero.
        uint16_t buffer[16] = {9};
        const int32_t written = CopyBatchIndices(buffer + 1, test.source.data(), static_cast<int32_t>(test.source.size()), test.firstVertex, test.verticesSoFar, test.strip);
        EXPECT_EQ(std::vector<uint16_t>(buffer + 1, buffer + 1 + written), test.written) << test.name;
        // The element after the returned count must still hold its zero.
        EXPECT_EQ(buffer[1 + written], 0) << test.name << ": wrote past its count";
    }
}

TEST(DynamicBatching, MeshesAreTransformedIntoOneDraw)
{
    DrawRecordingDevice device;
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(0, 5, 0));
    Matrix4x4f turned;  // a quarter turn about y: +z goes to +x
    turned.SetBasis(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0));
    // Any matrix but identity, to show that the batch is drawn with identity whatever was set
    // before.
    device.SetWorldMatrix(moved);

    // The capacity is exactly that of the two meshes, so both fit only if the limit itself is
    // allowed.
    device.BeginDynamicBatching(0, kPositionNormalUV, sizeof(TestMeshVertex), nullptr, 6, 6, kPrimitiveTriangles);
    BatchMesh(device, moved, MakeTestVertices(3), {0, 1, 2}, kPositionNormalUV);
    BatchMesh(device, turned, MakeTestVertices(3), {2, 1, 0}, kPositionNormalUV);
    device.EndDynamicBatching(0);

    ASSERT_EQ(device.draws.size(), 1u);
    const DrawRecordingDevice::Draw& draw = device.draws[0];
    EXPECT_TRUE(draw.world.ApproxEqual(Matrix4x4f::identity, 0.0f));
    // The second mesh starts at vertex 3, so its 2, 1, 0 become 5, 4, 3.
    EXPECT_EQ(draw.indices, std::vector<uint32_t>({0, 1, 2, 5, 4, 3}));
    ASSERT_EQ(draw.ranges[0].vertexCount, 6);
    struct Expected
    {
        int32_t vertex;
        Vector3f position, normal;
        float u;
    };
    // Vertex 1 is (1, 0, 0) moved up by 5, with its normal unchanged because a translation does
    // not affect directions. Vertex 5 is vertex 2 of the turned mesh: x of 2 along the axis (0, 0,
    // -1) gives (0, 0, -2), and its normal +z becomes +x. The UV is copied untransformed.
    const Expected expected[] = {
        {1, Vector3f(1, 5, 0), Vector3f(0, 0, 1), 1},
        {5, Vector3f(0, 0, -2), Vector3f(1, 0, 0), 2},
    };
    for (const Expected& e : expected)
    {
        const TestMeshVertex* vertex = reinterpret_cast<const TestMeshVertex*>(draw.Vertex(e.vertex));
        EXPECT_EQ(Vector3f(vertex->position[0], vertex->position[1], vertex->position[2]), e.position) << "vertex " << e.vertex;
        EXPECT_EQ(Vector3f(vertex->normal[0], vertex->normal[1], vertex->normal[2]), e.normal) << "vertex " << e.vertex;
        EXPECT_EQ(vertex->uv[0], e.u) << "vertex " << e.vertex;
    }

    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.dynamicBatches, 1u);
    EXPECT_EQ(stats.dynamicBatchedMeshes, 2u);
    // Six indices make two triangles.
    EXPECT_EQ(stats.dynamicBatchedPrimitives, 2u);
    EXPECT_EQ(stats.dynamicBatchedVertices, 6u);
    // Ending the batch must also close it.
    EXPECT_EQ(device.GetDynamicBatchState().active, 0u);
}

TEST(DynamicBatching, BatchVerticesHoldOnlyTheBatchChannels)
{
    DrawRecordingDevice device;
    const uint32_t stride = GetBatchVertexStride(MakePositionNormalUVLayout(), kPositionUV);
    // Three floats of position and two of UV, 12 + 8 = 20 bytes; the normal is left out.
    ASSERT_EQ(stride, 20u);
    device.BeginDynamicBatching(0, kPositionUV, stride, nullptr, 3, 3, kPrimitiveTriangles);
    BatchMesh(device, Matrix4x4f::identity, MakeTestVertices(3), {0, 1, 2}, kPositionUV);
    device.EndDynamicBatching(0);
    ASSERT_EQ(device.draws.size(), 1u);
    const float* third = device.draws[0].Vertex(2);
    // Position (2, 0, 0) followed directly by the UV (2, -2). A normal still in the batch would
    // appear in the fourth place.
    const float expected[5] = {2, 0, 0, 2, -2};
    EXPECT_EQ(std::vector<float>(third, third + 5), std::vector<float>(expected, expected + 5));
}

TEST(DynamicBatching, StripsJoinAndQuadsBecomeTriangles)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        std::vector<std::vector<uint16_t>> meshes;   // four vertices each
        int32_t indexCapacity;
        std::vector<uint32_t> indices;
        uint32_t primitives;
    };
    // Strips need three indices to spare for each mesh, so two of four ask for 2 * (4 + 3) = 14,
    // although only 4 + 2 + 4 = 10 are written. Those 10 count as 10 - 2 = 8 primitives, the ones
    // without area at the join included. The quads ask for 8 indices as quads, and
    // BeginDynamicBatching turns that into the 12 they fill as triangles.
    const Case cases[] = {
        {"two strips", kPrimitiveTriangleStrip, {{0, 1, 2, 3}, {0, 1, 2, 3}}, 14, {0, 1, 2, 3, 3, 4, 4, 5, 6, 7}, 8},
        {"eight quad indices", kPrimitiveQuads, {{0, 1, 2, 3}, {0, 1, 2, 3}}, 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, 6},
    };
    for (const Case& test : cases)
    {
        DrawRecordingDevice device;
        const int32_t vertices = 4 * static_cast<int32_t>(test.meshes.size());
        device.BeginDynamicBatching(0, kPositionNormalUV, sizeof(TestMeshVertex), nullptr, vertices, test.indexCapacity, test.topology);
        for (const std::vector<uint16_t>& indices : test.meshes)
            BatchMesh(device, Matrix4x4f::identity, MakeTestVertices(4), indices, kPositionNormalUV);
        device.EndDynamicBatching(0);
        ASSERT_EQ(device.draws.size(), 1u) << test.name;
        const std::vector<uint32_t>& drawn = device.draws[0].indices;
        // The recorded list may be longer than what is drawn, so only the range's own count is
        // compared, cut to the size of the list.
        const size_t used = static_cast<size_t>(device.draws[0].ranges[0].indexCount);
        EXPECT_EQ(std::vector<uint32_t>(drawn.begin(), drawn.begin() + std::min(used, drawn.size())), test.indices) << test.name;
        EXPECT_EQ(device.GetFrameStats().dynamicBatchedPrimitives, test.primitives) << test.name;
    }
}

TEST(DynamicBatching, RefusedChunkLeavesTheBatchClosed)
{
    DrawRecordingDevice device;
    // Makes the device refuse the chunk that BeginDynamicBatching asks for.
    device.grantGeometry = false;
    device.BeginDynamicBatching(0, kPositionNormalUV, sizeof(TestMeshVertex), nullptr, 3, 3, kPrimitiveTriangles);
    EXPECT_EQ(device.GetDynamicBatchState().active, 0u);
    // Adding to and ending a batch that never opened must be harmless: no draw, no statistics, no
    // mesh counted.
    BatchMesh(device, Matrix4x4f::identity, MakeTestVertices(3), {0, 1, 2}, kPositionNormalUV);
    device.EndDynamicBatching(0);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(device.GetFrameStats().dynamicBatches, 0u);
    EXPECT_EQ(device.GetDynamicBatchState().meshCount, 0u);
}

TEST(DynamicBatching, MeshBeyondTheAskedCapacityIsLeftOut)
{
    DrawRecordingDevice device;
    // Room for six indices but only four vertices, so the second mesh fails on its vertices alone
    // (3 + 3 = 6).
    device.BeginDynamicBatching(0, kPositionNormalUV, sizeof(TestMeshVertex), nullptr, 4, 6, kPrimitiveTriangles);
    BatchMesh(device, Matrix4x4f::identity, MakeTestVertices(3), {0, 1, 2}, kPositionNormalUV);
    {
        // The capture covers only the second mesh, the one expected to log.
        ConsoleCapture console;
        BatchMesh(device, Matrix4x4f::identity, MakeTestVertices(3), {0, 1, 2}, kPositionNormalUV);
        EXPECT_TRUE(console.Contains("DynamicBatchMesh: the mesh does not fit into the batch (3 vertices, 3 indices)"));
    }
    device.EndDynamicBatching(0);
    ASSERT_EQ(device.draws.size(), 1u);
    // The first mesh is still drawn, and the one left out is missing from the statistics as well.
    EXPECT_EQ(device.draws[0].ranges[0].vertexCount, 3);
    EXPECT_EQ(device.GetFrameStats().dynamicBatchedMeshes, 1u);
}

TEST(DynamicBatching, StaticBatchMergesNeighbouringRanges)
{
    // The index ranges touch one another from byte 0 to 50, for example 28 + 3 * 2 = 34, so where
    // no merge happens between consecutive submeshes the topology is the reason. The first two
    // values of the quads describe their triangulated range, and these touch too: 100 + 6 * 2 =
    // 112.
    SubMesh subMeshes[6];
    subMeshes[0] = SubMesh{0, 0, 0, 6, kPrimitiveTriangles, 0, 0, 4};
    subMeshes[1] = SubMesh{0, 0, 12, 6, kPrimitiveTriangles, 0, 4, 4};
    subMeshes[2] = SubMesh{0, 0, 24, 2, kPrimitiveLines, 0, 8, 2};
    subMeshes[3] = SubMesh{0, 0, 28, 3, kPrimitiveTriangles, 0, 10, 3};
    subMeshes[4] = SubMesh{100, 6, 34, 4, kPrimitiveQuads, 0, 13, 4};
    subMeshes[5] = SubMesh{112, 6, 42, 4, kPrimitiveQuads, 0, 17, 4};
    struct Case
    {
        const char* name;
        std::vector<BatchDrawEntry> entries;
        std::vector<std::vector<int32_t>> ranges;   // topology, first byte, index count, first vertex, vertex count
    };
    // The line keeps the triangles on either side apart. Quads come out with topology 0 and their
    // triangulated bytes, and two neighbours merge into 6 + 6 = 12 indices over vertices 13 to 21.
    // Index 9 is clamped to the last submesh, 5.
    const Case cases[] = {
        {"adjacent triangles", {{0, 0}, {1, 1}}, {{0, 0, 12, 0, 8}}},
        {"a line between", {{0, 1}, {1, 2}, {2, 3}}, {{0, 12, 6, 4, 4}, {3, 24, 2, 8, 2}, {0, 28, 3, 10, 3}}},
        {"quads as triangles", {{0, 4}}, {{0, 100, 6, 13, 4}}},
        {"adjacent quads", {{0, 4}, {1, 5}}, {{0, 100, 12, 13, 8}}},
        {"index past the last", {{0, 9}}, {{0, 112, 6, 17, 4}}},
    };
    for (const Case& test : cases)
    {
        DrawRecordingDevice device;
        GfxBufferDesc desc;
        desc.target = GfxBufferDesc::kTargetIndex;
        // The stride is what tells DrawStaticBatch the index size, and so where one range ends and
        // the next begins.
        desc.stride = 2;
        desc.size = 112;
        MeshBuffers buffers;
        buffers.indexBuffer = device.CreateBuffer(desc);
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1, 2, 3));
        DrawStaticBatch(device, matrix, subMeshes, 6, buffers, test.entries.data(), static_cast<int32_t>(test.entries.size()));
        // One device call in each case; ranges that could not be merged are passed together in it.
        ASSERT_EQ(device.draws.size(), 1u) << test.name;
        EXPECT_TRUE(device.draws[0].world.ApproxEqual(matrix, 0.0f)) << test.name;
        EXPECT_EQ(device.draws[0].indexSize, 2) << test.name;
        std::vector<std::vector<int32_t>> ranges;
        for (const DrawBuffersRange& r : device.draws[0].ranges)
            ranges.push_back({r.topology, r.firstIndexByte, r.indexCount, r.firstVertex, r.vertexCount});
        EXPECT_EQ(ranges, test.ranges) << test.name;
        device.DeleteBuffer(buffers.indexBuffer);
    }
}
