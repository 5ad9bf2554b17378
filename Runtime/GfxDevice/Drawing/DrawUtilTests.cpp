/*
 * Checks the DrawUtil functions, and the MeshRenderer and device calls next to them, by reading
 * back what a recording device was asked to draw. The fixture makes that device the current one
 * before each test, because the DrawUtil calls made here take no device and find it globally. A
 * test sets the capabilities or renderer it needs, makes the call and compares the recorded draws,
 * matrices or bound sheets, along with console text and frame statistics where they matter. The
 * capabilities are global, so the fixture puts back the ones the tests change.
 */
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
const uint32_t kPositionNormalUV = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0);

// Publishes a recording device as the current one and restores the capabilities it changes.
class DrawUtilTest : public ::testing::Test
{
protected:
    // The old values are read first, so that TearDown can restore what was there before the test.
    // The device is handed to InitializeGfxDevice; the fixture keeps a plain pointer to it and
    // does not delete it.
    void SetUp() override
    {
        m_SavedCapabilities = GetGraphicsCaps().shaderCapabilities;
        m_Saved32BitIndices = GetGraphicsCaps().Supports32BitIndices();
        m_SavedNativeQuads = GetGraphicsCaps().hasNativeQuads;
        device = new DrawRecordingDevice();
        InitializeGfxDevice(device);
    }
    void TearDown() override
    {
        // The tests release their meshes and buffers themselves, before the device is taken down
        // here.
        DestroyGfxDevice();
        GetGraphicsCaps().shaderCapabilities = m_SavedCapabilities;
        GetGraphicsCaps().SetSupports32BitIndices(m_Saved32BitIndices);
        GetGraphicsCaps().hasNativeQuads = m_SavedNativeQuads;
    }

    // Two triangle submeshes over six vertices, uploaded to the device.
    Mesh* CreateTwoPartMesh()
    {
        // The first submesh keeps the default start of byte 0 and vertex 0; only the second sets
        // its own. The caller has to destroy the returned mesh.
        std::vector<SubMesh> parts(2);
        parts[0].indexCount = 3;
        parts[0].vertexCount = 3;
        // Three 16-bit indices come before it, 3 * 2 = 6 bytes. The tests tell the submeshes apart
        // by this offset: 0 is the first, 6 the second.
        parts[1].firstByte = 6;
        parts[1].indexCount = 3;
        parts[1].firstVertex = 3;
        parts[1].vertexCount = 3;
        Mesh* mesh = CreateTestMesh(MakeTestVertices(6), {0, 1, 2, 3, 4, 5}, parts);
        mesh->UploadMeshData(*device);
        return mesh;
    }

    DrawRecordingDevice* device = nullptr;

private:
    uint32_t m_SavedCapabilities = 0;
    bool m_Saved32BitIndices = true;
    bool m_SavedNativeQuads = false;
};
}

