/*
 * Checks the order, hashing, diffing and removal of light sets through small sets built from two
 * 64-bit key halves. Make appends in the order given, so the lists below are deliberately unsorted
 * or repeated, and Lows reduces the entries to their second key halves for comparison.
 */
#include "Runtime/GI/Enlighten/Update/LightSet.h"

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/Update/GIInputHashes.h"

namespace
{
LightSetEntry Entry(uint64_t high, uint64_t low, int32_t id = 0)
{
    LightSetEntry entry;
    entry.key.hashData.u64[0] = high;
    entry.key.hashData.u64[1] = low;
    entry.instanceID = id;
    return entry;
}

LightSet Make(std::initializer_list<LightSetEntry> entries)
{
    LightSet set { kMemTempAlloc };
    for (const LightSetEntry& entry : entries)
        set.Append(entry);
    return set;
}

std::vector<uint64_t> Lows(const dynamic_array<LightSetEntry>& entries)
{
    std::vector<uint64_t> lows;
    for (const LightSetEntry& entry : entries)
        lows.push_back(entry.key.hashData.u64[1]);
    return lows;
}
}

TEST(LightSet, AnEmptySetHashesToZeroAndRepeatedKeysCountOnce)
{
    LightSet empty { kMemTempAlloc };
    EXPECT_EQ(empty.GetHash(), ZeroHash128());
    LightSet twice = Make({ Entry(0, 5, 1), Entry(0, 5, 2), Entry(0, 1) });
    twice.SortIfNeeded();
    EXPECT_EQ(Lows(twice.GetEntries()), (std::vector<uint64_t> { 1, 5 }));
    // The id 9 differs from both ids used above, so equal hashes also show that instance ids are
    // not hashed.
    LightSet once = Make({ Entry(0, 1), Entry(0, 5, 9) });
    EXPECT_EQ(twice.GetHash(), once.GetHash());
}

TEST(LightSet, TheDiffListsAddedAndRemovedKeysInOrder)
{
    // Keys order by the first half before the second.
    LightSet previous = Make({ Entry(2, 0), Entry(1, 9), Entry(3, 1) });
    LightSet next = Make({ Entry(3, 1), Entry(1, 8), Entry(4, 0), Entry(1, 9) });
    LightSetDiff diff;
    // Sorted, previous is (1,9), (2,0), (3,1) and next is (1,8), (1,9), (3,1), (4,0): two keys
    // added and one removed.
    EXPECT_EQ(LightSet::Diff(previous, next, diff), 3u);
    EXPECT_EQ(Lows(diff.added), (std::vector<uint64_t> { 8, 0 }));
    EXPECT_EQ(diff.added[1].key.hashData.u64[0], 4u);
    ASSERT_EQ(diff.removed.size(), 1u);
    EXPECT_EQ(diff.removed[0].key.hashData.u64[0], 2u);

    LightSet same = Make({ Entry(4, 0), Entry(1, 9), Entry(3, 1), Entry(1, 8) });
    LightSetDiff none;
    EXPECT_EQ(LightSet::Diff(next, same, none), 0u);
    EXPECT_TRUE(none.added.empty() && none.removed.empty());
}

TEST(LightSet, RemovingKeysSkipsAbsentOnesAndKeepsTheRest)
{
    LightSet set = Make({ Entry(0, 1), Entry(0, 2), Entry(0, 3), Entry(0, 4) });
    // Key 7 is absent and key 1 comes twice, so positions 0 and 3 go. Dropping 4 and then filling
    // position 0 with 3 leaves 3, 2, which is why the set must be sorted again.
    const Hash128 keys[] = { Entry(0, 1).key, Entry(0, 7).key, Entry(0, 4).key, Entry(0, 1).key };
    set.RemoveKeys(keys, 4);
    EXPECT_TRUE(set.NeedsSort());
    set.SortIfNeeded();
    EXPECT_EQ(Lows(set.GetEntries()), (std::vector<uint64_t> { 2, 3 }));
    EXPECT_EQ(set.GetHash(), Make({ Entry(0, 3), Entry(0, 2) }).GetHash());
}
