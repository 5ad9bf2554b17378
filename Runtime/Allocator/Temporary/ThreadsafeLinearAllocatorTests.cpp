/*
 * Checks a frame-based allocator through its public calls and through the header word it leaves 8
 * bytes before each pointer. HeaderOf decodes that word, so a test can see the block, the overflow
 * mark, the padding and whether a request is live or freed. Each test builds its own small
 * allocator, whose second argument caps the number of blocks, and picks sizes that fill blocks at
 * known points. ConsoleCapture holds what is logged while it is in scope; an empty text stands for
 * no leak or pointer report.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Temporary/ThreadsafeLinearAllocator.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"

namespace
{
const char kOldAllocationWarning[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
const char kRemainingAllocationsWarning[] = "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";
const char kLeakDebugHint[] = "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. This will output the callstacks of the leaked allocations";
const char kInvalidPointer[] = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";

constexpr int32_t kBlockSize = 4096;

// The header word in front of every request.
struct RequestHeader
{
    uint32_t blockIndex;
    bool overflow;
    uint32_t distance;
    uint32_t tag;
    uint32_t frameSlot;
};

// Splits the 64-bit word from its lowest bit up: 8 bits of block index, 1 of overflow, 23 of
// distance, 28 of tag and 4 of frame slot. The word 0x0D06F00D00002000, for example, gives block
// 0, no overflow, distance 0x2000 >> 9 = 16, tag 0xD06F00D and slot 0.
RequestHeader HeaderOf(const void* pointer)
{
    uint64_t word;
    memcpy(&word, static_cast<const uint8_t*>(pointer) - 8, sizeof(word));
    return RequestHeader{ static_cast<uint32_t>(word & 0xFF), (word & 0x100) != 0, static_cast<uint32_t>((word >> 9) & 0x7FFFFF),
        static_cast<uint32_t>((word >> 32) & 0xFFFFFFF), static_cast<uint32_t>(word >> 60) };
}

uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// A leak report is two warnings: the message, then how to find the leaked requests.
void ExpectLeakReport(const ConsoleCapture& console, const char* message)
{
    size_t messageAt = console.Text().find(message);
    size_t hintAt = console.Text().find(kLeakDebugHint);
    EXPECT_NE(messageAt, std::string::npos);
    EXPECT_NE(hintAt, std::string::npos);
    // npos is the largest size_t, so this check alone would pass with the hint missing; the two
    // checks above rule that out.
    EXPECT_LT(messageAt, hintAt);
    EXPECT_EQ(console.Levels(), "22");
}
}

TEST(ThreadsafeLinearAllocator, RequestsAreAlignedAndTaggedInTheCurrentBlock)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, true, "TEST_JOB");
    const struct { uint64_t size; uint64_t alignment; } cases[] = { { 1, 16 }, { 100, 32 }, { 500, 64 }, { 24, 256 } };
    for (const auto& row : cases)
    {
        void* pointer = allocator.Allocate(row.size, row.alignment);
        ASSERT_NE(pointer, nullptr);
        RequestHeader header = HeaderOf(pointer);
        EXPECT_EQ(Address(pointer) % row.alignment, 0u);
        EXPECT_EQ(header.tag, 0xD06F00Du);
        EXPECT_FALSE(header.overflow);
        EXPECT_EQ(header.blockIndex, 0u);
        // The pointer lies at least 16 bytes past the start of its range, and rounding up to the
        // alignment can add up to alignment - 1 more: for 256 that is 16 to 271.
        EXPECT_GE(header.distance, 16u);
        EXPECT_LE(header.distance, row.alignment + 15);
        EXPECT_EQ(header.frameSlot, 0u);
        EXPECT_EQ(allocator.GetPtrSize(pointer), row.size);
        EXPECT_TRUE(allocator.Contains(pointer));
    }
    EXPECT_EQ(allocator.GetReservedBytes(), static_cast<uint64_t>(kBlockSize));
}

TEST(ThreadsafeLinearAllocator, RequestsThatCannotFitABlockOverflowToTempOverflow)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    // A request fits when size + alignment + 15 stays below 4096. With alignment 16, 4064 bytes
    // make 4095 and fit, while 4065 make 4096 and overflow; with alignment 64 the edge lies
    // between 4016 and 4017.
    const struct { uint64_t size; uint64_t alignment; bool overflow; } cases[] = {
        { kBlockSize - 16 - 15, 16, true },
        { kBlockSize - 16 - 16, 16, false },
        { kBlockSize - 64 - 15, 64, true },
        { kBlockSize - 64 - 16, 64, false },
        { 1024 * 1024, 16, true },
    };
    ConsoleCapture console;
    for (const auto& row : cases)
    {
        ThreadsafeLinearAllocator allocator(kBlockSize, 4, true, "TEST_JOB");
        void* pointer = allocator.Allocate(row.size, row.alignment);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(HeaderOf(pointer).overflow, row.overflow) << row.size << " at " << row.alignment;
        EXPECT_EQ(Address(pointer) % row.alignment, 0u);
        // Overflowed requests are not counted in the allocator's own bytes, though Contains still
        // claims them.
        EXPECT_EQ(allocator.GetAllocatedBytes() != 0, !row.overflow);
        EXPECT_TRUE(allocator.Contains(pointer));
        EXPECT_FALSE(allocator.Contains(nullptr));
        // The distance leads from the pointer back to the start of the underlying range, the
        // address the overflow allocator is asked about.
        const uint8_t* rangeStart = static_cast<const uint8_t*>(pointer) - HeaderOf(pointer).distance;
        EXPECT_EQ(GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(rangeStart), row.overflow);
        memset(pointer, 0x5A, row.size);
        allocator.Deallocate(pointer);
        EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
    }
    EXPECT_EQ(console.Text(), "");
}

TEST(ThreadsafeLinearAllocator, FreeingTwiceReportsAnInvalidPointer)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, true, "TEST_JOB");
    void* pointer = allocator.Allocate(64, 16);
    // Keeps the block in use after the first free, so the later checks can tell whether the second
    // free took bytes off or touched a neighbour.
    void* other = allocator.Allocate(64, 16);
    ConsoleCapture console;
    allocator.Deallocate(pointer);
    EXPECT_EQ(HeaderOf(pointer).tag, 0xDCDCDCDu);
    EXPECT_EQ(console.Text(), "");

    allocator.Deallocate(pointer);
    EXPECT_TRUE(console.Contains(kInvalidPointer));
    EXPECT_EQ(console.Levels(), "0");
    EXPECT_EQ(HeaderOf(other).tag, 0xD06F00Du) << "the second free changed nothing";
    EXPECT_NE(allocator.GetAllocatedBytes(), 0u);
    allocator.Deallocate(other);
}

TEST(ThreadsafeLinearAllocator, RequestAliveAtTheFourthFrameEndIsReportedOnce)
{
    ThreadsafeLinearAllocator job(kBlockSize, 4, true, "TEST_JOB");
    ThreadsafeLinearAllocator background(kBlockSize, 4, false, "TEST_BACKGROUND_JOB");
    // Moves job one frame ahead of background, so the age of a request must be counted from the
    // frame it was made in and not from the allocator's start.
    job.EndFrame(false);
    void* jobRequest = job.Allocate(64, 16);
    void* backgroundRequest = background.Allocate(64, 16);
    void* freedInTime = job.Allocate(64, 16);

    ConsoleCapture console;
    for (int frame = 1; frame <= 3; ++frame)
    {
        job.EndFrame(false);
        background.EndFrame(false);
    }
    // Freed after three frame ends, one short of the limit, so the next end must not count it.
    job.Deallocate(freedInTime);
    EXPECT_EQ(console.Text(), "");

    job.EndFrame(false);
    background.EndFrame(false);
    // Both allocators now hold a request that has lived through four frame ends, yet exactly two
    // messages are allowed, so just one of them may report.
    ExpectLeakReport(console, kOldAllocationWarning);

    console.Clear();
    for (int frame = 5; frame <= 12; ++frame)
    {
        job.EndFrame(false);
        background.EndFrame(false);
    }
    EXPECT_EQ(console.Text(), "");
    job.Deallocate(jobRequest);
    background.Deallocate(backgroundRequest);
}

TEST(ThreadsafeLinearAllocator, ShutdownFrameEndReportsRemainingRequests)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, true, "TEST_JOB");
    ConsoleCapture console;
    allocator.EndFrame(true);
    EXPECT_EQ(console.Text(), "");

    void* pointer = allocator.Allocate(64, 16);
    // A shutdown end reports a request made in the same frame, with no wait for a fourth end.
    allocator.EndFrame(true);
    ExpectLeakReport(console, kRemainingAllocationsWarning);
    allocator.Deallocate(pointer);
}

TEST(ThreadsafeLinearAllocator, EmptiedBlocksAreReusedBeforeNewOnesAreMade)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 2, true, "TEST_JOB");
    std::vector<void*> first;
    for (int index = 0; index < 3; ++index)
        first.push_back(allocator.Allocate(1000, 16));
    // Counted as 1000 + 16 + 15 = 1031 bytes each, three requests take 3093 of 4096 and a fourth
    // would bring it to 4124, so this one opens block 1.
    void* second = allocator.Allocate(1000, 16);
    EXPECT_EQ(HeaderOf(second).blockIndex, 1u);
    EXPECT_EQ(allocator.GetReservedBytes(), 2u * kBlockSize);

    for (void* pointer : first)
        allocator.Deallocate(pointer);
    // Together with second these two fill block 1, so the next request has to switch. Both
    // permitted blocks already exist; unless the emptied block 0 is taken again, it would
    // overflow.
    allocator.Allocate(1000, 16);
    allocator.Allocate(1000, 16);
    void* reused = allocator.Allocate(1000, 16);
    RequestHeader header = HeaderOf(reused);
    EXPECT_FALSE(header.overflow);
    EXPECT_EQ(header.blockIndex, 0u);
    EXPECT_EQ(Address(reused), Address(first[0])) << "the reused block starts from its beginning again";
    EXPECT_EQ(allocator.GetReservedBytes(), 2u * kBlockSize);
}

TEST(ThreadsafeLinearAllocator, RequestsOverflowWhileEveryBlockIsBusyAndResumeWhenOneEmpties)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 1, true, "TEST_JOB");
    void* busy = allocator.Allocate(3000, 16);
    // 3000 + 2000 bytes exceed the only block, so this one overflows. The next needs just 16 and
    // would fit in what is left, but by then the block has been given up as current.
    void* overflowed = allocator.Allocate(2000, 16);
    void* small = allocator.Allocate(16, 16);
    EXPECT_FALSE(HeaderOf(busy).overflow);
    EXPECT_TRUE(HeaderOf(overflowed).overflow);
    EXPECT_TRUE(HeaderOf(small).overflow) << "no block is current until one empties";

    allocator.Deallocate(busy);
    void* resumed = allocator.Allocate(2000, 16);
    EXPECT_FALSE(HeaderOf(resumed).overflow);
    EXPECT_EQ(Address(resumed), Address(busy));
    for (void* pointer : { overflowed, small, resumed })
        allocator.Deallocate(pointer);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
}

TEST(ThreadsafeLinearAllocator, FullBlockWithoutLiveRequestsIsReusedWhenNoOtherBlockIsFree)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 1, true, "TEST_JOB");
    allocator.Deallocate(allocator.Allocate(3000, 16));
    // Nothing stays live between requests, but the sizes sum to 3000 + 6 * 2000 = 15000 bytes, so
    // a single 4096-byte block can serve them only if its space is used again.
    for (int round = 0; round < 3; ++round)
    {
        void* pointer = allocator.Allocate(2000, 16);
        EXPECT_FALSE(HeaderOf(pointer).overflow) << round;
        allocator.Deallocate(pointer);
        allocator.Deallocate(allocator.Allocate(2000, 16));
    }
}

TEST(ThreadsafeLinearAllocator, ReallocationKeepsShrinkingRequestsAndMovesGrowingOnes)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, true, "TEST_JOB");
    char* pointer = static_cast<char*>(allocator.Allocate(100, 16));
    memcpy(pointer, "job data", 9);
    EXPECT_EQ(allocator.Reallocate(pointer, 50, 16), pointer);

    char* grown = static_cast<char*>(allocator.Reallocate(pointer, 300, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, pointer);
    EXPECT_STREQ(grown, "job data");
    EXPECT_EQ(HeaderOf(pointer).tag, 0xDCDCDCDu);
    EXPECT_EQ(allocator.GetPtrSize(grown), 300u);

    // A smaller size is not enough to keep a pointer here: the result must also meet the new
    // alignment of 1024. The 16 bytes still hold the nine of the string.
    char* realigned = static_cast<char*>(allocator.Reallocate(grown, 16, 1024));
    ASSERT_NE(realigned, nullptr);
    EXPECT_EQ(Address(realigned) % 1024, 0u);
    EXPECT_STREQ(realigned, "job data");
    allocator.Deallocate(realigned);
}

// Several threads allocate, fill, check and free at once in small blocks, so blocks fill,
// switch, empty and come back while other threads are using them.
TEST(ThreadsafeLinearAllocator, ConcurrentRequestsNeverShareMemory)
{
    ThreadsafeLinearAllocator allocator(16 * 1024, 4, true, "TEST_JOB");
    const int kThreads = 4;
    const int kRounds = 20000;
    std::atomic<int> corrupted{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    ConsoleCapture console;
    for (int thread = 0; thread < kThreads; ++thread)
    {
        threads.emplace_back([&, thread]() {
            // Seeds start at 1 because minstd_rand replaces a seed of 0 with 1, which would give
            // two threads the same sequence.
            std::minstd_rand random(thread + 1);
            // Each thread writes its own value, 0x11 to 0x44, so a byte from another thread shows
            // up as a mismatch.
            const uint8_t fill = static_cast<uint8_t>(0x11 * (thread + 1));
            struct Live { uint8_t* pointer; uint32_t size; };
            Live live[8] = {};
            for (int round = 0; round < kRounds; ++round)
            {
                Live& slot = live[random() % 8];
                if (slot.pointer != nullptr)
                {
                    for (uint32_t byte = 0; byte < slot.size; ++byte)
                        corrupted += slot.pointer[byte] != fill;
                    allocator.Deallocate(slot.pointer);
                }
                // Sizes run from 16 to 3015 and alignments are 16, 32 or 64, so each request fits
                // an empty 16 KB block by a wide margin.
                slot.size = 16 + random() % 3000;
                slot.pointer = static_cast<uint8_t*>(allocator.Allocate(slot.size, 16u << (random() % 3)));
                if (slot.pointer == nullptr)
                {
                    failed++;
                    continue;
                }
                memset(slot.pointer, fill, slot.size);
            }
            for (Live& slot : live)
                allocator.Deallocate(slot.pointer);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
    EXPECT_EQ(console.Text(), "");
}

TEST(ThreadsafeLinearAllocator, LatestRequestsFreedFirstAreCarvedAgain)
{
    ThreadsafeLinearAllocator allocator(kBlockSize, 4, true, "TEST_JOB");
    // Stays live to keep the reservation from emptying, so the reuse below has to come from giving
    // back the latest requests and not from a full reset.
    void* kept = allocator.Allocate(16, 16);
    void* first = allocator.Allocate(32, 16);
    void* second = allocator.Allocate(48, 16);
    EXPECT_GT(Address(first), Address(kept));
    // Freed newest first: each free gives back the end of what has been carved, so the next 32
    // bytes land at first again.
    allocator.Deallocate(second);
    allocator.Deallocate(first);
    EXPECT_EQ(HeaderOf(first).tag, 0xDCDCDCDu);
    void* again = allocator.Allocate(32, 16);
    EXPECT_EQ(again, first);
    EXPECT_EQ(HeaderOf(again).tag, 0xD06F00Du);

    // Freed out of order, space comes back only once the whole reservation is empty.
    void* third = allocator.Allocate(16, 16);
    allocator.Deallocate(again);
    EXPECT_GT(Address(allocator.Allocate(16, 16)), Address(third));
    EXPECT_NE(allocator.GetAllocatedBytes(), 0u);
}

// One thread makes requests that others free, across block switches, and exits holding its
// reservation; a second one does the same. With room for only two blocks, nothing overflows,
// so neither finished reservations nor the exited thread's keep a block from being reused.
TEST(ThreadsafeLinearAllocator, RequestsFreedOnOtherThreadsAndExitedThreadsLeaveBlocksFree)
{
    ThreadsafeLinearAllocator allocator(16 * 1024, 2, true, "TEST_JOB");
    std::atomic<int> overflowed{0};
    // Each producer makes 40 * 24 = 960 requests of 16 to 415 bytes, around 200 KB in total
    // against 32 KB of blocks, so the blocks have to be reused several times over.
    auto producer = [&](uint32_t seed) {
        std::minstd_rand random(seed);
        for (int round = 0; round < 40; ++round)
        {
            std::vector<void*> batch;
            for (int request = 0; request < 24; ++request)
            {
                void* pointer = allocator.Allocate(16 + random() % 400, 16);
                overflowed += HeaderOf(pointer).overflow;
                batch.push_back(pointer);
            }
            // Frees on a thread that made none of the requests. The join comes before batch goes
            // out of scope and before the next round, so at most 24 requests are live at once.
            std::thread([&allocator, &batch] {
                for (void* pointer : batch)
                    allocator.Deallocate(pointer);
            }).join();
        }
    };
    for (uint32_t seed = 1; seed <= 2; ++seed)
        std::thread(producer, seed).join();

    ConsoleCapture console;
    EXPECT_EQ(overflowed.load(), 0);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
    allocator.EndFrame(true);
    EXPECT_EQ(console.Text(), "");
}
