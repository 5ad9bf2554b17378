#include "Runtime/Graphics/Mesh/DynamicVBO/GenericDynamicVBO.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"

namespace
{
// A recording device whose dynamic geometry is packed into shared device buffers.
class PackedGeometryDevice : public DrawRecordingDevice
{
public:
    // Its buffers go back to this device while it still is one.
    ~PackedGeometryDevice() override { ReleaseDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return NewObjectWithLabel<GenericDynamicVBO>(m_MemLabel, *this, 2, 1024u, 256u); }
};

void FillWithSevens(void* data, uint32_t index)
{
    DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(data)[index];
    std::memset(record.vertexData, 7, size_t(record.vertexCount) * record.vertexStride);
}

void IgnoreCompletion(void*)
{
}
}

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
    EXPECT_EQ(device.draws[0].ranges[0].baseVertex, 2);
    EXPECT_EQ(device.draws[0].ranges[0].indexCount, 3);

    // A draw naming another stride counts from the same start: 8-byte vertices from vertex 5, the
    // whole chunk's 60 bytes as 7 of them. 12-byte ones cannot address it, and nothing is drawn.
    DrawBuffersRange range;
    range.indexCount = 3;
    range.baseVertex = 1;
    vbo.DrawChunk(second, nullptr, &range, 1, 8);
    vbo.DrawChunk(second, nullptr, nullptr, 0, 8);
    vbo.DrawChunk(second, nullptr, &range, 1, 12);
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[1].stride, 8u);
    EXPECT_EQ(device.draws[1].ranges[0].baseVertex, 5 + 1);
    EXPECT_EQ(device.draws[2].ranges[0].vertexCount, 7);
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
    EXPECT_EQ(device.draws[0].vertices.size(), 24u);
    EXPECT_EQ(device.draws[1].vertices.size(), 40u);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);

    // The next frame starts again at the first buffer.
    vbo.NewFrame(7);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(8, 3, 2, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);
}

TEST(GenericDynamicVBO, AChunkAskedForWhileAJobFillsAnotherGetsMemoryOfItsOwn)
{
    PackedGeometryDevice device;
    DynamicVBO& vbo = *device.GetDynamicVBO();
    DynamicVBOGeometryJobRecord record;
    record.vertexCount = 4;
    record.vertexStride = 16;
    DynamicVBOChunkHandle filled;
    device.ScheduleDynamicVBOGeometryJobs(FillWithSevens, IgnoreCompletion, nullptr, &record, 1, kPrimitivePoints, &filled);
    ASSERT_NE(record.vertexData, nullptr);

    // The job's chunk is finished and released first, so the next one starts after it.
    DynamicVBOChunkHandle next;
    ASSERT_TRUE(vbo.GetChunk16(16, 4, 0, kPrimitivePoints, &next));
    EXPECT_EQ(static_cast<uint8_t*>(next.vbPtr) - static_cast<uint8_t*>(filled.vbPtr), 64);
    std::memset(next.vbPtr, 9, 64);
    vbo.ReleaseChunk(next, 4, 0);

    vbo.DrawChunk(filled, nullptr, nullptr, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    ASSERT_EQ(device.draws[0].ranges.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].firstVertex, 0);
    EXPECT_EQ(device.draws[0].ranges[0].vertexCount, 4);
    ASSERT_GE(device.draws[0].vertices.size(), 128u);
    EXPECT_EQ(std::vector<uint8_t>(device.draws[0].vertices.begin(), device.draws[0].vertices.begin() + 64), std::vector<uint8_t>(64, 7));
    EXPECT_EQ(device.draws[0].vertices[64], 9);
}
