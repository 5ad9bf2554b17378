/*
 * Tests compute buffers against a device that notes each call as a line of text, and compares
 * those lines. Ids count up from 1 in each device scope, so the order in which a test constructs
 * its buffers fixes the numbers in its expected lines. Tests clear the notes after construction to
 * keep creation out of the comparison. The last test runs the same work with and without a render
 * thread and expects the same lines from both.
 */
#include "Runtime/GfxDevice/ComputeBuffer.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/ComputeDispatchDevice.h"

namespace
{
class ComputeBufferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The scope sets up a device of its own, so the test is skipped if one exists already.
        // m_Scope then stays null, which the reset in TearDown accepts.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Scope = std::make_unique<ScopedComputeDispatchDevice>(false);
    }
    void TearDown() override { m_Scope.reset(); }

    // Valid only once SetUp has made the scope, which is the case in any test body that runs.
    ComputeDispatchDevice& Device() { return *m_Scope->real; }

    std::unique_ptr<ScopedComputeDispatchDevice> m_Scope;
    LogRecorder m_Log;
};
}

TEST_F(ComputeBufferTest, ItsGPUBufferTakesTheSizeAnIdAndTheUsageOfItsType)
{
    // The type's low bits move up by three: append is 2 << 3 = 0x10 plus the structured bit 0x4,
    // and raw is 1 << 3 = 0x8 without it.
    const struct { uint32_t type; uint32_t usage; } cases[] = {
        {0, 0x4}, {ComputeBuffer::kTypeRaw, 0x8}, {ComputeBuffer::kTypeAppend, 0x14}, {ComputeBuffer::kTypeCounter, 0x24},
        {ComputeBuffer::kTypeIndirectArguments, 0x40}, {ComputeBuffer::kTypeIndirectArguments | ComputeBuffer::kTypeRaw, 0x48},
    };
    uint32_t id = 0;
    for (const auto& c : cases)
    {
        Device().calls.clear();
        {
            // The inner block destroys the buffer before the notes are compared, so the delete and
            // free lines belong to the expected list.
            ComputeBuffer buffer(10, 16, c.type);
            // The device gives each new buffer the next number, although the previous id has been
            // freed by then.
            ++id;
            EXPECT_EQ(buffer.GetBufferID(), id);
            ASSERT_NE(buffer.GetBuffer(), nullptr);
            EXPECT_EQ(ComputeBuffer::GetFirst(), &buffer);
        }
        char created[96];
        snprintf(created, sizeof(created), "CreateBuffer size 160 stride 16 flags %x id %u", c.usage, id);
        const std::vector<std::string> expected = {"CreateComputeBufferID " + std::to_string(id), created, "InitializeBuffer " + std::to_string(id) + " null 0",
            "DeleteBuffer " + std::to_string(id), "FreeComputeBufferID " + std::to_string(id)};
        EXPECT_EQ(Device().calls, expected) << c.type;
    }
    EXPECT_EQ(ComputeBuffer::GetFirst(), nullptr);
}

TEST_F(ComputeBufferTest, WithoutComputeOrWithATooLargeSizeThereIsNoGPUBuffer)
{
    {
        // 2^30 elements of 16 bytes make 2^34 bytes, beyond 32 bits. The refusal comes before an
        // id is requested, so the device sees no call at all.
        ComputeBuffer huge(uint64_t(1) << 30, 16, 0);
        EXPECT_EQ(huge.GetBuffer(), nullptr);
        EXPECT_EQ(m_Log.OfType(kLogTypeError).size(), 1u);
        // Compute support is taken away only now. Had it been missing earlier, the huge buffer
        // would have returned before the size check and logged no error.
        GetGraphicsCaps().shaderCapabilities &= ~uint32_t(kShaderCapabilityCompute);
        ComputeBuffer unsupported(4, 4, 0);
        EXPECT_EQ(unsupported.GetBuffer(), nullptr);
        EXPECT_EQ(unsupported.GetBufferID(), 0u);
        // The address of huge merely serves as a non-null pointer; the null GPU buffer ends the
        // call before the data is read.
        unsupported.SetData(Device(), &huge, 4, 0);
        unsupported.SetCounterValue(1);
        ComputeBuffer::CopyCount(&unsupported, &huge, 0);
    }
    // Checked after the block so that the two destructors are covered as well: with no buffer and
    // no id they have nothing to give back.
    EXPECT_TRUE(Device().calls.empty());
}

