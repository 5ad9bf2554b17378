/*
 * Tests immediate-mode drawing through a device that records its draws: vertices go in through the
 * public calls, then ranges, vertex bytes and declarations are read back. The tests cover the
 * split at 768 vertices, the continuation of strips, the attributes a vertex picks up, the vertex
 * layout, and calls that must draw nothing. Each test, and each case of the table, makes its own
 * device so that recorded draws do not add up.
 */
#include "Runtime/GfxDevice/Drawing/ImmediateModeState.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"

namespace
{
// A mask with one bit per vertex channel; 25 is 1 + 8 + 16, so bits 0, 3 and 4 are set.
const uint32_t kPositionColorUV0 = 25;

// Vertex i sits at (i, 2i, 3i).
void EmitVertices(GfxDevice& device, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        device.ImmediateVertex(float(i), float(2 * i), float(3 * i));
}

int32_t DrawnVertexCount(const DrawRecordingDevice::Draw& draw)
{
    // An indexed draw is counted by its indices, which is how quads show up: 8 vertices are 2
    // quads, drawn as 4 triangles with 12 indices.
    return draw.ranges.at(0).indexCount != 0 ? draw.ranges.at(0).indexCount : draw.ranges.at(0).vertexCount;
}
}

TEST(ImmediateModeState, PrimitivesSplitIntoChunksOf768Vertices)
{
    struct Case
    {
        int32_t primitive;
        int32_t vertices;
        std::vector<int32_t> drawn;   // vertices (or indices) per draw
    };
    // The strip's second draw has 234 vertices, the 232 left over plus the two carried from the
    // first chunk. Two vertices make no triangle, so that case expects no draw at all.
    const Case cases[] = {
        {kPrimitiveTriangles, 1000, {768, 232}},
        {kPrimitiveTriangleStrip, 1000, {768, 234}},
        {kPrimitiveTriangles, 2, {}},
        {kPrimitiveLines, 4, {4}},
        {kPrimitivePoints, 1, {1}},
        {kPrimitiveQuads, 8, {12}},
    };
    for (const Case& test : cases)
    {
        DrawRecordingDevice device;
        device.ImmediateBegin(test.primitive, kPositionColorUV0);
        EmitVertices(device, test.vertices);
        device.ImmediateEnd();
        std::vector<int32_t> drawn;
        for (const DrawRecordingDevice::Draw& draw : device.draws)
            drawn.push_back(DrawnVertexCount(draw));
        EXPECT_EQ(drawn, test.drawn) << "primitive " << test.primitive << ", " << test.vertices << " vertices";
        // End must close the primitive even when there was nothing to draw.
        EXPECT_FALSE(device.GetImmediateModeState()->IsPrimitiveOpen());
    }
}

TEST(ImmediateModeState, StripContinuesWithTheLastTwoVerticesOfTheFullChunk)
{
    DrawRecordingDevice device;
    device.ImmediateBegin(kPrimitiveTriangleStrip, kPositionColorUV0);
    EmitVertices(device, 770);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 2u);
    const DrawRecordingDevice::Draw& second = device.draws[1];
    // Vertices 0 to 767 fill the first chunk; the second holds 766 and 767 again, then 768 and
    // 769.
    ASSERT_EQ(second.ranges[0].vertexCount, 4);
    ASSERT_EQ(second.stride, sizeof(ImmediateVertex));
    // EmitVertices puts the vertex number in x, so x shows which vertices were carried over.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(second.Vertex(i)[0], float(766 + i)) << "vertex " << i;
}

