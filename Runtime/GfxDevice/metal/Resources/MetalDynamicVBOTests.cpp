/*
 * Checks where chunk memory lands, what a chunk draw hands to the device, and when the chunk
 * tables let go of their buffers. A null device that records its DrawBuffers calls stands in for
 * the real one, while the scratch buffer allocates through a test MTLDevice. Most tests follow the
 * order the class needs: NewFrame, then GetChunk, ReleaseChunk and DrawChunk. The table test
 * instead creates records and allocates directly through a peer that exposes the protected
 * methods.
 */
#include "Runtime/GfxDevice/metal/Resources/MetalDynamicVBO.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Vertices/VertexDeclaration.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

namespace
{
// What one draw of a chunk was given.
struct ChunkDraw
{
    bool indexed = false;
    int32_t indexSize = 0;
    int32_t streamCount = 0;
    std::vector<ScratchAllocation> memory;  // index buffer first when indexed, then the streams
    std::vector<GfxBuffer*> streams;
};

class ChunkDrawDevice : public GfxDeviceNull
{
public:
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange*,
        int32_t, VertexDeclaration*) override
    {
        ChunkDraw draw;
        draw.indexed = indexBuffer != nullptr;
        draw.indexSize = indexSize;
        draw.streamCount = streamCount;
        // The storage is copied during the call because the BufferMetal objects are locals of
        // DrawChunkInternal and are gone once it returns.
        if (indexBuffer != nullptr)
            draw.memory.push_back(static_cast<BufferMetal*>(indexBuffer)->storage);
        draw.memory.push_back(static_cast<BufferMetal*>(streams[0].buffer)->storage);
        // Kept for comparing addresses only: the pointer of stream 0 dangles after the draw, while
        // the default stream's belongs to the device.
        for (int32_t stream = 0; stream < streamCount; ++stream)
            draw.streams.push_back(streams[stream].buffer);
        draws.push_back(draw);
    }

    std::vector<ChunkDraw> draws;
};

// Reaches the records the base asks for, as the base does.
struct ChunkTablePeer : MetalDynamicVBO
{
    using MetalDynamicVBO::MetalDynamicVBO;
    using MetalDynamicVBO::AllocateVB;
    using MetalDynamicVBO::GetChunkInfo;
};

class MetalDynamicVBOTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The Metal device has to be in place before a test makes the scratch buffer allocate.
        SetMetalDevice(&m_MTLDevice);
        MetalFrameIndex = 1;
        MetalCompletedFrameIndex = 0;
    }
    void TearDown() override
    {
        // Retired scratch buffers are released while the Metal device is still set.
        ReleaseRetiredScratchBuffers(true);
        SetMetalDevice(nullptr);
        MetalFrameIndex = 0;
    }

    MTLDevice m_MTLDevice;
    ChunkDrawDevice m_Device;
    MetalScratchBuffer m_Scratch{0, 1u << 20, 16u, 4u};
};

TEST_F(MetalDynamicVBOTest, ChunksShareTheScratchBufferAndOneWithoutIndicesDrawsWithANullIndexBuffer)
{
    ChunkTablePeer vbo(m_Device, m_Scratch);
    vbo.NewFrame(1);
    DynamicVBOChunkHandle plain;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 2, 0, kPrimitiveTriangles, &plain));
    EXPECT_EQ(plain.ibPtr, nullptr);
    vbo.ReleaseChunk(plain, 3, 0);
    vbo.DrawChunk(plain, nullptr, nullptr, 0);
    DynamicVBOChunkHandle indexed;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 2, 6, kPrimitiveTriangles, &indexed));
    vbo.ReleaseChunk(indexed, 4, 6);
    vbo.DrawChunk(indexed, nullptr, nullptr, 0);

    ASSERT_EQ(m_Device.draws.size(), 2u);
    EXPECT_FALSE(m_Device.draws[0].indexed);
    EXPECT_EQ(m_Device.draws[0].streamCount, 1);
    ASSERT_TRUE(m_Device.draws[1].indexed);
    EXPECT_EQ(m_Device.draws[1].indexSize, 2);
    // Every piece of memory sits in the scratch buffer's one MTLBuffer, vertices at multiples of
    // their stride, indices too.
    const ScratchAllocation& firstVertices = m_Device.draws[0].memory[0];
    const ScratchAllocation& indices = m_Device.draws[1].memory[0];
    const ScratchAllocation& secondVertices = m_Device.draws[1].memory[1];
    EXPECT_EQ(firstVertices.buffer, m_Scratch.Current()->buffer);
    EXPECT_EQ(secondVertices.buffer, firstVertices.buffer);
    EXPECT_EQ(indices.buffer, firstVertices.buffer);
    // The first chunk took 3 vertices of 12 bytes, so the second starts at 36, already a multiple
    // of its stride.
    EXPECT_EQ(secondVertices.offset, 36u);
    // 36 + 4 * 12 = 84, which is 7 * 12, so aligning the indices to the vertex stride adds no
    // padding here.
    EXPECT_EQ(indices.offset, 84u);
    // The contents pointer is the start of the whole buffer, so the chunk's own offset has to be
    // added to reach its vertices.
    EXPECT_EQ(static_cast<uint8_t*>(indexed.vbPtr), secondVertices.contents + 36);
    const DynamicVBOChunkHandle& handle = indexed;
    EXPECT_EQ(MetalDynamicVBO::GetChunkTable(GetDynamicVBOChunkTable(handle))[handle.chunkId].indexOffset, 84u);

    // Three allocations (36 + 48 + 12 bytes), counted also when nothing is written into them.
    EXPECT_EQ(m_Device.GetFrameStats().dynamicGeometryChunks, 3u);
    EXPECT_EQ(m_Device.GetFrameStats().dynamicGeometryBytes, 96u);
    EXPECT_EQ(handle.frameWord & DynamicVBOChunkHandle::kRenderThreadFrameBit, DynamicVBOChunkHandle::kRenderThreadFrameBit);
}

