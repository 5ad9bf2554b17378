/*
 * Checks the allocators by the addresses they return, the number and capacity of chained blocks,
 * and where the cursor stands. The chain cases use 4096-byte blocks, so the expected offsets and
 * block counts follow from that size and the requested alignment. Two shorter cases cover a fixed
 * buffer and a single heap piece.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"

using anvora::memory::ChainedAllocator;
using anvora::memory::HeapAllocator;
using anvora::memory::InPlaceAllocator;

namespace
{
size_t BlockCount(const ChainedAllocator& allocator)
{
    size_t count = 0;
    for (const ChainedAllocator::Block* block = allocator.GetFirstBlock(); block != nullptr; block = block->next)
        ++count;
    return count;
}

uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}
}

// Each 100-byte piece takes 112 bytes once the next start is aligned to 16. The 36th starts at 35
// * 112 = 3920 and ends at 4020; a 37th would start at 4032 and end at 4132, past 4096.
TEST(ChainedAllocator, ThirtySixAlignedRequestsFillOneBlockAndTheNextChains)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    void* first = allocator.Allocate(100, 16);
    ASSERT_NE(nullptr, first);
    const ChainedAllocator::Block* block = allocator.GetFirstBlock();
    EXPECT_EQ(4096u, block->capacity);
    EXPECT_EQ(0u, Address(block->dataStart) % 16);
    EXPECT_EQ(block->dataStart, first);
    for (int request = 1; request < 36; ++request)
    {
        void* pointer = allocator.Allocate(100, 16);
        EXPECT_EQ(Address(block->dataStart) + 112u * request, Address(pointer)) << request;
    }
    EXPECT_EQ(1u, BlockCount(allocator));
    void* chained = allocator.Allocate(100, 16);
    EXPECT_EQ(2u, BlockCount(allocator));
    EXPECT_EQ(allocator.GetLastBlock()->dataStart, chained);
    EXPECT_EQ(4096u, allocator.GetLastBlock()->capacity);
}

TEST(ChainedAllocator, LargeRequestMakesABlockOfItsOwnSize)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    EXPECT_NE(nullptr, allocator.Allocate(10000, 16));
    EXPECT_EQ(10000u, allocator.GetFirstBlock()->capacity);
}

TEST(ChainedAllocator, ReservedBlockServesExactlyTheReservedBytes)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    allocator.Reserve(3000);
    ASSERT_NE(nullptr, allocator.GetFirstBlock());
    EXPECT_EQ(3000u, allocator.GetFirstBlock()->capacity);
    EXPECT_EQ(allocator.GetFirstBlock()->dataStart, allocator.Allocate(3000, 16));
    EXPECT_EQ(1u, BlockCount(allocator));
    // The cursor stands at the block's end, so even one unaligned byte needs a new block, which is
    // back at the regular size.
    allocator.Allocate(1, 1);
    EXPECT_EQ(2u, BlockCount(allocator));
    EXPECT_EQ(4096u, allocator.GetLastBlock()->capacity);
}

TEST(ChainedAllocator, ReserveOfZeroAndReleaseOfNothingDoNothing)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    allocator.Reserve(0);
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    allocator.Release();
    EXPECT_EQ(nullptr, allocator.GetFirstBlock());
    EXPECT_EQ(nullptr, allocator.GetCursor());

    allocator.Allocate(10, 4);
    // 5000 bytes do not fit behind the first 10, so Release has two blocks to walk.
    allocator.Allocate(5000, 4);
    allocator.Release();
    EXPECT_EQ(0u, BlockCount(allocator));
    EXPECT_EQ(nullptr, allocator.GetLastBlock());
}

TEST(ChainedAllocator, SizesThatWouldOverflowAnswerNullAndKeepTheChain)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    void* kept = allocator.Allocate(64, 16);
    const uint8_t* cursor = allocator.GetCursor();
    // The two sizes fail at different sums in NewBlock: the maximum wraps when 15 is added for
    // rounding, while the maximum - 20 survives that and wraps when the 32 bytes for the header
    // are added.
    for (size_t huge : {std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() - 20})
    {
        EXPECT_EQ(nullptr, allocator.Allocate(huge, 16)) << huge;
        allocator.Reserve(huge);
        EXPECT_EQ(1u, BlockCount(allocator)) << huge;
        EXPECT_EQ(cursor, allocator.GetCursor()) << huge;
    }
    EXPECT_EQ(Address(kept) + 64, Address(allocator.Allocate(16, 16)));
}

TEST(InPlaceAllocator, ServesAlignedPiecesUntilTheBufferIsFull)
{
    alignas(16) uint8_t buffer[64];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(buffer + 0, allocator.Allocate(4, 4));
    // The cursor is at 4 after the first piece, and aligning to 16 skips 12 bytes.
    EXPECT_EQ(buffer + 16, allocator.Allocate(16, 16));
    EXPECT_EQ(buffer + 32, allocator.Allocate(16, 16));
    // 32 bytes from offset 48 would end at 80, past 64; the refusal leaves the cursor at 48.
    EXPECT_EQ(nullptr, allocator.Allocate(32, 16));
    EXPECT_EQ(buffer + 48, allocator.GetCursor());
}

TEST(HeapAllocator, AllocatesAlignedMemoryAndFreesIt)
{
    HeapAllocator allocator(kMemAnimation);
    void* pointer = allocator.Allocate(100, 64);
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ(0u, Address(pointer) % 64);
    allocator.Deallocate(pointer);
    allocator.Deallocate(nullptr);
}
