/*
 * Exercises the sorted hash set and the difference between a sorted map and a set. Duplicates and
 * disorder may sit in the storage until a read such as Size or Items. RawItems shows the storage
 * as it stands, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/GIDataTesting.h"
#include "Runtime/GI/Enlighten/SortedHashSet.h"

TEST(SortedHashSet, SortsAndDropsDuplicatesWhenRead)
{
    SortedHashSet set;
    EXPECT_EQ(set.GetSetHash(), GITestHash(0, 0));
    set.Append(GITestHash(2, 0));
    set.Append(GITestHash(1, 5));
    // Repeats the first key, so four appends leave three items: (1, 3), (1, 5), (2, 0).
    set.Append(GITestHash(2, 0));
    set.Append(GITestHash(1, 3));
    ASSERT_EQ(set.Size(), 3u);
    EXPECT_EQ(set.Items()[0], GITestHash(1, 3));
    EXPECT_EQ(set.Items()[2], GITestHash(2, 0));

    // The same keys in another order and without the duplicate must give the same set hash.
    SortedHashSet sameKeys;
    sameKeys.Append(GITestHash(1, 5));
    sameKeys.Append(GITestHash(2, 0));
    sameKeys.Append(GITestHash(1, 3));
    EXPECT_EQ(set.GetSetHash(), sameKeys.GetSetHash());
    sameKeys.Append(GITestHash(9, 9));
    EXPECT_NE(set.GetSetHash(), sameKeys.GetSetHash());
}

TEST(SortedHashSet, RemovingMovesTheLastItemIntoTheSlot)
{
    SortedHashSet set;
    for (uint64_t i = 1; i <= 3; ++i)
        set.Append(GITestHash(i, 0));
    ASSERT_EQ(set.Size(), 3u);
    set.Remove(GITestHash(1, 0));
    EXPECT_TRUE(set.IsUnsorted());
    // Read before Items, which expects sorted order: 3 has taken the slot of 1, giving 3, 2.
    ASSERT_EQ(set.RawItems().size(), 2u);
    EXPECT_EQ(set.RawItems()[0], GITestHash(3, 0));
    EXPECT_EQ(set.RawItems()[1], GITestHash(2, 0));
    EXPECT_EQ(set.Items()[0], GITestHash(2, 0));
    set.Remove(GITestHash(7, 0));
    EXPECT_EQ(set.Size(), 2u);
}

TEST(SortedHashSet, DifferencesListAdditionsAndRemovals)
{
    SortedHashMap present;
    present.Append({ GITestHash(1, 0), GITestHash(10, 0) });
    present.Append({ GITestHash(2, 0), GITestHash(20, 0) });
    SortedHashSet wanted;
    wanted.Append(GITestHash(2, 0));
    wanted.Append(GITestHash(3, 0));
    HashSetDifference difference;
    // Key 2 is on both sides and is not counted; one addition plus one removal makes 2.
    EXPECT_EQ(ComputeSortedDifference(present, wanted, difference), 2u);
    ASSERT_EQ(difference.additions.size(), 1u);
    EXPECT_EQ(difference.additions[0], GITestHash(3, 0));
    ASSERT_EQ(difference.removals.size(), 1u);
    EXPECT_EQ(difference.removals[0].value, GITestHash(10, 0));

    SortedHashMap same;
    same.Append({ GITestHash(2, 0), GITestHash(20, 0) });
    same.Append({ GITestHash(3, 0), GITestHash(30, 0) });
    HashSetDifference none;
    EXPECT_EQ(ComputeSortedDifference(same, wanted, none), 0u);
}
