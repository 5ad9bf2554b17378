/*
 * Drives an index pool through allocation, freeing, growth, reset and late registration, checking
 * both the indices handed out and the storage kept for them. The fixture registers the addresses
 * of its own pointers; the pool sets them, and the tests read elements and bits straight through
 * them. Each test gets a new fixture, so numbering starts at 0 and the expected sequences follow
 * from the order of calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/BitUtility.h"
#include "Runtime/Utilities/IndexedArrayPool.h"

namespace
{
struct Element
{
    int32_t value;
    int32_t tag;
};

// A pool with one array of elements, one bit set on the shared counter that allocation sets
// and one with its own counter that allocation clears.
class IndexedArrayPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pool gets the address of m_Elements because growth moves the storage and the pointer
        // must follow.
        m_Pool.RegisterArray(sizeof(Element), reinterpret_cast<void**>(&m_Elements), &kAllocated, &kFreed);
        m_Pool.RegisterBitSet(&m_Live, true, nullptr);
        m_Pool.RegisterBitSet(&m_Marks, false, &m_MarkCount);
    }

    void TearDown() override
    {
        m_Pool.UnregisterArray(reinterpret_cast<void**>(&m_Elements));
        m_Pool.UnregisterBitSet(&m_Live);
        m_Pool.UnregisterBitSet(&m_Marks);
    }

    std::vector<int32_t> AllocateMany(int count)
    {
        std::vector<int32_t> indices;
        for (int step = 0; step < count; ++step)
            indices.push_back(m_Pool.Allocate());
        return indices;
    }

    static constexpr Element kAllocated = { 1, 100 };
    static constexpr Element kFreed = { -1, 0 };

    IndexedArrayPool m_Pool;
    Element* m_Elements = nullptr;
    uint32_t* m_Live = nullptr;
    uint32_t* m_Marks = nullptr;
    int32_t m_MarkCount = 0;
};
}

TEST_F(IndexedArrayPoolTest, WithoutDelayTheMostRecentlyFreedIndexComesBackFirst)
{
    EXPECT_EQ(AllocateMany(3), (std::vector<int32_t>{ 0, 1, 2 }));
    m_Pool.Free(1);
    m_Pool.Free(2);
    // 2 was freed last and comes out first, then 1; with none left to reuse, 3 is new.
    EXPECT_EQ(AllocateMany(3), (std::vector<int32_t>{ 2, 1, 3 }));
    EXPECT_EQ(m_Pool.GetCapacity(), 4);
}

TEST_F(IndexedArrayPoolTest, WithDelayTheOldestIndexWaitsBehindTheDelay)
{
    m_Pool.SetReuseDelay(2);
    AllocateMany(3);
    m_Pool.Free(0);
    m_Pool.Free(1);
    m_Pool.Free(2);
    // Three indices wait and the delay holds back two, so only 0 returns and the second call gets
    // a new index.
    EXPECT_EQ(AllocateMany(2), (std::vector<int32_t>{ 0, 3 }));

    // Waiting indices come back in the order they were freed; the last two always wait.
    m_Pool.Free(3);
    m_Pool.Free(0);
    // The queue is 1, 2, 3, 0: two come out, 3 and 0 wait, and 4 and 5 are new.
    EXPECT_EQ(AllocateMany(4), (std::vector<int32_t>{ 1, 2, 4, 5 }));
    m_Pool.Free(4);
    EXPECT_EQ(m_Pool.Allocate(), 3);
}

TEST_F(IndexedArrayPoolTest, StorageGrowsWithCapacityAndKeepsItsContents)
{
    std::vector<int32_t> indices = AllocateMany(33);
    EXPECT_EQ(m_Pool.GetCapacity(), 64);
    for (int32_t index : indices)
    {
        m_Elements[index].tag = index;
        EXPECT_EQ(m_Elements[index].value, 1);
    }
    AllocateMany(32);  // grows to 128: the elements move
    EXPECT_EQ(m_Pool.GetCapacity(), 128);
    for (int32_t index : indices)
        EXPECT_EQ(m_Elements[index].tag, index);
    // 33 + 32 = 65 indices, so the last is 64, the first beyond the old capacity.
    EXPECT_TRUE(BitSetTest(m_Live, 64));
    EXPECT_EQ(m_Pool.GetSharedSetBitCount(), 65);
}

TEST_F(IndexedArrayPoolTest, BitsAndTemplatesFollowAllocateAndFree)
{
    AllocateMany(2);
    BitSetSet(m_Marks, 1);
    ++m_MarkCount;
    EXPECT_TRUE(BitSetTest(m_Live, 0));
    EXPECT_TRUE(BitSetTest(m_Live, 1));
    EXPECT_EQ(m_Pool.GetSharedSetBitCount(), 2);

    m_Pool.Free(1);
    EXPECT_FALSE(BitSetTest(m_Live, 1));
    EXPECT_FALSE(BitSetTest(m_Marks, 1));
    EXPECT_EQ(m_Pool.GetSharedSetBitCount(), 1);
    EXPECT_EQ(m_MarkCount, 0);
    EXPECT_EQ(m_Elements[1].value, -1);

    BitSetSet(m_Marks, 1);
    EXPECT_EQ(m_Pool.Allocate(), 1);
    EXPECT_FALSE(BitSetTest(m_Marks, 1));  // allocation clears a bit set registered that way
    EXPECT_EQ(m_Elements[1].tag, 100);

    m_Pool.Free(7);  // never handed out
    m_Pool.Free(-1);
    // Had either bad free been accepted, its index could come back here instead of the new index
    // 2.
    EXPECT_EQ(m_Pool.Allocate(), 2);
}

TEST_F(IndexedArrayPoolTest, ResetStartsNumberingAgainAndLateRegistrationGetsStorage)
{
    AllocateMany(3);
    m_Pool.Free(0);
    m_Pool.Reset();
    EXPECT_EQ(m_Pool.Allocate(), 0);
    // The 0 above had been freed anyway; this 1 shows that numbering restarted, as it would
    // otherwise go on at 3.
    EXPECT_EQ(m_Pool.Allocate(), 1);

    int32_t* late = nullptr;
    m_Pool.RegisterArray(sizeof(int32_t), reinterpret_cast<void**>(&late), nullptr, nullptr);
    ASSERT_NE(late, nullptr);
    late[m_Pool.GetCapacity() - 1] = 5;
    m_Pool.UnregisterArray(reinterpret_cast<void**>(&late));
    EXPECT_EQ(late, nullptr);
}
