#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Allocator/Heaps/Tlsf.h"

namespace
{
constexpr size_t kPoolBytes = 1024 * 1024;

struct WalkedBlock
{
    void* pointer;
    size_t size;
    bool used;
};

void CollectBlock(void* pointer, size_t size, int used, void* user)
{
    static_cast<std::vector<WalkedBlock>*>(user)->push_back(WalkedBlock{ pointer, size, used != 0 });
}

std::vector<WalkedBlock> Walk(tlsf_t tlsf)
{
    std::vector<WalkedBlock> blocks;
    tlsf_walk_pool(tlsf, CollectBlock, &blocks);
    return blocks;
}

bool IsAligned(const void* pointer, size_t alignment)
{
    return (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
}

// A pool in plain system memory, released at the end of the test.
class TlsfPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Memory = malloc(kPoolBytes);
        m_Tlsf = tlsf_create(m_Memory, kPoolBytes);
        ASSERT_NE(m_Tlsf, nullptr);
    }
    void TearDown() override { free(m_Memory); }

    // Usable bytes of the single free block of an empty pool.
    static size_t EmptyPoolBlockSize() { return kPoolBytes - tlsf_size() - 16; }

    void* m_Memory = nullptr;
    tlsf_t m_Tlsf = nullptr;
};
}

TEST(Tlsf, CreateRefusesPoolsBelowTheMinimum)
{
    std::vector<char> memory(kTlsfMinimumPoolSize + 64);
    void* aligned = memory.data() + (8 - reinterpret_cast<uintptr_t>(memory.data()) % 8) % 8;

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_create(aligned, kTlsfMinimumPoolSize - 1), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");

    tlsf_t tlsf = tlsf_create(aligned, kTlsfMinimumPoolSize);
    ASSERT_NE(tlsf, nullptr);
    EXPECT_EQ(tlsf_check_pool(tlsf), 0);
    // The smallest pool holds exactly one minimum block.
    void* block = tlsf_memalign(tlsf, 8, 24);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tlsf_block_size(block), 24u);
    EXPECT_EQ(tlsf_memalign(tlsf, 8, 1), nullptr);
    tlsf_free(tlsf, block);
    EXPECT_EQ(tlsf_check_pool(tlsf), 0);
}

TEST_F(TlsfPool, EmptyPoolIsOneFreeBlock)
{
    std::vector<WalkedBlock> blocks = Walk(m_Tlsf);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(blocks[0].size, EmptyPoolBlockSize());
    EXPECT_EQ(tlsf_memalign(m_Tlsf, 8, 0), nullptr);
    EXPECT_EQ(tlsf_memalign(m_Tlsf, 8, EmptyPoolBlockSize() + 1), nullptr);
    EXPECT_EQ(tlsf_memalign(m_Tlsf, 24, 100), nullptr);  // not a power of two
}

TEST_F(TlsfPool, BlocksAreAlignedDisjointAndMergeBackWhenFreed)
{
    const struct { size_t alignment; size_t size; } requests[] = {
        { 8, 1 }, { 8, 24 }, { 16, 33 }, { 64, 100 }, { 256, 1000 }, { 8, 255 }, { 8, 256 },
        { 4096, 5000 }, { 16, 70000 }, { 32, 7 }, { 1024, 1 }, { 8, 200000 },
    };
    std::vector<void*> blocks;
    for (size_t index = 0; index < std::size(requests); ++index)
    {
        void* block = tlsf_memalign(m_Tlsf, requests[index].alignment, requests[index].size);
        ASSERT_NE(block, nullptr) << index;
        EXPECT_TRUE(IsAligned(block, requests[index].alignment)) << index;
        EXPECT_GE(tlsf_block_size(block), requests[index].size) << index;
        memset(block, static_cast<int>(index + 1), requests[index].size);
        blocks.push_back(block);
    }
    EXPECT_EQ(tlsf_check_pool(m_Tlsf), 0);
    for (size_t index = 0; index < blocks.size(); ++index)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(blocks[index]);
        for (size_t offset = 0; offset < requests[index].size; ++offset)
            ASSERT_EQ(bytes[offset], index + 1) << "block " << index << " overwritten at " << offset;
    }
    // Free in an order that exercises merging with both neighbours.
    for (size_t index = 0; index < blocks.size(); index += 2)
        tlsf_free(m_Tlsf, blocks[index]);
    EXPECT_EQ(tlsf_check_pool(m_Tlsf), 0);
    for (size_t index = 1; index < blocks.size(); index += 2)
        tlsf_free(m_Tlsf, blocks[index]);
    EXPECT_EQ(tlsf_check_pool(m_Tlsf), 0);
    std::vector<WalkedBlock> walked = Walk(m_Tlsf);
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].size, EmptyPoolBlockSize());
}

