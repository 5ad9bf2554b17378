/*
 * Checks the default heap from three sides: the bytes it writes in front of a block, the ownership
 * answers of its page table, and the totals its statistics report. The helpers at the top read the
 * header straight from memory, so they have to change together with the block layout. Each test
 * builds its own heap and can therefore compare totals exactly, often down to 0 once the blocks
 * are freed. The threaded tests join their threads before they read final totals, and the last one
 * also sends blocks through the memory manager.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"
#include "Runtime/Allocator/Heaps/VorelDefaultAllocator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/ConsoleCapture.h"

// The heap's source file instantiates the template for LowLevelAllocator alone, so a heap over
// another system allocator would not link here.
typedef VorelDefaultAllocator<LowLevelAllocator> DefaultHeap;

// The heap names this struct as a friend, so it has to stay outside the unnamed namespace below;
// in there it would be a different type without access.
struct VorelDefaultAllocatorTestAccess
{
    static OwnershipPageTable& PageTable(DefaultHeap& heap) { return heap.m_PageTable; }
};

namespace
{
// A copy of the constant local to the heap's source file; the two have to change together or the
// exact totals below fail.
constexpr uint64_t kBlockBookkeeping = 23;
// Table memory while a single block is live: one node on each of the four levels that lead to its
// mark.
constexpr uint64_t kFullPathBytes = OwnershipPageTable::kRootNodeBytes + OwnershipPageTable::kSecondNodeBytes
    + OwnershipPageTable::kThirdNodeBytes + OwnershipPageTable::kLeafNodeBytes;

uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// The eight bytes before a block hold its size shifted left by one, with the lowest bit set when a
// gap lies in front: 100 bytes behind a gap read as 201.
uint64_t HeaderWord(const void* pointer)
{
    uint64_t word;
    memcpy(&word, static_cast<const char*>(pointer) - 8, sizeof(word));
    return word;
}

// The last four bytes of the gap, just before the header word, hold its length. They mean
// something only when the header's lowest bit is set, so check that first.
uint32_t GapLength(const void* pointer)
{
    uint32_t gap;
    memcpy(&gap, static_cast<const char*>(pointer) - 12, sizeof(gap));
    return gap;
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

TEST(VorelDefaultAllocator, BlockHeaderRecordsSizeAndGap)
{
    DefaultHeap heap("TEST_DEFAULT");
    const struct { uint64_t size; uint64_t alignment; } cases[] = {
        { 100, 64 }, { 1, 16 }, { 3000, 256 }, { 70000, 4096 }, { 64, 32 },
    };
    for (const auto& row : cases)
    {
        void* pointer = heap.Allocate(row.size, row.alignment);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(Address(pointer) % row.alignment, 0u) << row.alignment;
        EXPECT_EQ(heap.GetPtrSize(pointer), row.size);
        EXPECT_EQ(HeaderWord(pointer) >> 1, row.size);
        // The system allocator gives 16-byte aligned blocks, so a gap is always there.
        ASSERT_EQ(HeaderWord(pointer) & 1, 1u) << row.alignment;
        // With alignment 64 and a system block 16 bytes past a 64-byte boundary the gap is 40,
        // since 16 + 40 + 8 = 64.
        uint32_t gap = GapLength(pointer);
        EXPECT_LT(gap, row.alignment);
        // The filler runs from the start of the system block up to the four length bytes. Behind a
        // 16-byte aligned system block the gap is at least 8, so gap - 4 cannot wrap.
        EXPECT_TRUE(HoldsByte(static_cast<char*>(pointer) - 8 - gap, gap - 4, 0xAB)) << row.alignment;
        memset(pointer, 0x5C, row.size);
        heap.Deallocate(pointer);
    }
    EXPECT_EQ(heap.GetAllocationCount(), 0);
}

TEST(VorelDefaultAllocator, ContainsAnswersOnlyForLiveBlockStarts)
{
    DefaultHeap heap("TEST_DEFAULT");
    DefaultHeap other("TEST_OTHER");
    char* pointer = static_cast<char*>(heap.Allocate(256, 16));
    void* foreign = malloc(256);
    // Aligned to 16 so that the address passes the low-bit test in Contains and the table itself
    // has to say no.
    alignas(16) char onStack[32];

    EXPECT_TRUE(heap.Contains(pointer));
    // Aligned and inside the live block, so only the table can reject it; pointer + 1 already
    // fails the low-bit test.
    EXPECT_FALSE(heap.Contains(pointer + 16));
    EXPECT_FALSE(heap.Contains(pointer + 1));
    EXPECT_FALSE(heap.Contains(nullptr));
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.Contains(onStack));
    EXPECT_FALSE(other.Contains(pointer));
    heap.Deallocate(pointer);
    EXPECT_FALSE(heap.Contains(pointer));
    free(foreign);
}

TEST(VorelDefaultAllocator, StatisticsFollowBlocksAndTableNodes)
{
    DefaultHeap heap("TEST_DEFAULT");
    void* pointer = heap.Allocate(1000, 16);
    EXPECT_EQ(heap.GetAllocationCount(), 1);
    EXPECT_EQ(heap.GetAllocatedBytes(), 1000u);
    EXPECT_EQ(heap.GetReservedBytes(), 1000u + kBlockBookkeeping);
    EXPECT_EQ(heap.GetBookkeepingBytes(), kBlockBookkeeping + kFullPathBytes);

    pointer = heap.Reallocate(pointer, 3000, 16);
    EXPECT_EQ(heap.GetAllocationCount(), 1);
    EXPECT_EQ(heap.GetAllocatedBytes(), 3000u);
    EXPECT_EQ(heap.GetReservedBytes(), 3000u + kBlockBookkeeping);
    // The peak is 3000 and not 4000: a resize counts as a change to one block, not as the old and
    // the new block side by side.
    EXPECT_EQ(heap.GetPeakAllocatedBytes(), 3000u);

    heap.Deallocate(pointer);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    // A table without marks gives back all its nodes, so not even the path to the last block stays
    // counted.
    EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
    EXPECT_EQ(heap.GetPeakAllocatedBytes(), 3000u);
}

TEST(VorelDefaultAllocator, FreeingTheOnlyBlockOfAnEightKiBStretchFreesItsLeaf)
{
    // Find two blocks in different 8 KiB stretches under the same third-level node (256 KiB)
    // and keep only them: freeing one gives back its block bookkeeping and exactly one leaf.
    DefaultHeap heap("TEST_DEFAULT");
    std::vector<char*> blocks;
    // Starts of 9000-byte blocks lie more than 8192 bytes apart, so no two of them can share a
    // leaf.
    for (int count = 0; count < 64; ++count)
        blocks.push_back(static_cast<char*>(heap.Allocate(9000, 16)));
    char* kept = nullptr;
    char* freed = nullptr;
    for (size_t first = 0; first < blocks.size() && freed == nullptr; ++first)
    {
        for (size_t second = first + 1; second < blocks.size() && freed == nullptr; ++second)
        {
            // Addresses that agree above their low 18 bits lie in the same 256 KiB.
            if ((Address(blocks[first]) >> 18) != (Address(blocks[second]) >> 18))
                continue;
            kept = blocks[first];
            freed = blocks[second];
        }
    }
    ASSERT_NE(freed, nullptr) << "no two blocks under one third-level node";
    for (char* block : blocks)
    {
        if (block != kept && block != freed)
            heap.Deallocate(block);
    }

    // Only two blocks are left here. The kept one holds the shared third-level node and the levels
    // above it in place, so the other can take just its own leaf with it.
    uint64_t before = heap.GetBookkeepingBytes();
    heap.Deallocate(freed);
    EXPECT_EQ(before - heap.GetBookkeepingBytes(), kBlockBookkeeping + OwnershipPageTable::kLeafNodeBytes);
    EXPECT_TRUE(heap.Contains(kept));
    heap.Deallocate(kept);
    EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
}

TEST(VorelDefaultAllocator, ReallocateKeepsDataAlignmentAndOwnership)
{
    DefaultHeap heap("TEST_DEFAULT");
    const struct { uint64_t from; uint64_t fromAlignment; uint64_t to; uint64_t toAlignment; } cases[] = {
        { 100, 16, 5000, 16 }, { 5000, 16, 100, 16 }, { 100, 64, 300000, 64 }, { 300000, 64, 1000, 64 },
        { 40, 128, 40, 128 }, { 10, 4096, 20000, 4096 }, { 200, 16, 201, 16 },
        // A smaller alignment than before: the data sits further in than the new gap allows.
        { 215, 64, 215, 16 }, { 3000, 4096, 2000, 16 }, { 100, 16, 100, 256 },
    };
    for (const auto& row : cases)
    {
        void* pointer = heap.Allocate(row.from, row.fromAlignment);
        memset(pointer, 0x3D, row.from);
        // For 215 bytes going from alignment 64 to 16, an old gap of 40 puts the data 48 bytes
        // into the system block, while a new gap of 8 wants it at 16, so Reallocate has to move
        // it.
        void* resized = heap.Reallocate(pointer, row.to, row.toAlignment);
        ASSERT_NE(resized, nullptr);
        EXPECT_EQ(Address(resized) % row.toAlignment, 0u);
        // Only the shorter of the two sizes is kept: 300000 to 1000 checks 1000 bytes, 100 to 5000
        // checks 100.
        EXPECT_TRUE(HoldsByte(resized, row.from < row.to ? row.from : row.to, 0x3D)) << row.from << " -> " << row.to;
        EXPECT_EQ(heap.GetPtrSize(resized), row.to);
        EXPECT_TRUE(heap.Contains(resized));
        // The system may resize in place; the old address is then the live block and has to stay
        // marked.
        if (resized != pointer)
        {
            EXPECT_FALSE(heap.Contains(pointer));
        }
        EXPECT_EQ(heap.GetAllocatedBytes(), row.to);
        heap.Deallocate(resized);
    }
    void* fresh = heap.Reallocate(nullptr, 64, 16);
    EXPECT_TRUE(heap.Contains(fresh));
    heap.Deallocate(fresh);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
}

TEST(VorelDefaultAllocator, RefusesBlocksInAWindowNoRegionCanTake)
{
    DefaultHeap heap("TEST_DEFAULT");
    OwnershipPageTable& table = VorelDefaultAllocatorTestAccess::PageTable(heap);
    // Occupy every free region with made-up windows far from where the system maps memory.
    std::vector<const void*> fakeMarks;
    // The marks go straight into the table, so no memory is touched and the heap's block count
    // stays 0. The windows are 4 GiB each, from 16 TiB upwards, and the loop ends at the first
    // mark the table refuses.
    for (uint64_t window = 0x1000; table.Mark(reinterpret_cast<const void*>(window << 32)) == OwnershipPageTable::kMarked; ++window)
        fakeMarks.push_back(reinterpret_cast<const void*>(window << 32));
    // Already includes the nodes under the made-up marks; the refused allocation must leave it as
    // it is.
    uint64_t bookkeeping = heap.GetBookkeepingBytes();

    ConsoleCapture console;
    // Far above the system's mapping threshold, so it lands in a window of its own.
    EXPECT_EQ(heap.Allocate(64 * 1024 * 1024, 16), nullptr);
    EXPECT_TRUE(console.Contains("Using memoryadresses from more that 16GB of memory"));
    EXPECT_EQ(console.Levels()[0] - '0', kConsoleLevelError);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
    EXPECT_EQ(heap.GetBookkeepingBytes(), bookkeeping);

    // Cleared through the table and not with Deallocate, which would read a header where no memory
    // is. With the regions free again, the same request has to succeed.
    for (const void* mark : fakeMarks)
        table.Clear(mark);
    void* served = heap.Allocate(64 * 1024 * 1024, 16);
    EXPECT_NE(served, nullptr);
    heap.Deallocate(served);
}

TEST(VorelDefaultAllocator, ThreadsShareOneHeap)
{
    DefaultHeap heap("TEST_DEFAULT");
    auto work = [&heap](uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, uint64_t>> live;
        for (int step = 0; step < 4000; ++step)
        {
            if (live.empty() || random() % 3 != 0)
            {
                // At least one byte, so that pointer[0] exists. The low byte of the size is the
                // block's tag: 300 is stored as 44.
                uint64_t size = 1 + random() % 2000;
                unsigned char* pointer = static_cast<unsigned char*>(heap.Allocate(size, uint64_t(16) << (random() % 3)));
                pointer[0] = static_cast<unsigned char>(size);
                live.emplace_back(pointer, size);
                continue;
            }
            size_t index = random() % live.size();
            if (!heap.Contains(live[index].first) || live[index].first[0] != static_cast<unsigned char>(live[index].second))
            {
                ADD_FAILURE() << "block lost";
            }
            if (random() % 2 == 0)
            {
                uint64_t size = 1 + random() % 5000;
                unsigned char* resized = static_cast<unsigned char*>(heap.Reallocate(live[index].first, size, 16));
                // Tagged anew, because the next check compares the byte with the new size.
                resized[0] = static_cast<unsigned char>(size);
                live[index] = { resized, size };
                continue;
            }
            heap.Deallocate(live[index].first);
            // The last entry fills the hole, which is fine as the order of the list does not
            // matter.
            live[index] = live.back();
            live.pop_back();
        }
        for (auto& block : live)
            heap.Deallocate(block.first);
    };
    std::vector<std::thread> threads;
    // Fixed seeds repeat each thread's requests from run to run; only the interleaving differs.
    for (uint32_t seed = 1; seed <= 4; ++seed)
        threads.emplace_back(work, seed);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
}

TEST(VorelDefaultAllocator, PeakIsExactWhenThreadsTakeTurns)
{
    DefaultHeap heap("TEST_DEFAULT");
    // Joined at once, so this thread's 1000 bytes are gone before the next thread starts.
    std::thread([&heap] { heap.Deallocate(heap.Allocate(1000, 16)); }).join();
    std::thread([&heap] {
        void* first = heap.Allocate(600, 16);
        void* second = heap.Allocate(700, 16);
        heap.Deallocate(first);
        heap.Deallocate(second);
    }).join();
    // 600 and 700 bytes were live together; the earlier 1000 must not be added to them.
    EXPECT_EQ(heap.GetPeakAllocatedBytes(), 1300u);
    void* small = heap.Allocate(1200, 16);
    EXPECT_EQ(heap.GetPeakAllocatedBytes(), 1300u);
    heap.Deallocate(small);
    EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
}

// Credit freed by one thread beyond what it may keep goes to the pool; another thread grows on it
// up to the peak, and its first bytes past the peak raise it.
TEST(VorelDefaultAllocator, PeakIsExactWhenCreditPassesThroughThePool)
{
    DefaultHeap heap("TEST_DEFAULT");
    constexpr uint64_t kMiB = 1024 * 1024;
    std::thread([&heap] { heap.Deallocate(heap.Allocate(3 * kMiB, 16)); }).join();
    EXPECT_EQ(heap.GetPeakAllocatedBytes(), 3 * kMiB);

    std::vector<void*> halves;
    std::thread([&heap, &halves] {
        // Six halves make 3 MiB, exactly the old peak, so they must not raise it; the 100 bytes
        // after them are the first beyond it.
        for (int half = 0; half < 6; ++half)
            halves.push_back(heap.Allocate(kMiB / 2, 16));
        heap.Deallocate(heap.Allocate(100, 16));
    }).join();
    EXPECT_EQ(heap.GetAllocatedBytes(), 3 * kMiB);
    EXPECT_EQ(heap.GetPeakAllocatedBytes(), 3 * kMiB + 100);
    // Freed on a different thread from the one that allocated them, which has ended by now; the
    // total still has to reach 0.
    for (void* half : halves)
        heap.Deallocate(half);
    EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
    EXPECT_EQ(heap.GetPeakAllocatedBytes(), 3 * kMiB + 100);
}

// Eight threads allocate, resize and free blocks of random sizes, on a heap of the test's own and
// under the manager's default label, while a ninth asks who owns blocks that stay live (always the
// right allocator) and blocks just freed (any answer: the system may have handed the address out
// again). The test heap's totals come back exactly to where they started.
TEST(VorelDefaultAllocator, OwnershipAndTotalsHoldWhileThreadsChurn)
{
    DefaultHeap heap("TEST_DEFAULT");
    BaseAllocator* managerHeap = GetMemoryManager().GetAllocator(kMemDefault);
    const int32_t countBefore = heap.GetAllocationCount();
    const uint64_t allocatedBefore = heap.GetAllocatedBytes();
    const uint64_t reservedBefore = heap.GetReservedBytes();
    const uint64_t bookkeepingBefore = heap.GetBookkeepingBytes();

    constexpr int kWorkers = 8;
    constexpr int kAnchors = 4;
    constexpr int kSteps = 20000;
    // Each worker fills four slots of its own, worker 2 those from 8 to 11. Null means not filled
    // yet, and the asking loop skips it.
    std::atomic<void*> heapAnchors[kWorkers * kAnchors] = {};
    std::atomic<void*> managerAnchors[kWorkers * kAnchors] = {};
    std::atomic<void*> justFreed[kWorkers] = {};
    std::atomic<int> working{kWorkers};
    std::atomic<int> lostBlocks{0};

    auto worker = [&](int index) {
        std::mt19937 random(index + 1);
        for (int anchor = 0; anchor < kAnchors; ++anchor)
        {
            heapAnchors[index * kAnchors + anchor].store(heap.Allocate(64 + anchor * 1000, 16));
            managerAnchors[index * kAnchors + anchor].store(AllocateWithLabel(64 + anchor * 1000, 16, kMemDefault, 0, "", __LINE__));
        }
        std::vector<std::pair<unsigned char*, uint64_t>> live;
        std::vector<void*> managed;
        for (int step = 0; step < kSteps; ++step)
        {
            // 0 to 3 allocate, 4 resizes, 5 uses the manager, 6 and 7 free. With no live block
            // every choice allocates.
            uint32_t choice = random() % 8;
            if (choice < 4 || live.empty())
            {
                uint64_t size = random() % 64 == 0 ? 65536 : 1 + random() % 4096;
                unsigned char* pointer = static_cast<unsigned char*>(heap.Allocate(size, uint64_t(16) << (random() % 3)));
                pointer[0] = static_cast<unsigned char>(size);
                live.emplace_back(pointer, size);
            }
            else if (choice == 4)
            {
                size_t slot = random() % live.size();
                uint64_t size = 1 + random() % 8192;
                unsigned char* resized = static_cast<unsigned char*>(heap.Reallocate(live[slot].first, size, 16));
                // Both sizes are at least 1, so the first byte survives the resize; it is compared
                // with the old tag before the new one is written.
                lostBlocks += resized[0] != static_cast<unsigned char>(live[slot].second);
                resized[0] = static_cast<unsigned char>(size);
                live[slot] = { resized, size };
            }
            else if (choice == 5)
            {
                // Grows to 32 blocks, after which frees and allocations alternate.
                if (managed.size() < 32)
                    managed.push_back(AllocateWithLabel(1 + random() % 2048, 16, kMemDefault, 0, "", __LINE__));
                else
                {
                    FreeWithLabel(managed.back(), kMemDefault);
                    managed.pop_back();
                }
            }
            else
            {
                size_t slot = random() % live.size();
                // Ownership is asked first, so the byte of a block the heap no longer knows is not
                // read.
                lostBlocks += !heap.Contains(live[slot].first) || live[slot].first[0] != static_cast<unsigned char>(live[slot].second);
                heap.Deallocate(live[slot].first);
                // Published only after the free; it serves as a number to ask about and is never
                // followed.
                justFreed[index].store(live[slot].first);
                live[slot] = live.back();
                live.pop_back();
            }
        }
        for (auto& block : live)
            heap.Deallocate(block.first);
        for (void* pointer : managed)
            FreeWithLabel(pointer, kMemDefault);
        // Comes last, so the asking loop goes on while any worker is still freeing its remaining
        // blocks.
        working--;
    };

    std::vector<std::thread> threads;
    for (int index = 0; index < kWorkers; ++index)
        threads.emplace_back(worker, index);

    // Plain integers will do, since only this thread changes them; lostBlocks is atomic because
    // eight workers add to it.
    int64_t wrongAnswers = 0;
    int64_t rounds = 0;
    while (working.load() > 0)
    {
        for (int index = 0; index < kWorkers * kAnchors; ++index)
        {
            if (char* anchor = static_cast<char*>(heapAnchors[index].load()))
            {
                // The smallest anchor has 64 bytes, so anchor + 16 lies inside the block and
                // cannot be the start of another.
                wrongAnswers += !heap.Contains(anchor) || heap.Contains(anchor + 16);
                wrongAnswers += GetMemoryManager().FindAllocatorContaining(anchor) != nullptr;
            }
            // Builds that serve engine blocks from the system heap have no pool to find them in.
            void* anchor = managerAnchors[index].load();
            if (anchor != nullptr && !kMemoryManagerUsesSystemHeap)
                wrongAnswers += GetMemoryManager().FindAllocatorContaining(anchor) != managerHeap;
        }
        for (std::atomic<void*>& freed : justFreed)
        {
            if (void* pointer = freed.load())
            {
                // The answers are dropped; the calls are made to run lookups against marks being
                // set and cleared at the same time.
                heap.Contains(pointer);
                GetMemoryManager().FindAllocatorContaining(pointer);
            }
        }
        rounds++;
    }
    for (std::thread& thread : threads)
        thread.join();
    // The anchors had to stay live until the asking loop was over, so they are freed here and not
    // by their workers.
    for (int index = 0; index < kWorkers * kAnchors; ++index)
    {
        heap.Deallocate(heapAnchors[index].load());
        FreeWithLabel(managerAnchors[index].load(), kMemDefault);
    }

    // Without a single round, wrongAnswers would be 0 with nothing asked.
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(wrongAnswers, 0);
    EXPECT_EQ(lostBlocks.load(), 0);
    EXPECT_EQ(heap.GetAllocationCount(), countBefore);
    EXPECT_EQ(heap.GetAllocatedBytes(), allocatedBefore);
    EXPECT_EQ(heap.GetReservedBytes(), reservedBefore);
    EXPECT_EQ(heap.GetBookkeepingBytes(), bookkeepingBefore);
}
