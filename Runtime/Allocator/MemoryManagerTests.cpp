/*
 * Drives the memory manager through its labelled allocate, reallocate and free calls and through
 * global operator new, then checks the pointers returned, the allocator that claims each block and
 * the text that reached the console. Cases that shut the engine down or need start-up arguments
 * come in pairs: a DISABLED_ test does the work and prints a verdict, and an ordinary test runs it
 * by name in a child process and reads its exit code and output. Tests that depend on pool
 * ownership skip themselves when blocks come from the system heap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <string>
#include <new>
#include <thread>
#include <vector>
#include <unistd.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Heaps/DebugAllocator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"
#include "Runtime/Testing/WaitUntil.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Made by a static initialiser, before the engine chose its allocators. Only its test frees it;
// runs of other tests hold it to the end on purpose, which the leak sanitizer is told.
void* AllocateBeforeStart()
{
    void* block = AllocateWithLabel(48, 16, kMemDefault, 0, "", __LINE__);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(block);
#endif
    return block;
}
void* s_BlockFromBeforeStart = AllocateBeforeStart();

bool IsAligned(const void* pointer, uintptr_t alignment)
{
    // The mask needs a power of two: for 64 it is 63, so address 0x1040 passes and 0x1048 leaves
    // 8.
    return (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
}

const char* OwnerName(const void* pointer)
{
    // The search goes by address alone, with no label. A missing owner becomes the word "none", so
    // callers can compare or print the result without a null check.
    BaseAllocator* owner = GetMemoryManager().FindAllocatorContaining(pointer);
    return owner != nullptr ? owner->GetName() : "none";
}
}

TEST(MemoryManager, SizeZeroGivesDistinctFreeableBlocks)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    void* first = AllocateWithLabel(0, 16, kMemDefault, 0, "", __LINE__);
    // Both blocks must be live together; if the first were freed before this call, its address
    // could be handed out again and comparing the two would prove nothing.
    void* second = AllocateWithLabel(0, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The manager serves a request for 0 bytes as 1 byte. Global new differs, since it raises 0 to
    // 4 before it calls the manager.
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemDefault)->GetPtrSize(first), 1u);
    FreeWithLabel(first, kMemDefault);
    FreeWithLabel(second, kMemDefault);
}

TEST(MemoryManager, GlobalNewOfZeroBytesServesFourBytes)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    // Volatile makes the size a run-time value, so the compiler cannot reason from a constant
    // zero.
    volatile size_t zero = 0;
    char* bytes = static_cast<char*>(::operator new(zero));
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(OwnerName(bytes), "IOS new_delete");
    // At least, not exactly, 4: the allocator may round a block up.
    EXPECT_GE(GetMemoryManager().GetAllocator(kMemNewDelete)->GetPtrSize(bytes), 4u);
    memset(bytes, 0x5A, 4);
    ::operator delete(bytes);
}

TEST(MemoryManager, AlignmentIsAtLeastSixteen)
{
    for (uint64_t alignment : { 1u, 4u, 8u, 16u, 64u })
    {
        void* block = AllocateWithLabel(24, alignment, kMemDefault, 0, "", __LINE__);
        ASSERT_NE(block, nullptr);
        // Requests for 1, 4 and 8 must come back on a 16-byte boundary, while 64 is kept as asked.
        // The size of 24 is no multiple of 64, so the size cannot bring that alignment about.
        EXPECT_TRUE(IsAligned(block, alignment < 16 ? 16 : alignment)) << alignment;
        FreeWithLabel(block, kMemDefault);
    }
}

TEST(MemoryManager, SizeOverflowIsRefusedWithoutOutOfMemoryReport)
{
    // This is 2^64 - 16, so adding as little as 16 bytes of padding or bookkeeping wraps the total
    // round to 0.
    const uint64_t hugeSize = ~uint64_t(0) - 15;
    {
        ConsoleCapture console;
        EXPECT_EQ(AllocateWithLabel(hugeSize, 16, kMemDefault, 0, "", __LINE__), nullptr);
        EXPECT_TRUE(console.Contains("Overflow in memory allocator."));
        EXPECT_EQ(console.Levels(), "0");  // one error line
        EXPECT_FALSE(console.Contains("Could not allocate memory"));
    }
    {
        ConsoleCapture console;
        // The may-fail option lowers the overflow line from error to warning but does not silence
        // it, unlike the out-of-memory report, which the same option suppresses entirely.
        EXPECT_EQ(AllocateWithLabel(hugeSize, 16, kMemDefault, AllocateOptionMayFail, "", __LINE__), nullptr);
        EXPECT_TRUE(console.Contains("Overflow in memory allocator."));
        EXPECT_EQ(console.Levels(), "2");  // one warning line
    }
}

TEST(MemoryManager, OutOfMemoryReportsAndReturnsNull)
{
    // 2^62 leaves room for padding without wrapping, so the request gets past the overflow check
    // and fails for lack of memory instead.
    const uint64_t tooMuch = uint64_t(1) << 62;
    ConsoleCapture console;
    // The literal 77 stands in place of __LINE__ so that the expected report below stays the same
    // when lines move. The alignment of 8 shows up there as 16, because the minimum is applied
    // before the report is written.
    EXPECT_EQ(AllocateWithLabel(tooMuch, 8, kMemDefault, 0, "", 77), nullptr);
    const std::string& text = console.Text();
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(text.rfind("Could not allocate memory: System out of memory!\nTrying to allocate: 4611686018427387904B with 16 alignment. MemoryLabel: Default\nAllocation happened at: Line:77 in \n", 0), 0u);
    size_t overview = text.find("Memory overview\n\n");
    ASSERT_NE(overview, std::string::npos);
    // Only the first and last rows of the overview are pinned down, which fixes the order of the
    // list at both ends. The lengths 17 and 21 are those of the whole bracketed names.
    size_t first = text.find("[ ", overview);
    EXPECT_EQ(text.compare(first, 17, "[ ALLOC_DEFAULT ]"), 0);
    size_t lastLine = text.rfind("[ ALLOC_");
    EXPECT_EQ(text.compare(lastLine, 21, "[ ALLOC_TEMP_THREAD ]"), 0);
    // Printed once on the console and once through the log call.
    EXPECT_NE(text.find("Could not allocate memory", 1), std::string::npos);

    // Without this the first report would still be in the buffer and the check for silence would
    // fail.
    console.Clear();
    EXPECT_EQ(AllocateWithLabel(tooMuch, 8, kMemDefault, AllocateOptionMayFail, "", 77), nullptr);
    EXPECT_EQ(console.Text(), "");
}

TEST(MemoryManager, ReallocateNullAllocatesAndSizeZeroFrees)
{
    void* block = ReallocateWithLabel(nullptr, 100, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(block, nullptr);
    memset(block, 7, 100);
    // Growing from 100 to 5000 bytes must carry the old contents over; index 99 is the last byte
    // that was written.
    block = ReallocateWithLabel(block, 5000, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(block)[99], 7);
    EXPECT_EQ(ReallocateWithLabel(block, 0, 16, kMemDefault, 0, "", __LINE__), nullptr);
    // Null is also what a failed reallocation returns, so this check is what shows that the block
    // was really released.
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(block));
}

TEST(MemoryManager, FreeOfNullDoesNothing)
{
    ConsoleCapture console;
    // Null has to be ignored whatever the label, so the list mixes low numbers with high ones and
    // expects no output for any of them.
    for (int32_t label : { 0, 1, 2, 9, 68, 300, 5000 })
        FreeWithLabel(nullptr, MemLabelId(label));
    EXPECT_EQ(console.Text(), "");
}

TEST(MemoryManager, SubstituteLabels)
{
    MemoryManager& manager = GetMemoryManager();
    // Of the three labels tried, only TempAlloc is replaced by another; the other two come back
    // unchanged.
    EXPECT_EQ(manager.GetSubstituteLabel(kMemTempAlloc).identifier, kMemTempJobAlloc);
    EXPECT_EQ(manager.GetSubstituteLabel(kMemPermanent).identifier, kMemPermanent);
    EXPECT_EQ(manager.GetSubstituteLabel(MemLabelId(200)).identifier, 200);
}

TEST(MemoryManager, StandardSetServesLabelsByTable)
{
    MemoryManager& manager = GetMemoryManager();
    // Several labels may share an allocator, as Texture and Geometry do, so the rows compare
    // allocator names and not one allocator per label.
    const struct
    {
        int32_t label;
        const char* allocator;
    } cases[] = {
        { kMemTempLabels, "ALLOC_DEFAULT" },
        { kMemTempAlloc, "ALLOC_TEMP_THREAD" },
        { kMemTempJobAlloc, "ALLOC_TEMP_JOB" },
        { kMemTempOverflow, "ALLOC_DEFAULT" },
        { kMemTempBackgroundJobAlloc, "ALLOC_TEMP_BACKGROUND_JOB" },
        { kMemNewDelete, "IOS new_delete" },
        { kMemBaseObject, "ALLOC_GAMEOBJECT" },
        { kMemTexture, "ALLOC_GFX" },
        { kMemGeometry, "ALLOC_GFX" },
        { kMemProfiler, "ALLOC_PROFILER" },
        { kMemBootstrap, "ALLOC_FALLBACK" },
        { kMemString, "ALLOC_DEFAULT" },
    };
    for (const auto& row : cases)
        EXPECT_STREQ(manager.GetAllocator(MemLabelId(row.label))->GetName(), row.allocator) << row.label;
    // The rows name nine different allocators while eight are registered, so this count cannot be
    // worked out from the table.
    EXPECT_EQ(manager.GetRegisteredAllocatorCount(), 8);
}

TEST(MemoryManager, LabelWithoutAllocatorIsRefusedWithAnError)
{
    for (int32_t label : { 146, 657, 658, -3 })
    {
        ConsoleCapture console;
        // Allocation under such a label must fail with a message and not fall through to some
        // default allocator.
        EXPECT_EQ(AllocateWithLabel(16, 16, MemLabelId(label), 0, "", __LINE__), nullptr) << label;
        EXPECT_TRUE(console.Contains("has no allocator")) << label;
    }
}

TEST(MemoryManager, BlockFromBeforeStartIsFreedThroughOwnershipSearch)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    // A repeated run in the same process finds the pointer already cleared by the first pass and
    // must not free the block again.
    if (s_BlockFromBeforeStart == nullptr)
        GTEST_SKIP() << "the early block was freed by an earlier repetition";
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    EXPECT_EQ(GetMemoryManager().FindAllocatorContaining(s_BlockFromBeforeStart), fallback);
    // Read before the free, so the drop by exactly one shows that the fallback heap itself took
    // the block back.
    int32_t before = fallback->GetAllocationCount();
    ConsoleCapture console;
    // Default is served by ALLOC_DEFAULT, which does not own this block, so the free has to find
    // the real owner by address.
    FreeWithLabel(s_BlockFromBeforeStart, kMemDefault);
    s_BlockFromBeforeStart = nullptr;
    EXPECT_EQ(fallback->GetAllocationCount(), before - 1);
    EXPECT_EQ(console.Text(), "");
}

TEST(MemoryManager, JobBlockFreedUnderWrongLabelIsFound)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    void* block = AllocateWithLabel(64, 16, kMemTempJobAlloc, 0, "", __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(OwnerName(block), "ALLOC_TEMP_JOB");
    ConsoleCapture console;
    // NewDelete has an allocator of its own, so the label points to the wrong one. Silence means
    // the owner was found: a pointer without an owner would print "no allocator owns it".
    FreeWithLabel(block, kMemNewDelete);
    EXPECT_EQ(console.Text(), "");
}

TEST(MemoryManager, UnattachedThreadGetsTempAllocFromOverflow)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    // The worker only records what it saw; the check runs on the main thread after the join, which
    // also guarantees that the worker's writes are visible.
    std::string owner;
    std::string freeOutput;
    std::thread worker([&] {
        void* block = AllocateWithLabel(128, 16, kMemTempAlloc, 0, "", __LINE__);
        owner = OwnerName(block);
        bool inDefault = GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(block);
        // Freed under the label it was requested with, although TempOverflow's allocator served
        // it, so the free must follow the same detour as the allocation.
        FreeWithLabel(block, kMemTempAlloc);
        // Any text added here makes the final comparison fail and carries the reason into its
        // message.
        if (!inDefault || GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(block))
            owner += " (not served or not freed by TempOverflow)";
    });
    worker.join();
    EXPECT_EQ(owner, "ALLOC_DEFAULT");
}

TEST(MemoryManager, ForeignPointerIsReportedNotFreed)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    alignas(16) static char notFromAnyAllocator[64];
    ConsoleCapture console;
    // Offset 16 keeps the pointer aligned and leaves 16 bytes of the array in front of it, so a
    // look at the bytes just before the pointer stays inside the array.
    FreeWithLabel(notFromAnyAllocator + 16, kMemDefault);
    EXPECT_TRUE(console.Contains("no allocator owns it"));
}

// Runs the engine's whole shutdown, which ends with the main thread's clean-up, then allocates.
// It leaves the process itself: the test main would otherwise shut the engine down twice.
TEST(MemoryManager, DISABLED_ChildAllocatesAfterCleanup)
{
    MemoryManager& manager = GetMemoryManager();
    void* before = AllocateWithLabel(64, 16, kMemString, 0, "", __LINE__);
    PlayerShutdownEngineWithoutData();
    const char* failure = nullptr;
    if (manager.IsReady() || manager.GetRegisteredAllocatorCount() != 0)
        failure = "still ready after teardown";
    void* after = AllocateWithLabel(64, 16, kMemString, 0, "", __LINE__);
    // The earlier failure is kept, so the output names the first thing that went wrong.
    if (failure == nullptr && (after == nullptr || manager.FindAllocatorContaining(after) != manager.GetFallbackAllocator()))
        failure = "not served by the fallback heap";
    FreeWithLabel(after, kMemString);
    FreeWithLabel(before, kMemString);  // its allocator is gone: ignored
    // Global new runs through the same manager, so it must work after the teardown too; if it
    // threw, "cleanup-ok" would never be printed.
    void* object = ::operator new(32);
    ::operator delete(object);
    printf("%s\n", failure != nullptr ? failure : "cleanup-ok");
    // _exit does not flush stdio buffers, so without this the parent could miss the verdict.
    fflush(stdout);
    _exit(failure != nullptr ? 1 : 0);
}

TEST(MemoryManager, AllocationWorksAfterMainThreadCleanup)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    ChildProcessResult child = RunTestInChildProcess("MemoryManager.DISABLED_ChildAllocatesAfterCleanup");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // The exit code alone is not enough: a test run whose filter matches nothing also exits with
    // 0.
    EXPECT_NE(child.output.find("cleanup-ok"), std::string::npos) << child.output;
}

// A thread that never attached to the manager, as a library's or a test's own, allocates, grows
// and frees blocks without pause while the main thread tears the manager down: every request is
// served, none through a destroyed allocator, and those made after the teardown come from the
// fallback heap. It leaves the process itself, as the clean-up child above does.
TEST(MemoryManager, DISABLED_ChildAllocatesOnAnUnattachedThreadThroughTheTeardown)
{
    std::atomic<bool> tornDown = false;
    std::atomic<bool> stop = false;
    std::atomic<uint64_t> servedBefore = 0;
    std::atomic<uint64_t> servedAfter = 0;
    // Holds only pointers to string literals, so either thread may set or read it without anyone
    // owning the text.
    std::atomic<const char*> failure = nullptr;
    std::thread unattached([&] {
        const MemLabelId labels[] = { kMemNewDelete, kMemString, kMemTempAlloc, kMemTempJobAlloc, kMemBaseObject };
        MemoryManager& manager = GetMemoryManager();
        for (uint64_t request = 0; !stop && failure == nullptr; ++request)
        {
            // Read once, before the allocation. A request that starts during the teardown may
            // still get a pool block, so it counts as "before" even if the flag turns true halfway
            // through, and the fallback check below leaves it alone.
            const bool afterTeardown = tornDown;
            // Labels and sizes cycle with the request number: request 7 takes labels[2],
            // TempAlloc, with 23 bytes. Sizes run from 16 to 515.
            const MemLabelId label = labels[request % std::size(labels)];
            const size_t size = 16 + request % 500;
            char* block = static_cast<char*>(AllocateWithLabel(size, 16, label, 0, "", __LINE__));
            if (block == nullptr)
            {
                failure = "a request was not served";
                break;
            }
            // Writes the whole block, so memory that is not really usable shows up at once.
            memset(block, 0x5A, size);
            // A block whose allocator the teardown destroyed cannot grow; it stays as it was.
            if (char* grown = static_cast<char*>(ReallocateWithLabel(block, size * 2, 16, label, 0, "", __LINE__)))
                block = grown;
            else if (afterTeardown)
                failure = "a reallocation after the teardown was not served";
            // In system heap builds no allocator claims a block, so ownership can only be checked
            // in the others.
            if (afterTeardown && !kMemoryManagerUsesSystemHeap && manager.FindAllocatorContaining(block) != manager.GetFallbackAllocator())
                failure = "a request after the teardown was not served by the fallback heap";
            FreeWithLabel(block, label);
            ++(afterTeardown ? servedAfter : servedBefore);
        }
    });
    // Over 1000 finished rounds show that the thread is in full swing before the shutdown starts.
    // A failure also ends the wait, since the thread's loop stops then.
    const bool allocatingBefore = WaitUntil([&] { return servedBefore > 1000 || failure != nullptr; });
    PlayerShutdownEngineWithoutData();
    // Set only once the shutdown has returned; a request that sees true therefore began after the
    // teardown was complete.
    tornDown = true;
    const bool allocatingAfter = WaitUntil([&] { return servedAfter > 1000 || failure != nullptr; });
    stop = true;
    unattached.join();
    // Without this a thread that hung or ended quietly would pass as a success.
    if (failure == nullptr && !(allocatingBefore && allocatingAfter))
        failure = "the thread stopped allocating";
    printf("%s\n", failure != nullptr ? failure.load() : "teardown-ok");
    fflush(stdout);
    _exit(failure != nullptr ? 1 : 0);
}

TEST(MemoryManager, AnUnattachedThreadAllocatesSafelyThroughTheTeardown)
{
    // There is no skip for system heap builds here, because the child leaves out its ownership
    // check in those by itself.
    ChildProcessResult child = RunTestInChildProcess("MemoryManager.DISABLED_ChildAllocatesOnAnUnattachedThreadThroughTheTeardown");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("teardown-ok"), std::string::npos) << child.output;
}

TEST(MemoryManager, DISABLED_ChildReportsDebugSet)
{
    MemoryManager& manager = GetMemoryManager();
    bool allDebug = manager.HasOneAllocatorForAllLabels();
    // Goes through every label number, so even a label that the standard set leaves without an
    // allocator must have the debug one here. After the first mismatch the lookups stop.
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        allDebug = allDebug && strcmp(manager.GetAllocator(MemLabelId(label))->GetName(), "ALLOC_DEBUG") == 0;
    void* temp = AllocateWithLabel(100, 16, kMemTempAlloc, 0, "", __LINE__);
    // The owner must be looked up while the block is live, before the free below.
    const char* tempOwner = OwnerName(temp);
    FreeWithLabel(temp, kMemTempAlloc);
    // The cast holds only if the first registered allocator is the debug one, which is why the
    // parent test starts this child with the switch.
    DebugAllocator* debug = static_cast<DebugAllocator*>(manager.GetRegisteredAllocator(0));
    printf("all-debug=%d temp-owner=%s guard=%d\n", allDebug ? 1 : 0, tempOwner, debug->GetGuardMode());
}

TEST(MemoryManager, DebugAllocatorSwitchServesEveryLabel)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    // A bare switch means guard mode 2, and so does one followed by another option: "-other" must
    // not be taken as its value.
    const struct
    {
        std::initializer_list<const char*> arguments;
        int guardMode;
    } cases[] = {
        { { "-debugallocator", "0" }, 0 },
        { { "-debugallocator", "1" }, 1 },
        { { "-debugallocator" }, 2 },
        { { "-debugallocator", "-other" }, 2 },
    };
    for (const auto& row : cases)
    {
        ChildProcessResult child = RunTestInChildProcess("MemoryManager.DISABLED_ChildReportsDebugSet", row.arguments);
        EXPECT_EQ(child.exitCode, 0) << child.output;
        std::string expected = "all-debug=1 temp-owner=ALLOC_DEBUG guard=" + std::to_string(row.guardMode);
        EXPECT_NE(child.output.find(expected), std::string::npos) << child.output;
    }
}

TEST(MemoryManager, GlobalNewThrowsAfterTheReportAndNothrowReturnsNull)
{
    volatile size_t tooMuch = size_t(1) << 62;
    ConsoleCapture console;
    // The manager writes its report and returns null before operator new turns that null into the
    // exception, so the text is already captured when the throw is caught.
    EXPECT_THROW(static_cast<void>(::operator new(tooMuch)), std::bad_alloc);
    EXPECT_TRUE(console.Contains("MemoryLabel: NewDelete"));
    // Global new has no call site to pass on, so it gives its own name as the file and 0 as the
    // line.
    EXPECT_TRUE(console.Contains("Allocation happened at: Line:0 in Overloaded New\n"));
    EXPECT_EQ(::operator new(tooMuch, std::nothrow), nullptr);
}

// Sanitizer and fuzz builds: every label's blocks come from the system heap, aligned as asked,
// kept across a reallocation and unknown to the pools.
TEST(MemoryManager, SystemHeapBuildServesEveryLabelFromTheSystemHeap)
{
    if (!kMemoryManagerUsesSystemHeap)
        GTEST_SKIP() << "engine blocks come from the memory manager's pools in this build";
    for (MemLabelId label : { kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete, kMemFile })
    {
        uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(40, 64, label, 0, "", __LINE__));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, 64));
        // malloc_usable_size may only be asked about blocks from the malloc family, so the call
        // itself relies on the system heap being the source.
        EXPECT_GE(malloc_usable_size(block), 40u);
        EXPECT_STREQ(OwnerName(block), "none");
        memset(block, 0x5A, 40);
        block = static_cast<uint8_t*>(ReallocateWithLabel(block, 4000, 64, label, 0, "", __LINE__));
        ASSERT_NE(block, nullptr);
        // A plain realloc promises no more than malloc's usual alignment, so 64 has to be restored
        // when the block moves.
        EXPECT_TRUE(IsAligned(block, 64));
        EXPECT_EQ(block[39], 0x5A);
        FreeWithLabel(block, label);
    }
}

// Over whichever system heap the process runs on: a block of every label, at small, medium and
// large sizes, keeps its bytes across a reallocation and is claimed by its label's allocator,
// while blocks straight from malloc are claimed by none.
TEST(MemoryManager, EveryLabelRoundTripsAndOwnershipStaysExact)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    MemoryManager& manager = GetMemoryManager();
    ConsoleCapture console;
    // The last entry asks for an alignment far larger than its size, so a block cannot be placed
    // by its size alone.
    const struct
    {
        size_t size;
        size_t alignment;
    } requests[] = { { 1, 16 }, { 100, 16 }, { 5000, 64 }, { 100000, 16 }, { 300, 4096 } };
    for (int32_t identifier = 0; identifier < kMemLabelCount; ++identifier)
    {
        const MemLabelId label(identifier);
        BaseAllocator* allocator = manager.GetAllocator(label);
        // Some label numbers have no allocator, and allocating under them would print an error and
        // break the silence check at the end.
        if (allocator == nullptr)
            continue;
        for (const auto& request : requests)
        {
            uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(request.size, request.alignment, label, 0, "", __LINE__));
            ASSERT_NE(block, nullptr) << "label " << identifier << ", " << request.size << " B";
            EXPECT_TRUE(IsAligned(block, request.alignment)) << "label " << identifier;
            EXPECT_TRUE(allocator->Contains(block)) << "label " << identifier << ", " << request.size << " B";
            EXPECT_NE(manager.FindAllocatorContaining(block), nullptr) << "label " << identifier;
            // Fills with the low byte of the label number, which the uint8_t casts below
            // reproduce: label 300 gives 44 in both places.
            memset(block, identifier & 0xFF, request.size);
            // Grows to an odd size, such as 1 to 9 or 100000 to 200007, so the new size is not a
            // neat multiple of the alignment.
            block = static_cast<uint8_t*>(ReallocateWithLabel(block, request.size * 2 + 7, request.alignment, label, 0, "", __LINE__));
            ASSERT_NE(block, nullptr) << "label " << identifier;
            EXPECT_TRUE(allocator->Contains(block)) << "label " << identifier;
            EXPECT_EQ(block[0], uint8_t(identifier));
            EXPECT_EQ(block[request.size - 1], uint8_t(identifier)) << "label " << identifier;
            FreeWithLabel(block, label);
        }
    }
    // All 384 blocks, 64 of each of six sizes, are held at once before the first lookup; freeing
    // each in turn would let malloc return the same few addresses again.
    std::vector<void*> foreign;
    for (size_t size : { 8, 16, 48, 1000, 4096, 70000 })
        for (int copy = 0; copy < 64; ++copy)
            foreign.push_back(malloc(size));
    for (void* block : foreign)
    {
        EXPECT_EQ(manager.FindAllocatorContaining(block), nullptr) << OwnerName(block);
        free(block);
    }
    EXPECT_EQ(console.Text(), "");
}