TEST_F(DrawUtilTest, ProceduralDrawsAndTheirRefusals)
{
    struct Case
    {
        // Printed with a failing expectation, since the cases share one loop.
        const char* name;
        int32_t topology, vertices, instances;
        uint32_t capabilities;
        bool wideIndices, nativeQuads;
        const char* draw;    // null: nothing drawn
        const char* error;   // null: nothing logged
    };
    const uint32_t instancing = kShaderCapabilityInstancing;
    // The plain draw strings hold topology, vertices and instances. Without native quads, 8
    // vertices are 2 quads, drawn as 2 * 6 = 12 indices of triangles. Three vertices make no whole
    // quad, so nothing is drawn and nothing logged. 65540 vertices are 16385 quads, one more than
    // the 16384 that 16-bit indices can address (65536 / 4), so that case is refused with an error
    // or, with 32-bit indices, drawn with 16385 * 6 = 98310 indices.
    const Case cases[] = {
        {"triangles", kPrimitiveTriangles, 3, 1, 0, true, false, "DrawNullGeometry 0 3 1", nullptr},
        {"instanced", kPrimitiveTriangles, 3, 2, instancing, true, false, "DrawNullGeometry 0 3 2", nullptr},
        {"instanced without support", kPrimitiveTriangles, 3, 2, 0, true, false, nullptr, "Can't do instanced Graphics.DrawProcedural"},
        {"native quads", kPrimitiveQuads, 8, 1, 0, true, true, "DrawNullGeometry 2 8 1", nullptr},
        {"quads through the index buffer", kPrimitiveQuads, 8, 1, 0, false, false, "DrawNullGeometryIndexed 0 2 12 1 0", nullptr},
        {"fewer than four quad vertices", kPrimitiveQuads, 3, 1, 0, false, false, nullptr, nullptr},
        {"16385 quads, 16-bit indices", kPrimitiveQuads, 65540, 1, 0, false, false, nullptr, "Too much quads for DrawProcedural (platform does not support 32bits index buffer)"},
        {"16385 quads, 32-bit indices", kPrimitiveQuads, 65540, 1, 0, true, false, "DrawNullGeometryIndexed 0 4 98310 1 0", nullptr},
    };
    for (const Case& test : cases)
    {
        // The three capabilities are set for each case, so no case depends on what the one before
        // it left behind.
        GetGraphicsCaps().shaderCapabilities = test.capabilities;
        GetGraphicsCaps().SetSupports32BitIndices(test.wideIndices);
        GetGraphicsCaps().hasNativeQuads = test.nativeQuads;
        device->nullDraws.clear();
        // Taken by value: a reference to the device's running counters would change with the draw,
        // and the differences below would be zero.
        const GfxDeviceStats before = device->GetFrameStats();
        ConsoleCapture console;
        DrawUtil::DrawProcedural(test.topology, test.vertices, test.instances);
        // A refused draw must leave the list empty, so an error that is logged but followed by a
        // draw fails too.
        EXPECT_EQ(device->nullDraws, test.draw != nullptr ? std::vector<std::string>{test.draw} : std::vector<std::string>{}) << test.name;
        if (test.error != nullptr)
            EXPECT_TRUE(console.Contains(test.error)) << test.name << ": " << console.Text();
        else
            EXPECT_EQ(console.Text(), "") << test.name;
        const GfxDeviceStats& after = device->GetFrameStats();
        EXPECT_EQ(after.drawCalls - before.drawCalls, test.draw != nullptr ? 1u : 0u) << test.name;
        // Vertices are counted as asked for, times the instances: 3 * 2 = 6 for the instanced
        // case, and 8 rather than 12 for the quads turned into triangles.
        EXPECT_EQ(after.vertices - before.vertices, test.draw != nullptr ? uint64_t(test.vertices) * test.instances : 0u) << test.name;
    }
}

TEST_F(DrawUtilTest, IndirectProceduralDrawsAndTheirRefusals)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        uint32_t buffer;
        uint32_t capabilities;
        const char* error;
    };
    // An indirect draw needs both capabilities. Two of the cases drop one bit each and expect the
    // same message.
    const uint32_t both = kShaderCapabilityInstancing | kShaderCapabilityDrawIndirect;
    // Buffer 0 counts as no buffer. The quad case has both capabilities and a buffer, so only the
    // topology can refuse it.
    const Case cases[] = {
        {"drawn", kPrimitiveTriangles, 7, both, nullptr},
        {"no indirect draws", kPrimitiveTriangles, 7, kShaderCapabilityInstancing, "Can't do indirect Graphics.DrawProcedural"},
        {"no instancing", kPrimitiveTriangles, 7, kShaderCapabilityDrawIndirect, "Can't do indirect Graphics.DrawProcedural"},
        {"no buffer", kPrimitiveTriangles, 0, both, "Graphics.DrawProceduralIndirect with invalid buffer"},
        {"quads", kPrimitiveQuads, 7, both, "DrawProceduralIndirect can't draw quads if platform does not support quad topology"},
    };
    // Set once for the loop, as no case changes it; the quad case relies on it.
    GetGraphicsCaps().hasNativeQuads = false;
    for (const Case& test : cases)
    {
        GetGraphicsCaps().shaderCapabilities = test.capabilities;
        device->nullDraws.clear();
        const uint32_t batchesBefore = device->GetFrameStats().batches;
        ConsoleCapture console;
        DrawUtil::DrawProceduralIndirect(test.topology, test.buffer, 16);
        if (test.error != nullptr)
        {
            EXPECT_TRUE(console.Contains(test.error)) << test.name;
            EXPECT_TRUE(device->nullDraws.empty()) << test.name;
        }
        else
        {
            // Topology 0, buffer 7 and offset 16 arrive just as they were passed in.
            EXPECT_EQ(device->nullDraws, std::vector<std::string>{"DrawNullGeometryIndirect 0 7 16"}) << test.name;
            EXPECT_EQ(device->GetFrameStats().batches, batchesBefore + 1) << test.name;
        }
    }
}

