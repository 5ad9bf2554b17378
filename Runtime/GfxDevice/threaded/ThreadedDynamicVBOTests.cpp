/*
 * Follows dynamic geometry through GetChunk, ReleaseChunk and DrawChunk and checks what a client
 * passes on. In the tests without a render thread, the written bytes are counted or the commands
 * are read back by hand. Where a worker thread runs, or the client is not threaded, the log of the
 * real device is checked instead. A chunk is got, filled, released with the counts really written,
 * and only then drawn.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/CallLogDevice.h"

namespace
{
// A threaded client without its render thread: what the geometry sends stays in the stream.
struct GeometryFixture
{
    GeometryFixture() : client(true)
    {
        client.SetRealDevice(&real);
        geometry = client.GetDynamicVBO();
    }
    int32_t Written() const { return client.GetThreadedStream()->GetWrittenTotal(); }

    CallLogDevice real;
    GfxDeviceClient client;
    DynamicVBO* geometry = nullptr;
};
}

TEST(ThreadedDynamicVBO, EmptyChunksAndReleasesWithoutDataSendNothing)
{
    GeometryFixture fixture;
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(fixture.geometry->GetChunk(16, 0, 2, 0, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.vbPtr, nullptr);
    EXPECT_EQ(chunk.ibPtr, nullptr);
    fixture.geometry->ReleaseChunk(chunk, 0, 0);
    // Indices asked for, none written.
    ASSERT_TRUE(fixture.geometry->GetChunk(16, 4, 2, 6, kPrimitiveTriangles, &chunk));
    ASSERT_NE(chunk.ibPtr, nullptr);
    fixture.geometry->ReleaseChunk(chunk, 4, 0);
    // Nothing written: a draw without ranges sends nothing either.
    fixture.geometry->DrawChunk(chunk, nullptr, nullptr, 0);
    EXPECT_EQ(fixture.Written(), 0);

    ASSERT_TRUE(fixture.geometry->GetChunk(16, 10, 2, 0, kPrimitiveTriangles, &chunk));
    fixture.geometry->ReleaseChunk(chunk, 10, 0);
    const int32_t afterRelease = fixture.Written();
    // 10 vertices of 16 bytes make 160 bytes of data. The command id and its record come on top,
    // so the total must be larger.
    EXPECT_GT(afterRelease, 160);
    DrawBuffersRange empty;
    empty.vertexCount = 0;
    // The only range has no vertices, so the draw is dropped before it reaches the stream.
    fixture.geometry->DrawChunk(chunk, nullptr, &empty, 1);
    EXPECT_EQ(fixture.Written(), afterRelease);

    // Without ranges after 10 vertices: one draw whose range count is 0.
    fixture.geometry->DrawChunk(chunk, nullptr, nullptr, 0);
    ThreadedStreamBuffer& stream = *fixture.client.GetThreadedStream();
    // Reading must mirror the writing: a command id, its record, then the data that belongs to it.
    // One step of the wrong size would turn the next id into nonsense.
    GfxCommandReader reader(&stream);
    EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandReleaseDynamicChunk));
    const GfxCmdReleaseDynamicChunk release = reader.ReadRecord<GfxCmdReleaseDynamicChunk>();
    EXPECT_EQ(release.vertexCount, 10u);
    // The vertex data lies between the two commands and has to be passed over to reach the next
    // id. Its content does not matter here, hence the null destination.
    stream.ReadChunked(nullptr, 160, false, 4, kGfxStreamChunkSize);
    EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandDrawDynamicChunk));
    EXPECT_EQ(reader.ReadRecord<GfxCmdDrawDynamicChunk>().rangeCount, 0u);
    reader.Publish();
    // Equal totals show that nothing follows this draw, so the calls that should send nothing left
    // no bytes behind.
    EXPECT_EQ(stream.GetConsumedTotal(), stream.GetWrittenTotal());
}

TEST(ThreadedDynamicVBO, ChunksWhoseSizeDoesNotFitAreRefusedWithoutMemory)
{
    GeometryFixture fixture;
    DynamicVBOChunkHandle chunk;
    LogRecorder logs;
    // 65536 vertices of 65536 bytes are 2^32 bytes, one more than the largest 32-bit value; cut to
    // 32 bits, the size would read as 0.
    EXPECT_FALSE(fixture.geometry->GetChunk(65536, 65536, 2, 0, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.vbPtr, nullptr);
    EXPECT_EQ(logs.WithPrefix("Dynamic geometry chunk too large").size(), 1u);
    // Releasing a refused chunk has to be harmless even with a vertex count, since there is no
    // memory to send from.
    fixture.geometry->ReleaseChunk(chunk, 65536, 0);
    EXPECT_EQ(fixture.Written(), 0);
}

TEST(ThreadedDynamicVBO, ASixMegabyteChunkPassesTheRingToTheRealGeometry)
{
    CallLogDevice real;
    GfxDeviceClient client(true);
    client.SetRealDevice(&real);
    client.GetWorker()->StartThread();
    DynamicVBO* geometry = client.GetDynamicVBO();
    // 6291456 bytes at 16 bytes each give 393216 vertices, and each vertex holds 4 floats.
    const uint32_t vertices = 6 * 1024 * 1024 / 16;
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(geometry->GetChunk(16, vertices, 2, 0, kPrimitiveTriangles, &chunk));
    for (uint32_t i = 0; i < vertices * 4; ++i)
        static_cast<float*>(chunk.vbPtr)[i] = float(i % 1000);
    geometry->ReleaseChunk(chunk, vertices, 0);
    geometry->DrawChunk(chunk, nullptr, nullptr, 0);
    // The draw runs on the worker thread, so the log may be read only after the client has
    // finished.
    client.FinishRendering();
    ASSERT_GE(real.log.size(), 1u);
    // The real geometry drew a 6 MB stream of the same bytes.
    std::vector<float> expected(vertices * 4);
    for (uint32_t i = 0; i < vertices * 4; ++i)
        expected[i] = float(i % 1000);
    // A second device logs the equivalent direct draw, so the test does not depend on how a log
    // entry is worded. Its single range covers all the vertices, which is what a chunk drawn
    // without ranges should come to.
    CallLogDevice reference;
    VertexStreamSource stream;
    NullBuffer buffer;
    buffer.desc.size = vertices * 16;
    buffer.data = reinterpret_cast<uint8_t*>(expected.data());
    stream.buffer = &buffer;
    stream.stride = 16;
    DrawBuffersRange range;
    range.vertexCount = int32_t(vertices);
    reference.DrawBuffers(nullptr, 2, &stream, 1, &range, 1, nullptr);
    EXPECT_EQ(real.log[0], reference.log[0]);
}

TEST(ThreadedDynamicVBO, WithoutARenderThreadTheRealGeometryGetsTheCalls)
{
    CallLogDevice real;
    GfxDeviceClient client(false);
    client.SetRealDevice(&real);
    DynamicVBO* geometry = client.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(geometry->GetChunk(12, 3, 2, 0, kPrimitiveTriangles, &chunk));
    // 3 vertices of 12 bytes are the 36 bytes that the log entry below must show.
    memset(chunk.vbPtr, 3, 36);
    geometry->ReleaseChunk(chunk, 3, 0);
    geometry->DrawChunk(chunk, nullptr, nullptr, 0);
    ASSERT_EQ(real.log.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and ignores the rest of the entry.
    EXPECT_EQ(real.log[0].rfind("DrawBuffers null 2 unknown/12 36:", 0), 0u) << real.log[0];
}
