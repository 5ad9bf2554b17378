/*
 * Drives the pool-and-direct-block heap with real requests and judges it mainly by its counters:
 * reserved bytes show pools and direct blocks coming and going, allocated bytes show rounded
 * sizes, and the allocation count shows what is still live. The fixture supplies a fresh heap to
 * its tests, while the plain tests at the end build their own with other pool sizes or thresholds.
 * A test that ends by expecting zero reserved bytes must give back its blocks first, because one
 * live block keeps its whole pool reserved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Heaps/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/ConsoleCapture.h"

typedef DynamicHeapAllocator<LowLevelAllocator> DynamicHeap;

namespace
{
constexpr uint32_t kPoolSize = 1024 * 1024;

uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// Stops at the first differing byte; a size of zero counts as a match.
bool HoldsByte(const void* pointer, size_t size, unsigned char value)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(pointer);
    for (size_t offset = 0; offset < size; ++offset)
        if (bytes[offset] != value)
            return false;
    return true;
}

// The fallback heap's settings: 1 MiB pools, no small-request list, locking on.
class FallbackHeap : public ::testing::Test
{
protected:
    // gtest constructs the fixture anew for each test, so no pool or counter carries over from one
    // test to the next.
    DynamicHeap m_Heap{ kPoolSize, 0, true, "TEST_FALLBACK" };
};
}

TEST_F(FallbackHeap, RequestsAreRoundedToTheirSizeClass)
{
    // Below 24 bytes the smallest TLSF block answers.
    const struct { uint64_t size; uint64_t rounded; } cases[] = {
        { 1, 24 }, { 32, 32 }, { 33, 48 }, { 1000, 1008 }, { 5000, 5120 }, { 70000, 71680 },
    };
    // The larger rows fit 32 steps per power of two: 5000 lies between 4096 and 8192, where a step
    // is 128, so it becomes 40 * 128 = 5120; 70000 has a step of 2048 and becomes 35 * 2048 =
    // 71680.
    for (const auto& row : cases)
    {
        void* pointer = m_Heap.Allocate(row.size, 16);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(Address(pointer) % 16, 0u);
        EXPECT_EQ(m_Heap.GetPtrSize(pointer), row.rounded) << row.size;
        // The total equals this one block only because each row frees its block before the next
        // row allocates.
        EXPECT_EQ(m_Heap.GetAllocatedBytes(), row.rounded) << row.size;
        m_Heap.Deallocate(pointer);
    }
}

TEST_F(FallbackHeap, FirstSmallRequestMakesAPoolThatGoesWithItsLastBlock)
{
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    void* first = m_Heap.Allocate(100, 16);
    EXPECT_EQ(m_Heap.GetReservedBytes(), kPoolSize);
    void* second = m_Heap.Allocate(5000, 64);
    EXPECT_EQ(m_Heap.GetReservedBytes(), kPoolSize);
    EXPECT_EQ(Address(second) % 64, 0u);
    EXPECT_TRUE(m_Heap.Contains(first));
    EXPECT_TRUE(m_Heap.Contains(second));
    EXPECT_EQ(m_Heap.GetAllocationCount(), 2);

    m_Heap.Deallocate(first);
    // The second block still lives in the pool, so freeing the first must not release it.
    EXPECT_EQ(m_Heap.GetReservedBytes(), kPoolSize);
    m_Heap.Deallocate(second);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    EXPECT_FALSE(m_Heap.Contains(first));
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
    EXPECT_EQ(m_Heap.GetAllocatedBytes(), 0u);
}

TEST_F(FallbackHeap, LargeRequestBecomesADirectBlock)
{
    const uint64_t size = 600 * 1024;
    char* pointer = static_cast<char*>(m_Heap.Allocate(size, 16));
    ASSERT_NE(pointer, nullptr);
    // 600 KiB would be less than a pool, yet exactly the requested size is reserved rather than 1
    // MiB, which shows that no pool was made.
    EXPECT_EQ(m_Heap.GetReservedBytes(), size);
    EXPECT_EQ(m_Heap.GetAllocatedBytes(), size);
    EXPECT_EQ(m_Heap.GetBookkeepingBytes(), 16u + 7u);
    EXPECT_EQ(m_Heap.GetPtrSize(pointer), size);
    uint64_t headerWord;
    memcpy(&headerWord, pointer - 8, sizeof(headerWord));
    // The word just before the block holds the size shifted left by one, so the lowest bit has to
    // be dropped before comparing.
    EXPECT_EQ(headerWord >> 1, size);
    EXPECT_TRUE(m_Heap.Contains(pointer));
    // Only the start address counts as owned. An address inside the block is refused here, and
    // TryDeallocate below must leave the block alive for it.
    EXPECT_FALSE(m_Heap.Contains(pointer + 16));
    memset(pointer, 0x42, size);

    EXPECT_FALSE(m_Heap.TryDeallocate(pointer + 16));
    EXPECT_TRUE(m_Heap.TryDeallocate(pointer));
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    EXPECT_EQ(m_Heap.GetBookkeepingBytes(), 0u);
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
}

TEST_F(FallbackHeap, ReallocateMovesBetweenPoolsAndDirectBlocks)
{
    char* pointer = static_cast<char*>(m_Heap.Allocate(100, 16));
    memset(pointer, 0x21, 100);
    // The sizes grow and shrink within pools, move from a pool to a direct block (50 bytes to 700
    // KiB), resize a direct block, and come back to a pool at 3000.
    const uint64_t sizes[] = { 200, 50, 700 * 1024, 800 * 1024, 3000 };
    uint64_t kept = 100;
    for (uint64_t size : sizes)
    {
        char* resized = static_cast<char*>(m_Heap.Reallocate(pointer, size, 16));
        ASSERT_NE(resized, nullptr) << size;
        // Only the smaller of the old and new sizes is defined after a resize: going from 200 to
        // 50 checks 50 bytes, and the step to 700 KiB again checks just those 50.
        EXPECT_TRUE(HoldsByte(resized, kept < size ? kept : size, 0x21)) << size;
        EXPECT_GE(m_Heap.GetPtrSize(resized), size);
        // Equality shows that the old block has left the total, whether the resize moved it or
        // not.
        EXPECT_EQ(m_Heap.GetAllocatedBytes(), m_Heap.GetPtrSize(resized)) << size;
        EXPECT_EQ(m_Heap.GetAllocationCount(), 1);
        memset(resized, 0x21, size);
        kept = size;
        pointer = resized;
    }
    EXPECT_EQ(m_Heap.Reallocate(pointer, 0, 16), nullptr);
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
}

TEST_F(FallbackHeap, OverflowingSizeIsLoggedAndRefused)
{
    ConsoleCapture console;
    // Only three values lie above this size, so adding any header or alignment padding of four
    // bytes or more wraps around 64 bits.
    EXPECT_EQ(m_Heap.Allocate(UINT64_MAX - 3, 16), nullptr);
    EXPECT_TRUE(console.Contains("Size overflow in allocator."));
    EXPECT_EQ(console.Levels()[0] - '0', kConsoleLevelError);
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
}

TEST_F(FallbackHeap, DirectBlockTheSystemCannotGiveIsProbedFiveTimes)
{
    ConsoleCapture console;
    // 2^50 bytes, the 1125899906842624 in the messages. It does not overflow, so the request
    // passes the size check and fails only when the system is asked.
    const uint64_t impossible = uint64_t(1) << 50;
    EXPECT_EQ(m_Heap.Allocate(impossible, 16), nullptr);
    std::string expected;
    for (int probe = 1; probe <= 4; ++probe)
        expected += "DynamicHeapAllocator allocation probe " + std::to_string(probe) + " failed - Could not get memory for large allocation 1125899906842624.\n";
    // The fifth failure has its own wording in place of a probe number. Comparing the whole text
    // also rejects extra or reordered lines.
    expected += "DynamicHeapAllocator out of memory - Could not get memory for large allocation 1125899906842624!\n";
    EXPECT_EQ(console.Text(), expected);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
}

TEST_F(FallbackHeap, RandomUseLeavesConsistentPoolsAndNothingBehind)
{
    // The fixed seed makes a failing sequence repeatable.
    std::mt19937 random(99);
    std::vector<void*> live;
    for (int step = 0; step < 5000; ++step)
    {
        // About three steps in five allocate, one resizes and one frees, so the live set keeps
        // growing and the integrity check runs over well-filled pools.
        if (live.empty() || random() % 5 < 3)
        {
            uint64_t size = random() % 16 == 0 ? 1 + random() % 400000 : 1 + random() % 3000;
            // Alignments are 16, 32 or 64.
            void* pointer = m_Heap.Allocate(size, uint64_t(16) << (random() % 3));
            ASSERT_NE(pointer, nullptr);
            live.push_back(pointer);
            continue;
        }
        size_t index = random() % live.size();
        if (random() % 2 == 0)
        {
            void* resized = m_Heap.Reallocate(live[index], 1 + random() % 20000, 16);
            ASSERT_NE(resized, nullptr);
            live[index] = resized;
            continue;
        }
        m_Heap.Deallocate(live[index]);
        // Overwriting the freed entry with the last one keeps the vector free of stale pointers
        // without shifting the rest.
        live[index] = live.back();
        live.pop_back();
    }
    EXPECT_TRUE(m_Heap.CheckIntegrity());
    EXPECT_EQ(m_Heap.GetAllocationCount(), static_cast<int32_t>(live.size()));
    for (void* pointer : live)
        m_Heap.Deallocate(pointer);
    EXPECT_EQ(m_Heap.GetAllocatedBytes(), 0u);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    EXPECT_EQ(m_Heap.GetBookkeepingBytes(), 0u);
}

TEST_F(FallbackHeap, ThreadsShareOneHeap)
{
    // The generator and the list of live blocks belong to each thread; the heap is the only thing
    // they share, so its lock is what keeps the run correct.
    auto work = [this](uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<void*> live;
        for (int step = 0; step < 3000; ++step)
        {
            if (live.empty() || random() % 3 != 0)
            {
                live.push_back(m_Heap.Allocate(1 + random() % 4000, 16));
                continue;
            }
            size_t index = random() % live.size();
            // Asks about a block this thread still holds while other threads change the pools, so
            // the answer must be true whatever they do.
            if (!m_Heap.Contains(live[index]))
            {
                ADD_FAILURE() << "block lost";
            }
            m_Heap.Deallocate(live[index]);
            live[index] = live.back();
            live.pop_back();
        }
        for (void* pointer : live)
            m_Heap.Deallocate(pointer);
    };
    std::vector<std::thread> threads;
    for (uint32_t seed = 1; seed <= 4; ++seed)
        threads.emplace_back(work, seed);
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, when no thread can still be changing the counters.
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
}

TEST(DynamicHeapAllocator, PoolThatCannotServeIsPassedOverForOneThatCan)
{
    // 64 KiB pools: 12 KiB requests may walk the pools, 30 KiB ones may only make new pools.
    const uint32_t poolSize = 64 * 1024;
    DynamicHeap heap(poolSize, 0, true, "TEST_POOLS");
    std::vector<void*> first;
    // Runs until a second pool appears, so the last block pushed is the one that opened it. The
    // four before it fill the first pool with 48 of its 64 KiB.
    while (heap.GetReservedBytes() <= poolSize)
        first.push_back(heap.Allocate(12 * 1024, 16));
    void* startsSecondPool = first.back();
    first.pop_back();
    ASSERT_EQ(first.size(), 4u);

    void* large = heap.Allocate(30 * 1024, 16);
    heap.Deallocate(first[0]);
    heap.Deallocate(first[1]);
    // The second pool now holds 12 + 30 + 12 = 54 KiB, too much for another 12 KiB block.
    void* fillsSecondPool = heap.Allocate(12 * 1024, 16);
    EXPECT_EQ(heap.GetReservedBytes(), 2u * poolSize);
    // The front pool is full now; the first pool has room again and must be found.
    void* reusesFirstPool = heap.Allocate(12 * 1024, 16);
    EXPECT_EQ(reusesFirstPool, first[0]);
    EXPECT_EQ(heap.GetReservedBytes(), 2u * poolSize);

    // first[0] is live again as reusesFirstPool and first[1] is already freed, so neither may be
    // listed under its old name.
    for (void* pointer : { startsSecondPool, large, fillsSecondPool, reusesFirstPool, first[2], first[3] })
        heap.Deallocate(pointer);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

TEST(DynamicHeapAllocator, SmallRequestsGetPoolsOfTheirOwnBelowTheThreshold)
{
    // No size is below a threshold of 0, so both requests share one pool. With 256, the 100-byte
    // request goes to the small list and the 1000-byte one to the other, which takes two pools.
    const struct { uint32_t threshold; uint64_t reservedForBoth; } cases[] = {
        { 0, kPoolSize },
        { 256, 2 * kPoolSize },
    };
    for (const auto& row : cases)
    {
        DynamicHeap heap(kPoolSize, row.threshold, false, "TEST_SMALL");
        void* small = heap.Allocate(100, 16);
        void* regular = heap.Allocate(1000, 16);
        EXPECT_EQ(heap.GetReservedBytes(), row.reservedForBoth) << row.threshold;
        heap.Deallocate(small);
        heap.Deallocate(regular);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
    }
}
