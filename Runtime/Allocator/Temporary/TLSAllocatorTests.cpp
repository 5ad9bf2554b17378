/*
 * Checks how the temporary allocator treats a second instance, a thread that has no stack and a
 * thread that attaches and detaches one. The last two cases run on a new std::thread, because
 * attachment belongs to a thread and a new one starts without it. The worker only records what it
 * sees in locals, and the expectations read them after the join.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Temporary/StackAllocator.h"
#include "Runtime/Allocator/Temporary/TLSAllocator.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"

namespace
{
TLSAllocator<StackAllocator>& TemporaryAllocator()
{
    // The cast is unchecked: it relies on kMemTempAlloc being registered with exactly this
    // allocator type.
    return *static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
}

struct Totals
{
    uint64_t allocated;
    uint64_t reserved;
    uint64_t bookkeeping;
};

Totals TotalsOf(const BaseAllocator& allocator)
{
    return Totals{ allocator.GetAllocatedBytes(), allocator.GetReservedBytes(), allocator.GetBookkeepingBytes() };
}
}

TEST(TLSAllocator, SecondInstanceIsReportedAsAnError)
{
    ConsoleCapture console;
    TLSAllocator<StackAllocator> second("SECOND_TEMP_THREAD");
    EXPECT_TRUE(console.Contains("Only one instance of the TLS allocator is allowed because of TLS implementation"));
    EXPECT_EQ(console.Levels(), "0");
}

TEST(TLSAllocator, ThreadWithoutStackIsRefusedAndServedByTempOverflow)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    // Each result starts at the opposite of what is expected, so a value the worker never wrote
    // fails the test.
    bool usable = true;
    void* direct = reinterpret_cast<void*>(1);
    bool freedDirectly = true;
    bool containsOverflowBlock = true;
    bool overflowServed = false;
    std::thread worker([&]() {
        TLSAllocator<StackAllocator>& temporary = TemporaryAllocator();
        usable = temporary.IsUsableOnThisThread();
        direct = temporary.Allocate(100, 16);
        void* pointer = AllocateWithLabel(100, 16, kMemTempAlloc, 0, "", __LINE__);
        overflowServed = GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(pointer);
        containsOverflowBlock = temporary.Contains(pointer);
        freedDirectly = temporary.TryDeallocate(pointer);
        // The direct attempt above was refused, so the block is still live and is freed through
        // its label.
        FreeWithLabel(pointer, kMemTempAlloc);
    });
    worker.join();

    EXPECT_FALSE(usable);
    EXPECT_EQ(direct, nullptr);
    EXPECT_TRUE(overflowServed);
    EXPECT_FALSE(containsOverflowBlock);
    EXPECT_FALSE(freedDirectly);
}

TEST(TLSAllocator, AttachedThreadIsCountedInTheTotalsUntilItDetaches)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    Totals before{};
    Totals attached{};
    Totals withBlock{};
    Totals after{};
    bool usable = false;
    bool containsBlock = false;
    uint64_t blockSize = 0;
    std::thread worker([&]() {
        TLSAllocator<StackAllocator>& temporary = TemporaryAllocator();
        // The totals cover other attached threads as well, so later readings are compared with
        // this one and not with zero.
        before = TotalsOf(temporary);
        GetMemoryManager().AttachThread(64 * 1024);
        attached = TotalsOf(temporary);
        usable = temporary.IsUsableOnThisThread();
        void* pointer = AllocateWithLabel(1000, 16, kMemTempAlloc, 0, "", __LINE__);
        withBlock = TotalsOf(temporary);
        containsBlock = temporary.Contains(pointer);
        blockSize = temporary.GetPtrSize(pointer);
        // Freed before the detach, since the stack allocator that holds the block goes away with
        // it.
        FreeWithLabel(pointer, kMemTempAlloc);
        GetMemoryManager().DetachThread();
        after = TotalsOf(temporary);
    });
    worker.join();

    EXPECT_TRUE(usable);
    EXPECT_TRUE(containsBlock);
    EXPECT_EQ(blockSize, 1000u);
    // The whole 65536 bytes count as reserved from the attach on, before any request is made.
    EXPECT_EQ(attached.reserved, before.reserved + 64 * 1024);
    EXPECT_EQ(withBlock.allocated, before.allocated + 1000);
    // The 16 bytes belong to the one live block and are kept out of the allocated total, which
    // grows by just the 1000 requested.
    EXPECT_EQ(withBlock.bookkeeping, before.bookkeeping + 16);
    EXPECT_EQ(after.allocated, before.allocated);
    EXPECT_EQ(after.reserved, before.reserved);
    EXPECT_EQ(after.bookkeeping, before.bookkeeping);
}