TEST_F(MetalDynamicVBOTest, ChunkMissingChannelsDrawsWithTheDeviceDefaultStream)
{
    MetalDynamicVBO vbo(m_Device, m_Scratch);
    vbo.NewFrame(2);
    VertexChannelsInfo channels;
    VertexDeclaration declaration(channels);
    // This flag alone makes the draw add the second stream; the declaration has no channels.
    declaration.streamUsed[1] = 1;
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 3, 2, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    vbo.DrawChunk(chunk, &declaration, nullptr, 0);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    ASSERT_EQ(m_Device.draws[0].streamCount, 2);
    EXPECT_EQ(m_Device.draws[0].streams[1], m_Device.GetDefaultVertexBuffer(0, 1));
}

TEST_F(MetalDynamicVBOTest, ChunkTablesGrowWithEmptyRecordsAndNewFrameEmptiesOnlyItsParityAndTheRenderThreadTable)
{
    ChunkTablePeer vbo(m_Device, m_Scratch);
    vbo.NewFrame(3);
    DynamicVBOChunkHandle far;
    // Creating id 100 in an empty table passes its reserved 64 records and leaves ids 0 to 99 as
    // untouched defaults.
    far.chunkId = 100;
    far.frameWord = GetDynamicVBOFrameWord(true);
    ASSERT_NE(vbo.GetChunkInfo(far, true), nullptr);
    const dynamic_array<MetalDynamicVBOChunk>& renderTable = MetalDynamicVBO::GetChunkTable(2);
    ASSERT_EQ(renderTable.size(), 101u);
    EXPECT_EQ(renderTable[0].info.topology, -1);
    EXPECT_EQ(renderTable[100].info.topology, -1);
    EXPECT_EQ(renderTable[100].vertexAlloc.buffer, nullptr);

    // One record with memory in each table: main-thread handles of frames 6 and 7, and the
    // render thread's.
    DynamicVBOChunkHandle handles[3];
    // An even frame word selects table 0 and an odd one table 1.
    handles[0].frameWord = 6;
    handles[1].frameWord = 7;
    handles[2] = far;
    for (DynamicVBOChunkHandle& handle : handles)
    {
        // The render-thread handle keeps its id 100; the other two get the first record of their
        // tables.
        if (handle.chunkId == DynamicVBOChunkHandle::kInvalidChunk)
            handle.chunkId = 0;
        // Set by hand since GetChunk is bypassed, and Allocate uses the stride as its alignment.
        vbo.GetChunkInfo(handle, true)->vertexStride = 4;
        ASSERT_NE(vbo.AllocateVB(16, handle), nullptr);
    }
    // This copy counts as a holder both before and after NewFrame, so it does not disturb the
    // difference checked below.
    const std::shared_ptr<MTLBuffer> buffer = m_Scratch.Current()->buffer;
    const long heldBefore = buffer.use_count();

    vbo.NewFrame(7);
    EXPECT_EQ(MetalDynamicVBO::GetChunkTable(1).size(), 0u);
    EXPECT_EQ(MetalDynamicVBO::GetChunkTable(2).size(), 0u);
    ASSERT_EQ(MetalDynamicVBO::GetChunkTable(0).size(), 1u);
    EXPECT_EQ(MetalDynamicVBO::GetChunkTable(0)[0].vertexAlloc.buffer, buffer);
    // The records of tables 1 and 2 each gave up one reference, and the one in table 0 still has
    // its own.
    EXPECT_EQ(buffer.use_count(), heldBefore - 2);
    vbo.NewFrame(8);
    EXPECT_EQ(MetalDynamicVBO::GetChunkTable(0).size(), 0u);
}

TEST_F(MetalDynamicVBOTest, ChunkTheScratchBufferCannotHoldFails)
{
    MTLDeviceConfiguration small;
    small.maxBufferLength = 1u << 20;
    m_MTLDevice.Configure(small);
    MetalDynamicVBO vbo(m_Device, m_Scratch);
    vbo.NewFrame(4);
    DynamicVBOChunkHandle chunk;
    // 128 * 1024 vertices of 16 bytes need 2 MiB, twice the largest buffer this device is
    // configured to make.
    EXPECT_FALSE(vbo.GetChunk(16, 128 * 1024, 2, 0, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.vbPtr, nullptr);
    // Drawing the chunk that failed must be harmless and reach no DrawBuffers call.
    vbo.DrawChunk(chunk, nullptr, nullptr, 0);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(GfxDeviceMetalTest, DynamicGeometryIsTheMetalKindOnTheFrameScratchBuffer)
{
    GfxDeviceMetal& device = Create();
    EXPECT_NE(dynamic_cast<MetalDynamicVBO*>(device.GetDynamicVBO()), nullptr);
}
}
