#include "Runtime/Graphics/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include "Runtime/Testing/DrawRecordingDevice.h"
#include "Runtime/Testing/MeshFixtures.h"

TEST(Mesh, StripAndQuadSubMeshesGetTriangulatedRanges)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        bool tessellation;
        int32_t drawnTopology;
        std::vector<uint32_t> drawnIndices;
    };
    const Case cases[] = {
        {"quads", kPrimitiveQuads, false, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}},
        {"quads under tessellation", kPrimitiveQuads, true, kPrimitiveQuads, {0, 1, 2, 3}},
        {"strip", kPrimitiveTriangleStrip, false, kPrimitiveTriangleStrip, {0, 1, 2, 3}},
        {"strip under tessellation", kPrimitiveTriangleStrip, true, kPrimitiveTriangles, {0, 1, 2, 2, 1, 3}},
    };
    for (const Case& test : cases)
    {
        DrawRecordingDevice device;
        SubMesh part;
        part.indexCount = 4;
        part.topology = test.topology;
        part.vertexCount = 4;
        Mesh* mesh = CreateTestMesh(MakeTestVertices(4), {0, 1, 2, 3}, {part});
        mesh->UploadMeshData(device);
        const DrawBuffersRange range = mesh->GetSubMeshDrawRange(0, test.tessellation);
        EXPECT_EQ(range.topology, test.drawnTopology) << test.name;

        // The uploaded index buffer holds the original indices, then the triangulated ones.
        VertexStreamSource stream = mesh->GetRenderingData().streams[0];
        device.DrawBuffersWithIndexStride(mesh->GetRenderingData().indexBuffer, &stream, 1, &range, 1, nullptr);
        ASSERT_EQ(device.draws.size(), 1u) << test.name;
        const std::vector<uint32_t>& indices = device.draws[0].indices;
        const size_t first = static_cast<size_t>(range.firstIndexByte / 2);
        ASSERT_LE(first + range.indexCount, indices.size()) << test.name;
        EXPECT_EQ(std::vector<uint32_t>(indices.begin() + first, indices.begin() + first + range.indexCount), test.drawnIndices) << test.name;
        mesh->GetRenderingData().ReleaseBuffers(device);
        Object::DestroySingleObject(mesh);
    }
}