TEST_F(TlsfPool, SmallRemaindersStayWithTheBlock)
{
    void* first = tlsf_memalign(m_Tlsf, 8, 64);
    void* second = tlsf_memalign(m_Tlsf, 8, 64);
    void* guard = tlsf_memalign(m_Tlsf, 8, 64);
    ASSERT_NE(guard, nullptr);
    tlsf_free(m_Tlsf, first);
    // A 40-byte request in a 64-byte hole leaves 24 bytes, too little for a block of its own.
    void* reused = tlsf_memalign(m_Tlsf, 8, 40);
    EXPECT_EQ(reused, first);
    EXPECT_EQ(tlsf_block_size(reused), 64u);
    // A 24-byte request leaves 40 bytes: split off.
    tlsf_free(m_Tlsf, second);
    void* split = tlsf_memalign(m_Tlsf, 8, 24);
    EXPECT_EQ(split, second);
    EXPECT_EQ(tlsf_block_size(split), 24u);
    EXPECT_EQ(tlsf_check_pool(m_Tlsf), 0);
}

TEST_F(TlsfPool, ReallocGrowsAndShrinksInPlaceOrMoves)
{
    void* block = tlsf_memalign(m_Tlsf, 16, 100);
    void* neighbour = tlsf_memalign(m_Tlsf, 16, 100);
    ASSERT_NE(neighbour, nullptr);
    memset(block, 0x11, 100);

    // The next block is in use: growing moves and copies.
    void* moved = tlsf_realloc(m_Tlsf, block, 16, 400);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_TRUE(IsAligned(moved, 16));
    for (int offset = 0; offset < 100; ++offset)
        ASSERT_EQ(static_cast<unsigned char*>(moved)[offset], 0x11);

    // The next block is free: growing stays in place.
    void* grown = tlsf_realloc(m_Tlsf, moved, 16, 4000);
    EXPECT_EQ(grown, moved);
    EXPECT_GE(tlsf_block_size(grown), 4000u);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[99], 0x11);

    // Shrinking stays in place and hands the tail back.
    void* shrunk = tlsf_realloc(m_Tlsf, grown, 16, 200);
    EXPECT_EQ(shrunk, grown);
    EXPECT_EQ(tlsf_block_size(shrunk), 200u);
    EXPECT_EQ(tlsf_check_pool(m_Tlsf), 0);

    // A request larger than the pool fails and leaves the block as it was.
    EXPECT_EQ(tlsf_realloc(m_Tlsf, shrunk, 16, kPoolBytes), nullptr);
    EXPECT_EQ(tlsf_block_size(shrunk), 200u);
    EXPECT_EQ(static_cast<unsigned char*>(shrunk)[0], 0x11);

    // Null allocates; size 0 frees.
    void* fresh = tlsf_realloc(m_Tlsf, nullptr, 64, 10);
    EXPECT_TRUE(IsAligned(fresh, 64));
    EXPECT_EQ(tlsf_realloc(m_Tlsf, fresh, 64, 0), nullptr);
    tlsf_free(m_Tlsf, shrunk);
    tlsf_free(m_Tlsf, neighbour);
    EXPECT_EQ(Walk(m_Tlsf).size(), 1u);
}