TEST_F(ComputeBufferTest, SetDataUploadsTheWholeElementsThatFitFromAnElementBoundary)
{
    ComputeBuffer buffer(4, 16, 0);
    uint8_t bytes[80];
    for (uint8_t i = 0; i < 80; ++i)
        bytes[i] = i;
    // The upload text is the size and then the offset, and null means that no call is expected.
    // The buffer is 4 x 16 = 64 bytes, so offset 64 is already outside.
    const struct { const void* data; size_t size; size_t offset; const char* upload; } cases[] = {
        {bytes, 10, 0, nullptr},           // less than one element
        {bytes, 40, 16, "32 16"},          // rounded down to two elements
        {bytes, 80, 32, "32 32"},          // cut at the end
        {bytes, 16, 8, nullptr},           // not on an element
        {bytes, 16, 64, nullptr},          // past the end
        {nullptr, 16, 0, nullptr},
        {bytes, 0, 0, nullptr},
        {bytes, 64, 0, "64 0"},
    };
    for (const auto& c : cases)
    {
        Device().calls.clear();
        buffer.SetData(Device(), c.data, c.size, c.offset);
        const std::vector<std::string> uploads = Device().CallsStartingWith("SetComputeBufferData");
        if (c.upload == nullptr)
        {
            EXPECT_TRUE(uploads.empty()) << c.size << " at " << c.offset;
            continue;
        }
        ASSERT_EQ(uploads.size(), 1u) << c.size << " at " << c.offset;
        // Searching backwards from position 0 makes this a prefix test. The 1 is the buffer's id,
        // and the bytes 00 01 02 show that the data is read from its start whatever the offset in
        // the buffer.
        EXPECT_EQ(uploads[0].rfind("SetComputeBufferData 1 " + std::string(c.upload) + " 000102", 0), 0u) << uploads[0];
    }
}

TEST_F(ComputeBufferTest, CountersAreSetAndCopiedOnlyForAppendAndCounterBuffers)
{
    // The ids in the expected lines follow this order: plain 1, append 2, counter 3, arguments 4.
    ComputeBuffer plain(4, 4, 0);
    ComputeBuffer append(4, 4, ComputeBuffer::kTypeAppend);
    ComputeBuffer counter(4, 4, ComputeBuffer::kTypeCounter);
    ComputeBuffer arguments(3, 4, ComputeBuffer::kTypeIndirectArguments);
    Device().calls.clear();
    plain.SetCounterValue(5);
    append.SetCounterValue(6);
    counter.SetCounterValue(7);
    // A source without a counter is dropped silently, and so is the null source below; the empty
    // log at the end confirms both.
    ComputeBuffer::CopyCount(&plain, &arguments, 0);
    ComputeBuffer::CopyCount(&append, &arguments, 4);
    ComputeBuffer::CopyCount(nullptr, &arguments, 4);
    const std::vector<std::string> expected = {"SetComputeBufferCounterValue 2 6", "SetComputeBufferCounterValue 3 7", "CopyComputeBufferCount 2 4 4"};
    EXPECT_EQ(Device().calls, expected);
    EXPECT_TRUE(m_Log.entries.empty());

    // An offset off the 4-byte grid is warned about and copied all the same; one past the end
    // is refused.
    const struct { uint32_t offset; const char* message; const char* copy; } cases[] = {
        {6, "dstOffsetBytes must be a multiple of 4", "CopyComputeBufferCount 3 4 6"},
        {9, "CopyCount: destination offset 9 is past the end of the buffer", nullptr},
    };
    // The destination has 3 x 4 = 12 bytes: 6 + 4 = 10 fits, 9 + 4 = 13 does not. Offset 9 is off
    // the grid too and gets the warning as well, so only messages with the expected prefix are
    // counted.
    for (const auto& c : cases)
    {
        Device().calls.clear();
        m_Log.entries.clear();
        ComputeBuffer::CopyCount(&counter, &arguments, c.offset);
        EXPECT_EQ(m_Log.WithPrefix(c.message).size(), 1u) << c.offset;
        EXPECT_EQ(Device().calls, c.copy != nullptr ? std::vector<std::string>{c.copy} : std::vector<std::string>{}) << c.offset;
    }
}

TEST(ComputeBufferThreaded, DataAndCountersReachTheRealDeviceAlikeDirectlyAndThroughTheRenderThread)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    std::vector<std::string> runs[2];
    for (int32_t threaded = 0; threaded < 2; ++threaded)
    {
        ScopedComputeDispatchDevice scope(threaded != 0);
        {
            // The buffers live in an inner block so that they are destroyed before the scope ends
            // and its device goes away.
            ComputeBuffer counter(2, 8, ComputeBuffer::kTypeCounter);
            ComputeBuffer counts(4, 4, 0);
            const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
            counter.SetData(GetGfxDevice(), bytes, sizeof(bytes), 0);
            counter.SetCounterValue(3);
            ComputeBuffer::CopyCount(&counter, &counts, 8);
        }
        // The scope is ended before its notes are read, so that the threaded run has finished its
        // work by then.
        scope.End();
        // The render thread's part of the notes; buffers and ids are made on the calling thread.
        for (const std::string& line : scope.calls)
        {
            if (line.rfind("SetCompute", 0) == 0 || line.rfind("CopyCompute", 0) == 0)
                runs[threaded].push_back(line);
        }
    }
    // The upload fills all 2 x 8 bytes of buffer 1, and the counter goes to byte 8 of buffer 2,
    // which has 16 bytes.
    const std::vector<std::string> expected = {"SetComputeBufferData 1 16 0 0102030405060708090a0b0c0d0e0f10", "SetComputeBufferCounterValue 1 3",
        "CopyComputeBufferCount 1 2 8"};
    EXPECT_EQ(runs[0], expected);
    EXPECT_EQ(runs[1], expected);
}