TEST_F(DrawUtilTest, DrawWithMatrixRestoresTheWorldMatrix)
{
    Mesh* mesh = CreateTwoPartMesh();
    Matrix4x4f before;
    // A translation unlike the one drawn with, so that a world matrix left behind by the draw
    // would show up at the end.
    before.SetTranslate(Vector3f(9, 9, 9));
    device->SetWorldMatrix(before);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));

    // -1 asks for both submeshes, which arrive as two separate draws in submesh order.
    DrawUtil::DrawMeshWithMatrix(kPositionNormalUV, *mesh, -1, matrix, 0);
    ASSERT_EQ(device->draws.size(), 2u);
    for (int32_t part = 0; part < 2; ++part)
    {
        EXPECT_TRUE(device->draws[part].world.ApproxEqual(matrix, 0.0f)) << "submesh " << part;
        // Gives 0 for the first submesh and 6 for the second.
        EXPECT_EQ(device->draws[part].ranges[0].firstIndexByte, 6 * part) << "submesh " << part;
        EXPECT_EQ(device->draws[part].indexSize, 2);
    }
    EXPECT_TRUE(device->GetWorldMatrix().ApproxEqual(before, 0.0f));

    // Cleared so that the clamped draw below is the only one recorded.
    device->draws.clear();
    DrawUtil::DrawMesh(kPositionNormalUV, *mesh, matrix, 7);   // past the last: the last
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].ranges[0].firstIndexByte, 6);
    Object::DestroySingleObject(mesh);
}

TEST_F(DrawUtilTest, NodeDrawBindsTheSheetOfItsSubMesh)
{
    Mesh* mesh = CreateTwoPartMesh();
    MeshRenderingData data;
    FillMeshRenderingData(data, *mesh, 0);
    ShaderPropertySheet second;
    // One entry per submesh: the first has no sheet, the second has one.
    ShaderPropertySheet* const sheets[2] = {nullptr, &second};
    RenderNode nodes[2];
    nodes[0].meshData = &data;
    nodes[0].sheetFlags = RenderNode::kSheetPerSubMesh;
    nodes[0].sheets = sheets;
    // A node without mesh data makes DrawNode return false and draw nothing.
    nodes[1].meshData = nullptr;
    const RenderNodeQueue queue{nodes, 2};

    EXPECT_TRUE(MeshRenderer::DrawNode(queue, 0, kPositionNormalUV, 0));
    EXPECT_TRUE(device->boundSheets.empty());   // a null sheet keeps what is bound
    EXPECT_TRUE(MeshRenderer::DrawNode(queue, 0, kPositionNormalUV, 1));
    // Exactly one binding after two draws: the sheet at index 1 was used for submesh 1, and
    // submesh 0 added none.
    EXPECT_EQ(device->boundSheets, std::vector<const ShaderPropertySheet*>{&second});
    EXPECT_FALSE(MeshRenderer::DrawNode(queue, 1, kPositionNormalUV, 0));
    // The refused node added no draw, so the last one recorded is still submesh 1 of the first
    // node.
    ASSERT_EQ(device->draws.size(), 2u);
    EXPECT_EQ(device->draws[1].ranges[0].firstIndexByte, 6);

    // The node's references keep the mesh's data drawable after the mesh is gone.
    Object::DestroySingleObject(mesh);
    MeshBuffers buffers;
    DrawBuffersRange range;
    // Runs after the mesh is destroyed but before the node's data is released. It must stay in
    // that order, since the release clears sharedData.
    EXPECT_TRUE(MeshRenderer::PrepareInstancedSubMesh(data, kPositionNormalUV, 1, buffers, range));
    EXPECT_EQ(range.firstVertex, 3);
    MeshRenderer::ReleaseNodeData(queue, 0);
    EXPECT_EQ(data.sharedData, nullptr);
}

