/*
 * Exercises Metal buffers through the device calls that engine code uses, then looks into the
 * BufferMetal record to check where the bytes went. Each test starts with a fresh device from
 * SetUp and deletes the buffers it makes. The cases cover storage layout, range checks, moves of
 * dynamic buffers and waiting for GPU writes. The last two tests check the device's own
 * bookkeeping: upload counts and pooled readback records.
 */
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"

#include <cstring>
#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
class BufferMetalTest : public GfxDeviceMetalTest
{
protected:
    // Creates and initializes in one step, as a buffer has no storage until InitializeBuffer has
    // run. Null data leaves it without an upload.
    GfxBuffer* Make(uint32_t size, uint32_t mode, uint32_t flags = 0, const void* data = nullptr, uint32_t bufferId = 0)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.mode = mode;
        desc.flags = flags;
        desc.bufferID = bufferId;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Device->InitializeBuffer(buffer, data, 0);
        return buffer;
    }
    // Valid only for buffers made by the Metal device, since the cast is unchecked.
    static BufferMetal& Metal(GfxBuffer* buffer) { return *static_cast<BufferMetal*>(buffer); }

    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_Device = &Create();
    }

    GfxDeviceMetal* m_Device = nullptr;
};

TEST_F(BufferMetalTest, AComputeBufferKeepsItsCounterApartFromItsData)
{
    std::vector<uint8_t> data(64);
    // The values run from 1 to 64, so no data byte can be mistaken for the zeroed counter.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i + 1);
    GfxBuffer* buffer = Make(64, 0, GfxBufferDesc::kFlagCounter, data.data(), 7);
    BufferMetal& metal = Metal(buffer);
    // 64 bytes of data plus the 4-byte counter.
    EXPECT_EQ(metal.StorageSize(), 68u);
    EXPECT_EQ(metal.dataOffset, 4u);
    EXPECT_TRUE(metal.hasCounter);
    // The mode is 0, so it is the compute usage alone that makes this buffer dynamic.
    EXPECT_TRUE(metal.isDynamic);
    // An allocation can begin anywhere in its Metal buffer, so the offset has to be added to find
    // the first byte.
    const uint8_t* storage = metal.storage.contents + metal.storage.offset;
    EXPECT_EQ(std::vector<uint8_t>(storage, storage + 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(std::vector<uint8_t>(storage + 4, storage + 68), data);
    EXPECT_EQ(metal.storage.buffer->Label(), "Compute_7");
    EXPECT_EQ(m_Device->FindComputeBuffer(7), &metal);

    // A whole update copies the description's size behind the counter, never past the storage.
    std::vector<uint8_t> update(64, 0xEE);
    m_Device->UpdateBuffer(buffer, update.data(), 0);
    // The address is worked out again because the update may have moved the buffer: it is dynamic
    // and was already written in this frame.
    const uint8_t* updated = metal.storage.contents + metal.storage.offset;
    EXPECT_EQ(std::vector<uint8_t>(updated + 4, updated + 68), update);

    m_Device->DeleteBuffer(buffer);
    // Deleting must also remove the id from the lookup, or it would return a freed buffer.
    EXPECT_EQ(m_Device->FindComputeBuffer(7), nullptr);
}

TEST_F(BufferMetalTest, ASizeOfZeroIsReportedOnceAndMakesOneByte)
{
    ConsoleCapture console;
    GfxBuffer* buffer = Make(0, 0);
    const size_t first = console.Text().find("Metal: buffer with 0 size was requested\n");
    ASSERT_NE(first, std::string::npos);
    // Searching from one character past the first match finds a second report if there is one.
    EXPECT_EQ(console.Text().find("Metal: buffer with 0 size was requested\n", first + 1), std::string::npos);
    EXPECT_EQ(Metal(buffer).StorageSize(), 1u);
    // A size of 0 at offset 0 means the rest of the storage, which is 1 - 0 = 1 byte.
    uint8_t* bytes = static_cast<uint8_t*>(m_Device->BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(bytes, nullptr);
    *bytes = 9;
    m_Device->EndBufferWrite(buffer, 1);
    m_Device->DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, DynamicWritesInTheStampedFrameMoveTheBufferAndKeepItsContents)
{
    const uint8_t initial[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    GfxBuffer* buffer = Make(8, 1, 0, initial);
    BufferMetal& metal = Metal(buffer);
    const uint8_t* before = metal.storage.contents + metal.storage.offset;
    // Initialization stamped the storage with the current frame, so this write has to move it.
    // Size 0 from offset 4 covers the last 4 of the 8 bytes.
    uint8_t* written = static_cast<uint8_t*>(m_Device->BeginBufferWrite(buffer, 4, 0));
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(metal.reallocated);
    // The pointer is 4 bytes into the storage, so stepping back 4 gives the start of the new
    // allocation.
    EXPECT_NE(written - 4, before);
    // Checked before anything is written, so all 8 bytes must have come from the copy.
    EXPECT_EQ(std::memcmp(written - 4, initial, 8), 0);
    written[0] = 50;
    m_Device->EndBufferWrite(buffer, 4);
    // The flag describes only the open write and is cleared when that write ends.
    EXPECT_FALSE(metal.reallocated);

    // Static buffers are written in place, twice in one frame too.
    GfxBuffer* fixed = Make(8, 0, 0, initial);
    uint8_t* first = static_cast<uint8_t*>(m_Device->BeginBufferWrite(fixed, 0, 8));
    m_Device->EndBufferWrite(fixed, 8);
    uint8_t* second = static_cast<uint8_t*>(m_Device->BeginBufferWrite(fixed, 0, 8));
    m_Device->EndBufferWrite(fixed, 8);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(Metal(fixed).reallocated);
    m_Device->DeleteBuffer(fixed);
    m_Device->DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, AWriteOutsideTheStorageIsLoggedAndRefused)
{
    GfxBuffer* buffer = Make(16, 0);
    LogRecorder log;
    // The cases are: an offset at the very end, where size 0 has nothing to cover; one byte too
    // many from the middle; one byte too many from the start; and an offset so large that adding 8
    // would wrap around to 3 and look valid.
    const struct
    {
        size_t offset;
        size_t size;
    } cases[] = {{16, 0}, {8, 9}, {0, 17}, {SIZE_MAX - 4, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(m_Device->BeginBufferWrite(buffer, c.offset, c.size), nullptr) << c.offset << "+" << c.size;
    // One message per refused write.
    EXPECT_EQ(log.WithPrefix("Metal: buffer write of").size(), 4u);
    EXPECT_NE(m_Device->BeginBufferWrite(buffer, 8, 8), nullptr);
    m_Device->DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, ACPUReadOfDataTheOpenBufferWritesSubmitsAndWaitsFirst)
{
    GfxBuffer* buffer = Make(16, 0, GfxBufferDesc::kFlagRandomWriteMask & 0x4, nullptr, 3);
    BufferMetal& metal = Metal(buffer);
    // Holding a reference here keeps the command buffer available for the status check after the
    // pending pointer is reset.
    std::shared_ptr<MTLCommandBuffer> frame = Encoder().CommandBuffer();
    // Sets by hand what GPU work recorded in the open command buffer would leave behind.
    metal.pendingDataCommandBuffer = frame;
    metal.gpuWritten = true;
    metal.WaitForPendingData();
    // The buffer was still being recorded, so reaching this status takes both the submission and
    // the wait.
    EXPECT_EQ(frame->Status(), MTLCommandBufferStatusCompleted);
    EXPECT_EQ(metal.pendingDataCommandBuffer, nullptr);
    EXPECT_FALSE(metal.gpuWritten);
    ASSERT_NE(Encoder().CommandBuffer(), nullptr);
    // Submitting ends the old command buffer, so a new one must be open for the rest of the frame.
    EXPECT_NE(Encoder().CommandBuffer(), frame);
    m_Device->DeleteBuffer(buffer);
}
}

namespace
{
TEST_F(BufferMetalTest, UploadsAreCountedByKindWhenDataArrives)
{
    // The device's own buffers were uploaded as it was made.
    const GfxDeviceMetal::BufferUploadCount before[2] = {m_Device->GetBufferUploads(0), m_Device->GetBufferUploads(1)};
    const uint8_t bytes[64] = {};
    GfxBuffer* empty = Make(64, 0);
    EXPECT_EQ(m_Device->GetBufferUploads(0).count, before[0].count) << "no data, no upload";
    GfxBuffer* vertices = Make(64, 0, 0, bytes);
    m_Device->UpdateBuffer(vertices, bytes, 0);
    GfxBufferDesc desc;
    desc.size = 32;
    desc.target = GfxBufferDesc::kTargetIndex;
    desc.mode = 1;
    GfxBuffer* indices = m_Device->CreateBuffer(desc);
    // Initializing without data is not an upload, so only the write below counts for the index
    // buffer.
    m_Device->InitializeBuffer(indices, nullptr, 0);
    ASSERT_NE(m_Device->BeginBufferWrite(indices, 0, 32), nullptr);
    // Ends with 12 bytes although 32 were opened; the count must follow the bytes reported here.
    m_Device->EndBufferWrite(indices, 12);

    EXPECT_EQ(m_Device->GetBufferUploads(0).count, before[0].count + 2);
    // 64 bytes from the initialization and 64 from the update.
    EXPECT_EQ(m_Device->GetBufferUploads(0).bytes, before[0].bytes + 128);
    EXPECT_EQ(m_Device->GetBufferUploads(1).count, before[1].count + 1);
    EXPECT_EQ(m_Device->GetBufferUploads(1).bytes, before[1].bytes + 12);
    for (GfxBuffer* buffer : {empty, vertices, indices})
        m_Device->DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, ReadbackRecordsComeFromThePoolAndGoBackToIt)
{
    GfxAsyncReadbackData* first = m_Device->CreateAsyncReadbackData();
    GfxAsyncReadbackData* second = m_Device->CreateAsyncReadbackData();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->status, int32_t(GfxAsyncReadbackData::kStatusFailed)) << "not yet requested";
    m_Device->DeleteAsyncReadbackData(first);
    // The second record is still in use, so the only block just returned to the pool is the first
    // one's.
    EXPECT_EQ(m_Device->CreateAsyncReadbackData(), first) << "the block freed last is reused first";
    m_Device->DeleteAsyncReadbackData(first);
    m_Device->DeleteAsyncReadbackData(second);
    // Deleting null must be accepted and do nothing.
    m_Device->DeleteAsyncReadbackData(nullptr);
}
}