TEST_F(TlsfPool, RandomizedRunKeepsThePoolConsistent)
{
    struct Live
    {
        void* pointer;
        size_t size;
        unsigned char fill;
    };
    std::mt19937 random(12345);
    std::vector<Live> live;
    auto verify = [](const Live& block) {
        const unsigned char* bytes = static_cast<const unsigned char*>(block.pointer);
        for (size_t offset = 0; offset < block.size; ++offset)
            if (bytes[offset] != block.fill)
                return false;
        return true;
    };
    for (int step = 0; step < 20000; ++step)
    {
        unsigned action = random() % 8;
        size_t size = 1 + (random() % 4 == 0 ? random() % 20000 : random() % 300);
        size_t alignment = size_t(8) << (random() % 5);
        unsigned char fill = static_cast<unsigned char>(step);
        if (action < 4 || live.empty())
        {
            void* pointer = tlsf_memalign(m_Tlsf, alignment, size);
            if (pointer == nullptr)
                continue;
            ASSERT_TRUE(IsAligned(pointer, alignment));
            memset(pointer, fill, size);
            live.push_back(Live{ pointer, size, fill });
        }
        else if (action < 7)
        {
            size_t index = random() % live.size();
            ASSERT_TRUE(verify(live[index])) << "step " << step;
            tlsf_free(m_Tlsf, live[index].pointer);
            live[index] = live.back();
            live.pop_back();
        }
        else
        {
            Live& block = live[random() % live.size()];
            ASSERT_TRUE(verify(block)) << "step " << step;
            void* resized = tlsf_realloc(m_Tlsf, block.pointer, alignment, size);
            if (resized == nullptr)
                continue;
            ASSERT_TRUE(IsAligned(resized, alignment));
            size_t kept = block.size < size ? block.size : size;
            for (size_t offset = 0; offset < kept; ++offset)
                ASSERT_EQ(static_cast<unsigned char*>(resized)[offset], block.fill);
            memset(resized, fill, size);
            block = Live{ resized, size, fill };
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(tlsf_check_pool(m_Tlsf), 0) << "step " << step;
        }
    }
    EXPECT_EQ(tlsf_check_pool(m_Tlsf), 0);
    for (const Live& block : live)
    {
        EXPECT_TRUE(verify(block));
        tlsf_free(m_Tlsf, block.pointer);
    }
    EXPECT_EQ(tlsf_check_pool(m_Tlsf), 0);
    std::vector<WalkedBlock> walked = Walk(m_Tlsf);
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].size, EmptyPoolBlockSize());
}

TEST_F(TlsfPool, CheckFindsABrokenChain)
{
    void* first = tlsf_memalign(m_Tlsf, 8, 64);
    void* second = tlsf_memalign(m_Tlsf, 8, 64);
    ASSERT_NE(second, nullptr);
    tlsf_free(m_Tlsf, first);
    ASSERT_EQ(tlsf_check_pool(m_Tlsf), 0);
    // Clear the free bit in the size word of the freed block.
    size_t* sizeWord = reinterpret_cast<size_t*>(static_cast<char*>(first) - sizeof(size_t));
    *sizeWord &= ~size_t(1);
    EXPECT_LT(tlsf_check_pool(m_Tlsf), 0);
    *sizeWord |= 1;
    EXPECT_EQ(tlsf_check_pool(m_Tlsf), 0);
}

TEST_F(TlsfPool, DefaultWalkerPrintsEveryBlock)
{
    void* block = tlsf_memalign(m_Tlsf, 8, 40);
    ::testing::internal::CaptureStdout();
    tlsf_walk_pool(m_Tlsf, nullptr, nullptr);
    std::string printed = ::testing::internal::GetCapturedStdout();
    char expected[128];
    snprintf(expected, sizeof(expected), "\t%p used size: 28 (%p)\n", block, static_cast<void*>(static_cast<char*>(block) - 16));
    EXPECT_EQ(printed.rfind(expected, 0), 0u) << printed;
    EXPECT_NE(printed.find(" free size: "), std::string::npos) << printed;
}
