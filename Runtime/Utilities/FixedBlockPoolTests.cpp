/*
 * Exercises FixedBlockPool through its public interface: how sizes are rounded, which requests are
 * refused, the order in which blocks are handed out and reused, growth by chunks, and membership
 * of the process-wide list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Utilities/FixedBlockPool.h"

TEST(FixedBlockPool, SizesAreRaisedToTheMinimumBlockAndWholePages)
{
    // In the first row 3 is raised to 8 and 5000 to two pages, giving 8192 / 8 = 1024 blocks. In
    // the second, 170 blocks of 24 take 4080 bytes and the last 16 stay unused.
    const struct
    {
        uint32_t blockSize;
        uint32_t chunkBytes;
        uint32_t expectedBlock;
        uint32_t expectedChunk;
        uint32_t expectedBlocks;
    } cases[] = {
        { 3, 5000, 8, 8192, 1024 },
        { 24, 4096, 24, 4096, 170 },
        { 8, 0, 8, 4096, 512 },
        { 10000, 100, 10000, 12288, 1 },  // a chunk always holds a block
    };
    for (const auto& row : cases)
    {
        FixedBlockPool pool(kMemTest, row.blockSize, row.chunkBytes, 16);
        EXPECT_EQ(pool.GetBlockSize(), row.expectedBlock);
        EXPECT_EQ(pool.GetChunkSize(), row.expectedChunk);
        EXPECT_EQ(pool.GetBlocksPerChunk(), row.expectedBlocks);
    }
}

TEST(FixedBlockPool, RequestLargerThanABlockIsRefused)
{
    FixedBlockPool pool(kMemTest, 3, 5000, 16);
    ConsoleCapture capture;
    EXPECT_EQ(pool.Allocate(9), nullptr);
    EXPECT_TRUE(capture.Contains("requested larger amount than block size! requested: 9, blocksize: 8"));
    // The limit is the raised block size, so 8 bytes fit in a pool made for 3.
    EXPECT_NE(pool.Allocate(8), nullptr);
}

TEST(FixedBlockPool, BlocksComeInAddressOrderAndTheLastFreedIsReusedFirst)
{
    // With 12-byte blocks the second starts off pointer alignment, so its link has to be read and
    // written bytewise.
    FixedBlockPool pool(kMemTest, 12, 4096, 16);
    uint8_t* first = static_cast<uint8_t*>(pool.AllocateBlock());
    uint8_t* second = static_cast<uint8_t*>(pool.AllocateBlock());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first + 12);

    pool.Free(first);
    pool.Free(second);
    pool.Free(nullptr);
    EXPECT_EQ(pool.Allocate(1), second);
    EXPECT_EQ(pool.Allocate(1), first);
}

TEST(FixedBlockPool, NewChunksAreTakenWhenTheFreeListRunsOut)
{
    // A chunk holds four of these blocks, so ten need three chunks.
    FixedBlockPool pool(kMemTest, 1024, 4096, 16);
    std::set<void*> blocks;
    for (int count = 0; count < 10; ++count)
    {
        void* block = pool.AllocateBlock();
        ASSERT_NE(block, nullptr);
        // Overwriting the whole block would damage the free list if a block in use were still
        // linked.
        memset(block, 0xAB, 1024);
        blocks.insert(block);
    }
    EXPECT_EQ(blocks.size(), 10u);

    pool.FreeAllChunks();
    EXPECT_NE(pool.AllocateBlock(), nullptr);
}

TEST(FixedBlockPool, RegisteredPoolsLeaveTheListWhenDestroyed)
{
    FixedBlockPool* pool = new FixedBlockPool(kMemTest, 16, 4096, 16);
    EXPECT_FALSE(IsFixedBlockPoolRegistered(pool));
    RegisterFixedBlockPool(pool);
    // Were this to add a second entry, one would remain after the destructor removes the first.
    RegisterFixedBlockPool(pool);
    EXPECT_TRUE(IsFixedBlockPoolRegistered(pool));
    delete pool;
    EXPECT_FALSE(IsFixedBlockPoolRegistered(pool));
}
