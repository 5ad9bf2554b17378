/*
 * Exercises the dynamic vertex buffer interface through a device whose recorded draws can be
 * inspected. The drawing tests follow one order: ask for a chunk, write through its pointers,
 * release it with the counts used, then draw. Topology, indices and vertex bytes are then compared
 * with what the device recorded. Other cases cover a refused request and a handle kept past its
 * frame.
 */
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"

// A quad a, b, c, d has to come out as a, b, c and a, c, d, which keeps its winding. Indexed quads
// are split by index value, so 3, 2, 1, 0 becomes 3, 2, 1 and 3, 1, 0.
TEST(DynamicVBO, QuadsWithoutDeviceSupportDrawAsTrianglePairs)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> quadIndices;   // empty: the vertices in order
        uint32_t vertices;
        std::vector<uint32_t> triangles;
    };
    // Six vertices make one whole quad with two left over, so the last case expects six indices,
    // not twelve.
    const Case cases[] = {
        {"unindexed", {}, 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"indexed", {3, 2, 1, 0}, 4, {3, 2, 1, 3, 1, 0}},
        {"partial quad dropped", {}, 6, {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& test : cases)
    {
        DrawRecordingDevice device;
        DynamicVBO& vbo = *device.GetDynamicVBO();
        DynamicVBOChunkHandle chunk;
        const uint32_t indexCount = static_cast<uint32_t>(test.quadIndices.size());
        ASSERT_TRUE(vbo.GetChunk16(4, test.vertices, indexCount, kPrimitiveQuads, &chunk)) << test.name;
        // An unindexed case asks for no index memory, so there is nowhere to copy to.
        if (indexCount != 0)
            std::memcpy(chunk.ibPtr, test.quadIndices.data(), indexCount * 2);
        vbo.ReleaseChunk(chunk, test.vertices, indexCount);
        // No ranges and a count of 0 ask for the whole chunk as one range.
        vbo.DrawChunk(chunk, nullptr, nullptr, 0);
        ASSERT_EQ(device.draws.size(), 1u) << test.name;
        EXPECT_EQ(device.draws[0].ranges[0].topology, kPrimitiveTriangles) << test.name;
        EXPECT_EQ(device.draws[0].indices, test.triangles) << test.name;
    }
}

TEST(DynamicVBO, QuadsWithFourByteIndicesAreRefused)
{
    DrawRecordingDevice device;
    DynamicVBOChunkHandle chunk;
    EXPECT_FALSE(device.GetDynamicVBO()->GetChunk(4, 4, 4, 4, kPrimitiveQuads, &chunk));
    // The refusal has to show in the handle as well as in the return value.
    EXPECT_EQ(chunk.vbPtr, nullptr);
    EXPECT_EQ(chunk.ibPtr, nullptr);
}

TEST(DynamicVBO, HandleFromAnEarlierFrameIsRenewed)
{
    DrawRecordingDevice device;
    DynamicVBO& vbo = *device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk16(4, 3, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    const uint32_t oldFrame = chunk.frameWord;
    EXPECT_TRUE(vbo.IsHandleValid(chunk));

    const uint32_t frame = DynamicVBOAdvanceFrame();
    device.BeginDynamicVBOFrame(frame);
    EXPECT_FALSE(vbo.IsHandleValid(chunk));
    // Drawing with an expired handle must do nothing, not draw whatever now has its id.
    vbo.DrawChunk(chunk, nullptr, nullptr, 0);
    EXPECT_TRUE(device.draws.empty());

    // Ids start over at 0 in the new frame, so only the frame word tells the renewed handle from
    // the old one.
    ASSERT_TRUE(vbo.GetChunk16(4, 3, 0, kPrimitiveTriangles, &chunk));
    EXPECT_NE(chunk.frameWord, oldFrame);
    EXPECT_EQ(chunk.frameWord, frame);
    EXPECT_EQ(chunk.chunkId, 0u);
}

TEST(DynamicVBO, EarlierChunksKeepTheirBytesWhileMemoryGrows)
{
    // Far more than the first memory block holds, so later chunks come from new blocks.
    DrawRecordingDevice device;
    DynamicVBO& vbo = *device.GetDynamicVBO();
    const uint32_t vertices = 4096;
    const uint32_t stride = 16;
    DynamicVBOChunkHandle first;
    ASSERT_TRUE(vbo.GetChunk16(stride, vertices, 0, kPrimitivePoints, &first));
    std::memset(first.vbPtr, 0xAB, vertices * stride);
    vbo.ReleaseChunk(first, vertices, 0);
    for (int32_t i = 0; i < 16; ++i)
    {
        DynamicVBOChunkHandle other;
        ASSERT_TRUE(vbo.GetChunk16(stride, vertices, 0, kPrimitivePoints, &other));
        // The fill values 0 to 15 all differ from 0xAB, so a write over the first chunk would show
        // in the comparison below.
        std::memset(other.vbPtr, i, vertices * stride);
        vbo.ReleaseChunk(other, vertices, 0);
    }
    vbo.DrawChunk(first, nullptr, nullptr, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vertices, std::vector<uint8_t>(vertices * stride, 0xAB));
    // The first chunk plus 16 from the loop, 65536 bytes each, make 1114112 bytes.
    EXPECT_EQ(device.GetFrameStats().dynamicGeometryBytes, 17u * vertices * stride);
}

TEST(DynamicVBO, GivenRangesAreDrawnAsGiven)
{
    DrawRecordingDevice device;
    DynamicVBO& vbo = *device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk16(4, 6, 6, kPrimitiveTriangles, &chunk));
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    std::memcpy(chunk.ibPtr, indices, sizeof(indices));
    vbo.ReleaseChunk(chunk, 6, 6);
    DrawBuffersRange ranges[2];
    ranges[0].indexCount = 3;
    ranges[0].vertexCount = 3;
    ranges[1].topology = kPrimitiveLines;
    // Counted in bytes: 6 skips three 16-bit indices, so the line uses indices 3 and 4.
    ranges[1].firstIndexByte = 6;
    ranges[1].indexCount = 2;
    ranges[1].vertexCount = 2;
    vbo.DrawChunk(chunk, nullptr, ranges, 2);
    ASSERT_EQ(device.draws.size(), 1u);
    ASSERT_EQ(device.draws[0].ranges.size(), 2u);
    EXPECT_EQ(device.draws[0].ranges[1].topology, kPrimitiveLines);
    EXPECT_EQ(device.draws[0].ranges[1].firstIndexByte, 6);
    EXPECT_EQ(device.draws[0].indices, std::vector<uint32_t>({0, 1, 2, 3, 4, 5}));
}
