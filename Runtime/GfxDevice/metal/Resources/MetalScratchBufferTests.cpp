/*
 * Runs scratch rings through whole frames without a GPU, by setting the current and completed
 * frame indices by hand. Each test builds a ring, allocates from it and steps time with NextFrame,
 * then checks offsets, labels, queue length and the device's live object count. The frame indices,
 * the device pointer and the retired list are global, so SetUp and TearDown put them into a known
 * state around every test.
 */
#include "Runtime/GfxDevice/metal/Resources/MetalScratchBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"

namespace
{
const uint32_t kMiB = 1u << 20;

// Scratch rings on a stand-in device of their own; the test moves the frame and completed
// frame indices itself.
class MetalScratchBufferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // With frame 1 current and 0 completed, a buffer used in frame 1 stays busy until the
        // completed index reaches 2.
        SetMetalDevice(&m_Device);
        MetalFrameIndex = 1;
        MetalCompletedFrameIndex = 0;
    }
    void TearDown() override
    {
        // Rings local to a test body are gone by now and may have left a buffer on the retired
        // list. That list is static and would carry it into the next test.
        ReleaseRetiredScratchBuffers(true);
        SetMetalDevice(nullptr);
        MetalFrameIndex = 0;
        MetalCompletedFrameIndex = 0;
    }
    // Begins a new frame; the GPU has completed everything before `completed`.
    void NextFrame(MetalScratchBuffer& scratch, uint32_t completed)
    {
        ++MetalFrameIndex;
        MetalCompletedFrameIndex = completed;
        scratch.NewFrame();
    }

    MTLDeviceConfiguration Configuration()
    {
        MTLDeviceConfiguration configuration;
        // Below the ring's own limit of 2^31 bytes, so a request can pass the ring's check and
        // still be refused by the device.
        configuration.maxBufferLength = 64ull << 20;
        return configuration;
    }

    MTLDevice m_Device {Configuration()};
};

TEST_F(MetalScratchBufferTest, AllocationsBumpThroughOneBufferOfTheMinimumSize)
{
    MetalScratchBuffer scratch(0, 4 * kMiB, 16, 4);
    ScratchAllocation first;
    uint8_t* contents = scratch.Allocate(100, 16, &first);
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(first.buffer, nullptr);
    EXPECT_EQ(first.buffer->Length(), 4 * kMiB);
    EXPECT_EQ(first.buffer->Label(), "ScratchBuffer0_0");
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(first.frame, 1u);
    EXPECT_EQ(contents, first.buffer->Contents());
    ScratchAllocation second;
    // The first 100 bytes round up to 112. This allocation ends at 212, where the unaligned one
    // below starts.
    EXPECT_EQ(scratch.Allocate(100, 16, &second), contents + 112);
    EXPECT_EQ(second.offset, 112u);
    EXPECT_EQ(second.buffer, first.buffer);
    EXPECT_EQ(scratch.Allocate(8, 0, nullptr), contents + 212);
}

TEST_F(MetalScratchBufferTest, LargeRequestsRoundToAPowerOfTwoAndImpossibleOnesGiveNull)
{
    MetalScratchBuffer scratch(1, 4 * kMiB, 16, 4);
    ScratchAllocation large;
    ASSERT_NE(scratch.Allocate(5 * kMiB, 1, &large), nullptr);
    EXPECT_EQ(large.buffer->Length(), 8 * kMiB);
    EXPECT_EQ(large.buffer->Label(), "ScratchBuffer1_0");

    // Above what any power of two of 32 bits holds, and above what the device makes.
    ScratchAllocation untouched;
    EXPECT_EQ(scratch.Allocate((1ull << 31) + 1, 1, &untouched), nullptr);
    EXPECT_EQ(scratch.Allocate(1ull << 33, 1, &untouched), nullptr);
    EXPECT_EQ(scratch.Allocate(128 * kMiB, 1, &untouched), nullptr);
    EXPECT_EQ(untouched.buffer, nullptr);
    // The failed requests queued the 8 MiB buffer and left no current one, so this request has to
    // make a new buffer.
    ASSERT_NE(scratch.Allocate(16, 1, &untouched), nullptr);
}

TEST_F(MetalScratchBufferTest, ANewFrameRetiresAHalfFullBufferAtItsFirstRequest)
{
    MetalScratchBuffer scratch(0, 4 * kMiB, 16, 4);
    ScratchAllocation first;
    scratch.Allocate(2 * kMiB, 1, &first);
    NextFrame(scratch, 0);
    ScratchAllocation second;
    // These 16 bytes would fit in the 2 MiB left over; the changed frame index alone forces a new
    // buffer.
    scratch.Allocate(16, 1, &second);
    EXPECT_NE(second.buffer, first.buffer);
    EXPECT_EQ(second.offset, 0u);
    EXPECT_EQ(scratch.QueuedCount(), 1u);
}

