#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Temporary/StackAllocator.h"
#include "Runtime/Allocator/Temporary/TLSAllocator.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"

namespace
{
constexpr uint64_t kOneMiB = 1024 * 1024;

uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

TLSAllocator<StackAllocator>& TemporaryAllocator()
{
    return *static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
}

// Tag of the job allocator's header word in front of a request it served.
uint32_t JobAllocatorTag(const void* pointer)
{
    uint64_t word;
    memcpy(&word, static_cast<const uint8_t*>(pointer) - 8, sizeof(word));
    return static_cast<uint32_t>((word >> 32) & 0xFFFFFFF);
}
}

TEST(StackAllocator, BlocksFreedBelowTheTopAreReleasedTogetherWithTheTop)
{
    StackAllocator stack(kOneMiB, kMemTempOverflow, "TEST_STACK");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(stack.GetBookkeepingBytes(), 48u);

    stack.Deallocate(b);
    EXPECT_EQ(stack.GetAllocatedBytes(), 400u);
    EXPECT_EQ(stack.GetAllocationCount(), 2);

    stack.Deallocate(c);
    EXPECT_EQ(stack.GetAllocatedBytes(), 100u);
    EXPECT_EQ(stack.GetAllocationCount(), 1);
    EXPECT_EQ(stack.GetBookkeepingBytes(), 16u);
    // The top is back at A: the next block takes B's place.
    EXPECT_EQ(stack.Allocate(50, 16), b);
    EXPECT_EQ(stack.GetPeakAllocatedBytes(), 600u);
}

TEST(StackAllocator, BlocksAreAlignedAndDoNotOverlap)
{
    StackAllocator stack(kOneMiB, kMemTempOverflow, "TEST_STACK");
    const struct { uint64_t size; uint64_t alignment; } cases[] = { { 1, 16 }, { 33, 32 }, { 100, 64 }, { 7, 256 }, { 4000, 16 } };
    uintptr_t previousEnd = 0;
    for (const auto& row : cases)
    {
        void* pointer = stack.Allocate(row.size, row.alignment);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(Address(pointer) % row.alignment, 0u) << row.alignment;
        EXPECT_GE(Address(pointer), previousEnd + 16) << "header room in front of each block";
        EXPECT_TRUE(stack.Contains(pointer));
        EXPECT_EQ(stack.GetPtrSize(pointer), row.size);
        memset(pointer, 0xEE, row.size);
        previousEnd = Address(pointer) + row.size;
    }
}

TEST(StackAllocator, RequestsThatDoNotFitGoToTheOverflowLabel)
{
    StackAllocator stack(4096, kMemTempOverflow, "TEST_STACK");
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    void* inStack = stack.Allocate(3000, 16);
    void* tooLargeForRoom = stack.Allocate(2000, 16);
    void* tooLargeForBlock = stack.Allocate(8192, 16);
    ASSERT_TRUE(inStack && tooLargeForRoom && tooLargeForBlock);

    EXPECT_EQ(stack.GetAllocatedBytes(), 3000u);
    EXPECT_EQ(stack.GetAllocationCount(), 1);
    for (void* pointer : { tooLargeForRoom, tooLargeForBlock })
    {
        EXPECT_TRUE(overflow->Contains(pointer));
        EXPECT_TRUE(stack.Contains(pointer));
    }
    EXPECT_EQ(stack.GetPtrSize(tooLargeForBlock), 8192u);

    ConsoleCapture console;
    stack.Deallocate(tooLargeForBlock);
    stack.Deallocate(tooLargeForRoom);
    stack.Deallocate(inStack);
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(stack.GetAllocatedBytes(), 0u);
    EXPECT_FALSE(stack.Contains(inStack)) << "an empty stack owns nothing";
}

TEST(StackAllocator, ReallocationGrowsTheTopInPlaceAndMovesBlocksBelowIt)
{
    StackAllocator stack(kOneMiB, kMemTempOverflow, "TEST_STACK");
    char* lower = static_cast<char*>(stack.Allocate(64, 16));
    char* top = static_cast<char*>(stack.Allocate(64, 16));
    memcpy(lower, "lower block", 12);

    EXPECT_EQ(stack.Reallocate(top, 10000, 16), top);
    EXPECT_EQ(stack.GetPtrSize(top), 10000u);
    EXPECT_EQ(stack.GetAllocatedBytes(), 10064u);

    EXPECT_EQ(stack.Reallocate(lower, 32, 16), lower) << "shrinking below the top stays in place";
    EXPECT_EQ(stack.GetAllocatedBytes(), 10032u);

    char* moved = static_cast<char*>(stack.Reallocate(lower, 128, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, lower);
    EXPECT_STREQ(moved, "lower block");
    EXPECT_EQ(stack.GetAllocatedBytes(), 10128u);
    EXPECT_EQ(stack.GetAllocationCount(), 2);

    char* large = static_cast<char*>(stack.Reallocate(moved, 2 * kOneMiB, 16));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(large));
    EXPECT_STREQ(large, "lower block");
    stack.Deallocate(large);
    stack.Deallocate(top);
    EXPECT_EQ(stack.GetAllocatedBytes(), 0u);
}

TEST(StackAllocator, MainThreadOverflowsIntoTempJobAlloc)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    StackAllocator* mainStack = TemporaryAllocator().GetCurrentAllocator();
    ASSERT_NE(mainStack, nullptr);
    EXPECT_EQ(mainStack->GetOverflowLabel(), MemLabelId(kMemTempJobAlloc));
    EXPECT_EQ(mainStack->GetReservedBytes(), kOneMiB);

    ConsoleCapture console;
    void* pointer = AllocateWithLabel(kOneMiB + 16, 16, kMemTempAlloc, 0, "", __LINE__);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(JobAllocatorTag(pointer), 0xD06F00Du);
    EXPECT_EQ(GetMemoryManager().FindAllocatorContaining(pointer), GetMemoryManager().GetAllocator(kMemTempJobAlloc));
    FreeWithLabel(pointer, kMemTempAlloc);
    EXPECT_EQ(console.Text(), "");
}

TEST(StackAllocator, OtherThreadsOverflowIntoTempOverflow)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    bool attached = false;
    MemLabelId overflowLabel;
    bool servedByOverflow = false;
    uint64_t stackBytesWhileOverflowLive = 1;
    uint64_t stackBytesForSmallRequest = 0;
    std::thread worker([&]() {
        GetMemoryManager().AttachThread(64 * 1024);
        StackAllocator* stack = TemporaryAllocator().GetCurrentAllocator();
        attached = stack != nullptr;
        if (!attached)
            return;
        overflowLabel = stack->GetOverflowLabel();
        void* large = AllocateWithLabel(128 * 1024, 16, kMemTempAlloc, 0, "", __LINE__);
        servedByOverflow = GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(large);
        stackBytesWhileOverflowLive = stack->GetAllocatedBytes();
        void* small = AllocateWithLabel(1000, 16, kMemTempAlloc, 0, "", __LINE__);
        stackBytesForSmallRequest = stack->GetAllocatedBytes();
        FreeWithLabel(small, kMemTempAlloc);
        FreeWithLabel(large, kMemTempAlloc);
        GetMemoryManager().DetachThread();
    });
    worker.join();

    ASSERT_TRUE(attached);
    EXPECT_EQ(overflowLabel, MemLabelId(kMemTempOverflow));
    EXPECT_TRUE(servedByOverflow);
    EXPECT_EQ(stackBytesWhileOverflowLive, 0u);
    EXPECT_EQ(stackBytesForSmallRequest, 1000u);
}
