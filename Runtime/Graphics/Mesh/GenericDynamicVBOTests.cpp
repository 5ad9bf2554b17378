/*
 * Runs a dynamic vertex buffer pool against a device that records its draws, once with chunks
 * packed into a shared buffer and once with a separate buffer per chunk. A chunk is obtained,
 * released with the counts really used and then drawn, and the recorded draws show where its data
 * ended up.
 */
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"

#include <gtest/gtest.h>

#include "Runtime/Testing/DrawRecordingDevice.h"

TEST(GenericDynamicVBO, PackedChunksStartAtMultiplesOfTheirStrideAndDrawFromThere)
{
    DrawRecordingDevice device;
    GenericDynamicVBO vbo(device, 2, 1024, 256);

    DynamicVBOChunkHandle first;
    ASSERT_TRUE(vbo.GetChunk(10, 3, 2, 0, kPrimitiveTriangles, &first));
    vbo.ReleaseChunk(first, 3, 0);
    DynamicVBOChunkHandle second;
    ASSERT_TRUE(vbo.GetChunk(20, 3, 2, 3, kPrimitiveTriangles, &second));
    const uint16_t indices[3] = {0, 1, 2};
    std::memcpy(second.ibPtr, indices, sizeof(indices));
    vbo.ReleaseChunk(second, 3, 3);

    // 30 bytes written, so a stride of 20 starts at 40: vertex 2 of the shared buffer.
    EXPECT_EQ(static_cast<uint8_t*>(second.vbPtr) - static_cast<uint8_t*>(first.vbPtr), 40);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 1u);
    vbo.DrawChunk(second, nullptr, nullptr, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    // The byte offset 40 divided by the stride 20 reaches the draw as base vertex 2, so the
    // indices 0, 1, 2 stay relative to the chunk.
    EXPECT_EQ(device.draws[0].ranges[0].baseVertex, 2);
    EXPECT_EQ(device.draws[0].ranges[0].indexCount, 3);
}

TEST(GenericDynamicVBO, SeparateBuffersGiveEveryChunkItsOwnExactlySizedBuffer)
{
    DrawRecordingDevice device;
    GenericDynamicVBO vbo(device, 1, 0, 0);
    for (uint32_t vertices : {3u, 5u})
    {
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(8, vertices, 2, 0, kPrimitiveTriangles, &chunk));
        vbo.ReleaseChunk(chunk, vertices, 0);
        vbo.DrawChunk(chunk, nullptr, nullptr, 0);
    }
    ASSERT_EQ(device.draws.size(), 2u);
    // Three vertices of 8 bytes make 24, and the five of the next chunk make 40, with no padding.
    EXPECT_EQ(device.draws[0].vertices.size(), 24u);
    EXPECT_EQ(device.draws[1].vertices.size(), 40u);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);

    // The next frame starts again at the first buffer.
    vbo.NewFrame(7);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(8, 3, 2, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    // Still two, because the chunk of the new frame took an existing buffer instead of adding a
    // third.
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);
}