TEST_F(DrawUtilTest, WholeMeshThroughDynamicGeometry)
{
    struct Case
    {
        const char* name;
        int32_t renderer;
        bool fromChunk;   // the vertices drawn are a copy in dynamic geometry
    };
    // Metal takes the path through dynamic geometry and OpenGL ES 3 falls back to the mesh's own
    // buffers, so both branches are covered.
    const Case cases[] = {
        {"Metal", kGfxRendererMetal, true},
        {"OpenGL ES 3", kGfxRendererOpenGLES3x, false},
    };
    for (const Case& test : cases)
    {
        device->SetRenderer(test.renderer);
        device->draws.clear();
        Mesh* mesh = CreateTwoPartMesh();
        MeshVertexFormat format(MakePositionNormalUVLayout());
        DrawUtil::DrawMeshThroughDynamicVBO(kPositionNormalUV, *mesh, format);
        ASSERT_EQ(device->draws.size(), 1u) << test.name;
        const DrawRecordingDevice::Draw& draw = device->draws[0];
        // The copy draws the whole mesh, 2 * 3 = 6 indices, in a single range. The fallback draws
        // submesh 0 alone, which has 3.
        EXPECT_EQ(draw.ranges[0].indexCount, test.fromChunk ? 6 : 3) << test.name;
        // Six indices are compared in both cases: the recorded list reaches beyond the 3 indices
        // that the fallback's range draws.
        EXPECT_EQ(std::vector<uint32_t>(draw.indices.begin(), draw.indices.begin() + 6), std::vector<uint32_t>({0, 1, 2, 3, 4, 5})) << test.name;
        ASSERT_EQ(draw.vertices.size(), 6 * sizeof(TestMeshVertex)) << test.name;
        // The x position of a test vertex equals its number, so 5 shows that the last vertex
        // arrived in its place.
        EXPECT_EQ(draw.Vertex(5)[0], 5.0f) << test.name;
        Object::DestroySingleObject(mesh);
    }
}

TEST_F(DrawUtilTest, IndexSizeComesFromTheIndexBuffer)
{
    struct Case
    {
        uint32_t stride;   // 0: no index buffer
        int32_t indexSize;
    };
    // Without an index buffer the size falls back to 2; otherwise it is the buffer's stride.
    const Case cases[] = {{0, 2}, {2, 2}, {4, 4}};
    for (const Case& test : cases)
    {
        GfxBuffer* buffer = nullptr;
        if (test.stride != 0)
        {
            GfxBufferDesc desc;
            desc.target = GfxBufferDesc::kTargetIndex;
            desc.stride = test.stride;
            // Room for four indices of either size.
            desc.size = 4 * test.stride;
            buffer = device->CreateBuffer(desc);
        }
        const DrawBuffersRange range;
        device->draws.clear();
        device->DrawBuffersWithIndexStride(buffer, nullptr, 0, &range, 1, nullptr);
        ASSERT_EQ(device->draws.size(), 1u);
        EXPECT_EQ(device->draws[0].indexSize, test.indexSize) << "stride " << test.stride;
        if (buffer != nullptr)
            device->DeleteBuffer(buffer);
    }
}
