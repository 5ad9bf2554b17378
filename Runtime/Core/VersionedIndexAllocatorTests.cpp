/*
 * Follows handles through allocation, freeing and reuse, checking exact values because index and
 * version are both predictable. A fresh slot starts at version 1, each reuse adds one, and the
 * slot freed last is handed out first. The later tests cover the limits: version wrap, repeated
 * frees and running out of indexes.
 */
#include "Runtime/Core/VersionedIndexAllocator.h"

#include <gtest/gtest.h>

namespace
{
// Versions already shifted into the top 8 bits, ready to be combined with an index.
const uint32_t kVersion1 = 1u << 24;
const uint32_t kVersion2 = 2u << 24;
}

TEST(VersionedIndexAllocator, FreedHandleIsStaleAndItsSlotComesBackWithTheNextVersion)
{
    VersionedIndexAllocator allocator(kMemTest);
    const uint32_t first = allocator.Allocate();
    EXPECT_EQ(first, 1u | kVersion1);
    EXPECT_TRUE(allocator.IsValid(first));

    allocator.FreeFromHandle(first);
    EXPECT_FALSE(allocator.IsValid(first));

    const uint32_t second = allocator.Allocate();
    EXPECT_EQ(second, 1u | kVersion2);
    EXPECT_FALSE(allocator.IsValid(first));
    EXPECT_TRUE(allocator.IsValid(second));
}

TEST(VersionedIndexAllocator, FreshSlotsFollowInOrderAndFreedOnesAreReusedFirst)
{
    VersionedIndexAllocator allocator(kMemTest);
    EXPECT_EQ(allocator.AllocateIndex(), 1u);
    EXPECT_EQ(allocator.AllocateIndex(), 2u);
    EXPECT_EQ(allocator.AllocateIndex(), 3u);
    allocator.Free(1);
    // Each free goes to the head, so the list is now 3, then 1, then 4, the slot count, which
    // means a fresh slot.
    allocator.Free(3);
    EXPECT_EQ(allocator.Allocate(), 3u | kVersion2);
    EXPECT_EQ(allocator.Allocate(), 1u | kVersion2);
    EXPECT_EQ(allocator.Allocate(), 4u | kVersion1);
}

TEST(VersionedIndexAllocator, NeverValidatesSlotZeroOrUnknownSlots)
{
    VersionedIndexAllocator allocator(kMemTest);
    allocator.Allocate();
    // In turn: the reserved slot, an index past the end, the handle the next Allocate would
    // return, and all bits set.
    const uint32_t handles[] = {0u, 0xFFFFFFu, 2u | kVersion1, 0xFFFFFFFFu};
    for (uint32_t handle : handles)
        EXPECT_FALSE(allocator.IsValid(handle)) << handle;
}

TEST(VersionedIndexAllocator, RebuildFreeListInvalidatesEveryHandle)
{
    VersionedIndexAllocator allocator(kMemTest);
    uint32_t handles[5];
    for (uint32_t& handle : handles)
        handle = allocator.Allocate();
    // One slot is free before the rebuild, which must leave it linked once and not add it again.
    allocator.FreeFromHandle(handles[2]);

    allocator.RebuildFreeList();
    for (uint32_t handle : handles)
        EXPECT_FALSE(allocator.IsValid(handle));

    // Every slot is free again and comes back once, with its version moved on.
    bool seen[6] = {};
    for (int count = 0; count < 5; ++count)
    {
        const uint32_t handle = allocator.Allocate();
        const uint32_t index = handle & VersionedIndexAllocator::kIndexMask;
        ASSERT_GE(index, 1u);
        ASSERT_LE(index, 5u);
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
        // Each slot has been handed out once before, the one freed early included, so each returns
        // at version 2.
        EXPECT_EQ(handle >> 24, 2u);
    }
    // The rebuilt list still ends at the slot count, so the next index is a fresh one.
    EXPECT_EQ(allocator.AllocateIndex(), 6u);
}

TEST(VersionedIndexAllocator, VersionWrapsAfter256Reuses)
{
    VersionedIndexAllocator allocator(kMemTest);
    uint32_t handle = 0;
    for (int reuse = 0; reuse < 256; ++reuse)
    {
        handle = allocator.Allocate();
        allocator.FreeFromHandle(handle);
    }
    // The last round gives version 256 & 0xFF = 0, so the handle is the bare index; it still
    // differs from the invalid handle 0.
    EXPECT_EQ(handle, 1u);  // version 0 after 1 .. 255
    EXPECT_EQ(allocator.Allocate(), 1u | kVersion1);
}

TEST(VersionedIndexAllocator, RepeatedOrStaleFreesLeaveTheFreeListIntact)
{
    VersionedIndexAllocator allocator(kMemTest);
    const uint32_t first = allocator.Allocate();
    allocator.FreeFromHandle(first);
    // The first free made slot 1 point to 2, so it no longer names itself and both kinds of
    // repeated free are ignored. Index 0 is reserved and 1000 is past the end.
    allocator.FreeFromHandle(first);
    allocator.Free(1);
    allocator.Free(0);
    allocator.Free(1000);

    const uint32_t reused = allocator.Allocate();
    EXPECT_EQ(reused, 1u | kVersion2);
    allocator.FreeFromHandle(first);  // stale: the slot now belongs to reused
    EXPECT_TRUE(allocator.IsValid(reused));
    // Had slot 1 been linked twice, it would turn up again here instead of a fresh index.
    EXPECT_EQ(allocator.AllocateIndex(), 2u);
    EXPECT_EQ(allocator.AllocateIndex(), 3u);
}

TEST(VersionedIndexAllocator, RefusesOnceEveryIndexIsInUse)
{
    VersionedIndexAllocator allocator(kMemTest);
    uint32_t last = 0;
    // Hands out indexes 1 to 0xFFFFFE. The slot count is then 0xFFFFFF, the value reserved for
    // slot 0, so no more slots can be appended.
    for (uint32_t count = 1; count < VersionedIndexAllocator::kIndexMask; ++count)
        last = allocator.Allocate();
    EXPECT_EQ(last, 0xFFFFFEu | kVersion1);
    EXPECT_EQ(allocator.Allocate(), 0u);

    // A full allocator can still reuse a freed slot, after which the list is back at its end and
    // the next call is refused.
    allocator.FreeFromHandle(last);
    EXPECT_EQ(allocator.Allocate(), 0xFFFFFEu | kVersion2);
    EXPECT_EQ(allocator.Allocate(), 0u);
}