TEST_F(MetalScratchBufferTest, AFreeBufferIsReusedOnceTheQueueReachesItsTarget)
{
    // One buffer a frame: a target of three queued buffers; the GPU completes each frame at once.
    MetalScratchBuffer scratch(0, 1024, 16, 4);
    // Comparing raw pointers works because the ring keeps its three buffers alive, so no address
    // is handed out again.
    std::vector<MTLBuffer*> made;
    for (int frame = 0; frame < 6; ++frame)
    {
        ScratchAllocation allocation;
        scratch.Allocate(16, 1, &allocation);
        made.push_back(allocation.buffer.get());
        // The index is read before NextFrame raises it. The buffer of frame 1 therefore sees a
        // completed index of 1 in frame 2, and is free only from frame 3.
        NextFrame(scratch, MetalFrameIndex);
    }
    EXPECT_EQ(scratch.TargetQueued(), 3);
    EXPECT_EQ(made[3], made[0]) << "the fourth frame finds three queued and takes the oldest";
    EXPECT_EQ(made[4], made[1]);
    EXPECT_EQ(m_Device.LiveObjectCount(), 3);
}

TEST_F(MetalScratchBufferTest, WithSixteenBusyBuffersTheOldestIsMadeAnew)
{
    MetalScratchBuffer scratch(0, 1024, 16, 4);
    for (int frame = 0; frame < 16; ++frame)
    {
        ASSERT_NE(scratch.Allocate(16, 1, nullptr), nullptr);
        NextFrame(scratch, 0);
    }
    EXPECT_EQ(m_Device.LiveObjectCount(), 16);
    // The request retires the current buffer: sixteen queued, all busy.
    ScratchAllocation next;
    ASSERT_NE(scratch.Allocate(16, 1, &next), nullptr);
    // Labels count the buffers made, 0 to 15 so far, so 16 shows that a new one was created.
    EXPECT_EQ(next.buffer->Label(), "ScratchBuffer0_16");
    EXPECT_EQ(scratch.QueuedCount(), 15u);
    EXPECT_EQ(m_Device.LiveObjectCount(), 16) << "the oldest buffer was replaced, not added";
}

TEST_F(MetalScratchBufferTest, TrimReleasesAThirdOfTheIdleBuffersEverySixtyFrames)
{
    // One new buffer a frame for 11 frames while the GPU completes nothing: ten queued, a target
    // of three queued buffers.
    MetalScratchBuffer scratch(0, 1024, 16, 4);
    for (int frame = 0; frame < 11; ++frame)
    {
        ASSERT_NE(scratch.Allocate(1024, 1, nullptr), nullptr);
        NextFrame(scratch, 0);
    }
    EXPECT_EQ(scratch.QueuedCount(), 10u);
    EXPECT_EQ(scratch.TargetQueued(), 3);
    // Then all of them idle; the trim runs at the 60th frame.
    for (int frame = 11; frame < 59; ++frame)
        NextFrame(scratch, MetalFrameIndex + 1);
    // NewFrame has run 59 times: 11 in the first loop and 48 in the second.
    EXPECT_EQ(scratch.QueuedCount(), 10u);
    NextFrame(scratch, MetalFrameIndex + 1);
    // All ten queued buffers are free, so (10 - 1) / 3 = 3 go. The 7 left are above both the 4 to
    // keep and the target of 3.
    EXPECT_EQ(scratch.QueuedCount(), 7u);
    EXPECT_EQ(m_Device.LiveObjectCount(), 8) << "seven queued and the current";
}

TEST_F(MetalScratchBufferTest, ResetHandsABusyCurrentBufferToTheRetiredList)
{
    {
        MetalScratchBuffer scratch(0, 1024, 16, 4);
        scratch.Allocate(16, 1, nullptr);
    }
    // The buffer's frame 1 is not below the completed index 0, so the destructor's Reset retired
    // it instead of freeing it.
    EXPECT_EQ(GetRetiredScratchBufferCount(), 1u);
    MetalFrameIndex = 9;
    ReleaseRetiredScratchBuffers(false);
    EXPECT_EQ(GetRetiredScratchBufferCount(), 1u) << "not a frame divisible by 10";
    MetalFrameIndex = 10;
    // Has to be 2, since a completed index of 1 would still leave the buffer of frame 1 busy.
    MetalCompletedFrameIndex = 2;
    ReleaseRetiredScratchBuffers(false);
    EXPECT_EQ(GetRetiredScratchBufferCount(), 0u);
    EXPECT_EQ(m_Device.LiveObjectCount(), 0);
}
}
