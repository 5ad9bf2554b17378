/*
 * Exercises the heap behind global new with real blocks, checking alignment, exact sizes,
 * ownership and the survival of data across resizes. Ownership is probed with pointers from
 * malloc, another heap, a static array and the inside of a block, and refused calls are confirmed
 * through the captured console text. Each test builds its own heap and passes each surviving block
 * back to whichever allocator made it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/Heaps/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"
#include "Runtime/Allocator/Heaps/VorelDefaultAllocator.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

bool HoldsByte(const void* pointer, size_t size, unsigned char value)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(pointer);
    for (size_t offset = 0; offset < size; ++offset)
        if (bytes[offset] != value)
            return false;
    return true;
}
}

TEST(IphoneNewLabelAllocator, BlocksAreAlignedOwnedAndSized)
{
    IphoneNewLabelAllocator heap("TEST_NEW");
    // Alignments above 16 take the posix_memalign path. The zero-size row still yields an owned
    // block, because the system is asked for the 16 header bytes.
    const struct { uint64_t size; uint64_t alignment; } cases[] = {
        { 1, 16 }, { 4, 16 }, { 100, 32 }, { 1000, 64 }, { 5000, 4096 }, { 0, 16 },
    };
    for (const auto& row : cases)
    {
        void* pointer = heap.Allocate(row.size, row.alignment);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(Address(pointer) % row.alignment, 0u) << row.alignment;
        EXPECT_TRUE(heap.Contains(pointer));
        EXPECT_EQ(heap.GetPtrSize(pointer), row.size);
        memset(pointer, 0x6B, row.size);
        heap.Deallocate(pointer);
    }
    // This heap does no counting, so the counters read zero at any time, not just after the blocks
    // are freed.
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
}

TEST(IphoneNewLabelAllocator, ForeignPointersAreNeitherOwnedNorFreed)
{
    IphoneNewLabelAllocator heap("TEST_NEW");
    VorelDefaultAllocator<LowLevelAllocator> defaultHeap("TEST_DEFAULT");
    void* fromMalloc = malloc(64);
    void* fromDefault = defaultHeap.Allocate(64, 16);
    alignas(16) static char notAHeapBlock[64];
    char* own = static_cast<char*>(heap.Allocate(64, 16));

    // The array pointer and own + 16 are both multiples of 16, so the alignment test lets them
    // through and the tag comparison has to reject them.
    const void* foreignPointers[] = { fromMalloc, fromDefault, notAHeapBlock + 16, own + 16 };
    for (const void* foreign : foreignPointers)
    {
        EXPECT_FALSE(heap.Contains(foreign));
        EXPECT_EQ(heap.GetPtrSize(foreign), 0u);
    }
    EXPECT_FALSE(heap.Contains(nullptr));

    ConsoleCapture console;
    heap.Deallocate(fromMalloc);
    EXPECT_TRUE(console.Contains("TEST_NEW: freeing a pointer it does not own."));
    console.Clear();
    // A refused resize leaves the block alone, so fromDefault remains valid and is still the
    // default heap's to free.
    EXPECT_EQ(heap.Reallocate(fromDefault, 128, 16), nullptr);
    EXPECT_TRUE(console.Contains("TEST_NEW: reallocating a pointer it does not own."));
    // Both are still intact and freed by their owners.
    memset(fromMalloc, 1, 64);
    free(fromMalloc);
    defaultHeap.Deallocate(fromDefault);
    heap.Deallocate(own);
}

TEST(IphoneNewLabelAllocator, ReallocateKeepsDataAcrossSizesAndAlignments)
{
    IphoneNewLabelAllocator heap("TEST_NEW");
    // The first two rows keep alignment 16 and go through realloc. The others allocate, copy and
    // free: 16 to 64 needs a stricter alignment, while 64 to 16 moves because the old block's
    // offset is not 16.
    const struct { uint64_t from; uint64_t fromAlignment; uint64_t to; uint64_t toAlignment; } cases[] = {
        { 100, 16, 100000, 16 }, { 100000, 16, 10, 16 }, { 100, 16, 300, 64 },
        { 300, 64, 50, 16 }, { 64, 256, 4000, 256 },
    };
    for (const auto& row : cases)
    {
        void* pointer = heap.Allocate(row.from, row.fromAlignment);
        memset(pointer, 0x2E, row.from);
        void* resized = heap.Reallocate(pointer, row.to, row.toAlignment);
        ASSERT_NE(resized, nullptr);
        EXPECT_EQ(Address(resized) % row.toAlignment, 0u);
        EXPECT_TRUE(HoldsByte(resized, row.from < row.to ? row.from : row.to, 0x2E)) << row.from << " -> " << row.to;
        EXPECT_TRUE(heap.Contains(resized));
        EXPECT_EQ(heap.GetPtrSize(resized), row.to);
        heap.Deallocate(resized);
    }
    // A null pointer turns Reallocate into Allocate.
    void* fresh = heap.Reallocate(nullptr, 32, 16);
    EXPECT_TRUE(heap.Contains(fresh));
    // Size zero frees the block and returns null, so fresh must not be freed again.
    EXPECT_EQ(heap.Reallocate(fresh, 0, 16), nullptr);
}
