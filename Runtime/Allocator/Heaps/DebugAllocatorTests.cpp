/*
 * Checks where DebugAllocator places a block, what its header and statistics hold, how the guard
 * modes behave, and which pointers it claims. The layout test reads the header at fixed byte
 * offsets and repeats the size formula, so a change to either has to be made here as well. Writes
 * meant to fault run in death tests, in a child process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "Runtime/Allocator/Heaps/DebugAllocator.h"

namespace
{
uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// Writes one byte right behind a block of the given guard mode.
void OverrunByOneByte(int guardMode)
{
    DebugAllocator heap("TEST_DEBUG");
    heap.SetGuardMode(guardMode);
    // 64 bytes at alignment 16 end exactly at the guard page, so block[64] is its first byte;
    // volatile keeps the store from being optimised away.
    volatile char* block = static_cast<char*>(heap.Allocate(64, 16));
    block[64] = 1;
    heap.Deallocate(const_cast<char*>(block));
}
}

TEST(DebugAllocator, BlockEndsRightBeforeItsGuardPage)
{
    DebugAllocator heap("TEST_DEBUG");
    const uint64_t page = static_cast<uint64_t>(getpagesize());
    // The last three sizes are not multiples of their alignment and leave gaps of 15, 28 and 240
    // bytes before the guard.
    const struct { uint64_t size; uint64_t alignment; } cases[] = {
        { 64, 16 }, { 4096, 16 }, { 1, 16 }, { 100, 64 }, { 10000, 256 },
    };
    for (const auto& row : cases)
    {
        char* pointer = static_cast<char*>(heap.Allocate(row.size, row.alignment));
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(Address(pointer) % row.alignment, 0u);
        // The gap is smaller than the alignment, so adding alignment - 1 reaches into the guard
        // page and the mask finds its start.
        uintptr_t guardPage = (Address(pointer) + row.size + row.alignment - 1) & ~(page - 1);
        EXPECT_LT(guardPage - (Address(pointer) + row.size), row.alignment) << row.size;

        uint64_t size;
        uint16_t offset, beyondSize;
        uint32_t tag;
        memcpy(&size, pointer - 16, 8);
        memcpy(&offset, pointer - 8, 2);
        memcpy(&beyondSize, pointer - 6, 2);
        memcpy(&tag, pointer - 4, 4);
        uint64_t total = (row.size + row.alignment + 2 * page + 15) & ~(page - 1);
        EXPECT_EQ(size, row.size);
        EXPECT_EQ((Address(pointer) - offset) % page, 0u);
        EXPECT_EQ(guardPage + page - (Address(pointer) - offset), total);
        EXPECT_EQ(beyondSize, total - row.size);
        EXPECT_EQ(tag, 0xD09F00Du);
        EXPECT_EQ(heap.GetPtrSize(pointer), row.size);
        EXPECT_EQ(heap.GetReservedBytes(), total);
        EXPECT_EQ(heap.GetBookkeepingBytes(), total - row.size);
        // Would fault if the block reached into its guard page.
        memset(pointer, 0x77, row.size);
        heap.Deallocate(pointer);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
    }
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
}

TEST(DebugAllocatorDeathTest, WritingPastABlockFaultsUnderAGuard)
{
    // This style runs the test binary anew for the child instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(OverrunByOneByte(2), "");
    EXPECT_DEATH(OverrunByOneByte(1), "");
}

TEST(DebugAllocator, UnguardedBlockCanBeOverrun)
{
    DebugAllocator heap("TEST_DEBUG");
    // Has to be set before Allocate, which is where the guard page gets its protection.
    heap.SetGuardMode(0);
    volatile char* block = static_cast<char*>(heap.Allocate(64, 16));
    block[64] = 1;
    EXPECT_EQ(block[64], 1);
    heap.Deallocate(const_cast<char*>(block));
}

TEST(DebugAllocator, ReadOnlyGuardCanBeRead)
{
    DebugAllocator heap("TEST_DEBUG");
    heap.SetGuardMode(1);
    volatile char* block = static_cast<char*>(heap.Allocate(64, 16));
    // Anonymous mappings start zero-filled, and the guard page was never written.
    EXPECT_EQ(block[64], 0);
    heap.Deallocate(const_cast<char*>(block));
}

TEST(DebugAllocator, ContainsOnlyItsOwnBlocks)
{
    DebugAllocator heap("TEST_DEBUG");
    char* pointer = static_cast<char*>(heap.Allocate(256, 16));
    // Zeroed so that the bytes before pointer + 16, read as a header, hold no tag.
    memset(pointer, 0, 256);
    void* fromMalloc = malloc(256);
    // Looking 16 bytes in keeps a possible header read inside the array.
    alignas(16) char onStack[64] = {};

    EXPECT_TRUE(heap.Contains(pointer));
    EXPECT_FALSE(heap.Contains(pointer + 16));
    EXPECT_FALSE(heap.Contains(nullptr));
    EXPECT_FALSE(heap.Contains(fromMalloc));
    EXPECT_FALSE(heap.Contains(onStack + 16));
    EXPECT_EQ(heap.GetPtrSize(nullptr), 0u);
    heap.Deallocate(pointer);
    free(fromMalloc);
}

TEST(DebugAllocator, ReallocateCopiesIntoAFreshMapping)
{
    DebugAllocator heap("TEST_DEBUG");
    char* pointer = static_cast<char*>(heap.Allocate(100, 16));
    memset(pointer, 0x19, 100);
    // Grows, shrinks, then keeps the size: even an equal size must move.
    const uint64_t sizes[] = { 5000, 40, 40 };
    uint64_t kept = 100;
    for (uint64_t size : sizes)
    {
        char* moved = static_cast<char*>(heap.Reallocate(pointer, size, 16));
        ASSERT_NE(moved, nullptr);
        EXPECT_NE(moved, pointer);
        for (uint64_t offset = 0; offset < (kept < size ? kept : size); ++offset)
            ASSERT_EQ(moved[offset], 0x19);
        EXPECT_EQ(heap.GetPtrSize(moved), size);
        EXPECT_EQ(heap.GetAllocationCount(), 1);
        // Refilled to the full new size, so the next round can check all the bytes it should keep.
        memset(moved, 0x19, size);
        kept = size;
        pointer = moved;
    }
    heap.Deallocate(pointer);
    void* fresh = heap.Reallocate(nullptr, 10, 16);
    EXPECT_TRUE(heap.Contains(fresh));
    heap.Deallocate(fresh);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
}