TEST(ImmediateModeState, VerticesCarryTheAttributesSetBeforeThem)
{
    DrawRecordingDevice device;
    device.ImmediateBegin(kPrimitivePoints, kPositionColorUV0);
    device.ImmediateVertex(1, 2, 3);                     // defaults
    device.ImmediateNormal(0, 1, 0);
    device.ImmediateColor(0.5f, 0.25f, 0.125f, 1);
    device.ImmediateTexCoordAll(7, 8, 9);
    // Overrides unit 2 alone; the second expected vertex keeps 7, 8, 9 in the other units.
    device.ImmediateTexCoord(2, 4, 5, 6);
    device.ImmediateTexCoord(8, 1, 1, 1);                 // no such unit
    device.ImmediateVertex(4, 5, 6);
    // Resets the attributes but leaves the primitive open: the third vertex still lands in the
    // same single draw.
    device.InvalidateState();
    device.ImmediateVertex(7, 8, 9);                     // defaults again
    device.ImmediateEnd();

    ASSERT_EQ(device.draws.size(), 1u);
    const DrawRecordingDevice::Draw& draw = device.draws[0];
    ASSERT_EQ(draw.ranges[0].vertexCount, 3);
    const ImmediateVertex* vertices = reinterpret_cast<const ImmediateVertex*>(draw.vertices.data());
    const ImmediateVertex expected[3] = {
        {{1, 2, 3}, {0, 0, 0}, {1, 1, 1, 1}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {{4, 5, 6}, {0, 1, 0}, {0.5f, 0.25f, 0.125f, 1}, {{7, 8, 9}, {7, 8, 9}, {4, 5, 6}, {7, 8, 9}}},
        {{7, 8, 9}, {0, 0, 0}, {1, 1, 1, 1}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    // A byte comparison works because the struct is 22 floats in 88 bytes, with no padding between
    // them.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&vertices[i], &expected[i], sizeof(ImmediateVertex)), 0) << "vertex " << i;
}

TEST(ImmediateModeState, DeclarationComesFromTheImmediateLayout)
{
    // The immediate layout has no tangent: asking for one takes it from the default stream.
    DrawRecordingDevice device;
    device.ImmediateBegin(kPrimitiveTriangles, kPositionColorUV0 | (1u << kVertexChannelTangent));
    EmitVertices(device, 3);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto* declaration = static_cast<const DrawRecordingDevice::LayoutDeclaration*>(device.draws[0].declaration);
    ASSERT_NE(declaration, nullptr);
    const ChannelInfo* channels = declaration->layout.channels;
    EXPECT_EQ(channels[kVertexChannelPosition].offset, 0);
    EXPECT_EQ(channels[kVertexChannelColor].offset, 24);
    // Only the low three bits of dimension are compared, as they hold the component count.
    EXPECT_EQ(channels[kVertexChannelColor].dimension & 7, 4);
    EXPECT_EQ(channels[kVertexChannelTexCoord0].offset, 40);
    EXPECT_EQ(channels[kVertexChannelTexCoord0].dimension & 7, 3);
    EXPECT_EQ(channels[kVertexChannelTangent].stream, 1);
    EXPECT_EQ(channels[kVertexChannelTangent].offset, 4);
    EXPECT_EQ(channels[kVertexChannelTangent].format, kChannelFormatColor32);
}

TEST(ImmediateModeState, CallsOutsideAPrimitiveChangeNothing)
{
    DrawRecordingDevice device;
    // With no Begin before them, neither call may write or draw; the single draw checked below
    // comes from the later primitive.
    device.ImmediateVertex(1, 1, 1);
    device.ImmediateEnd();
    device.ImmediateBegin(kPrimitivePoints, kPositionColorUV0);
    device.ImmediateBegin(kPrimitiveTriangles, kPositionColorUV0);   // ignored: points stay open
    device.ImmediateVertex(1, 1, 1);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].topology, kPrimitivePoints);
    EXPECT_EQ(device.draws[0].ranges[0].vertexCount, 1);
}

TEST(ImmediateModeState, WithoutAProgramEndLogsAndDrawsNothing)
{
    DrawRecordingDevice device;
    // Stage 1 is the one End asks the device about before it draws.
    device.activeStages[1] = false;
    ConsoleCapture console;
    device.ImmediateBegin(kPrimitiveTriangles, kPositionColorUV0);
    EmitVertices(device, 3);
    device.ImmediateEnd();
    EXPECT_TRUE(console.Contains("GL.End requires material.SetPass before!"));
    EXPECT_TRUE(device.draws.empty());
    // The failed draw must still close the primitive, or the next Begin would be ignored.
    EXPECT_FALSE(device.GetImmediateModeState()->IsPrimitiveOpen());
}

TEST(ImmediateModeState, RefusedChunkDropsThePrimitive)
{
    DrawRecordingDevice device;
    device.grantGeometry = false;
    device.ImmediateBegin(kPrimitiveTriangles, kPositionColorUV0);
    // A refused chunk leaves the write pointer null, so the vertices and End below return at once.
    EXPECT_FALSE(device.GetImmediateModeState()->IsPrimitiveOpen());
    EmitVertices(device, 3);
    device.ImmediateEnd();
    EXPECT_TRUE(device.draws.empty());
}
