/*
 * Checks the hash containers through their public calls, with bucket counts, free slots and hash
 * words worked out from the two-thirds fill limit and the probing rule. The tests build their own
 * tables, drive them to a boundary such as the last free slot or a tombstone, and look at what the
 * next call does. A longer run compares the map with std::unordered_map under mixed inserts and
 * erases.
 */
#include "Runtime/BaseClasses/OpenHashMap.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace
{
// Sends chosen keys to one fixed hash, so marker-valued hashes can be tried.
struct FixedHash
{
    // Static because the table makes a new Hasher whenever it needs one, so a value kept in an
    // instance would be lost.
    static inline uint32_t value = 0;
    uint32_t operator()(int32_t) const { return value; }
    bool Equal(int32_t a, int32_t b) const { return a == b; }
};

TEST(OpenHashMap, NeverUsedTableAnswersEndWithoutAllocating)
{
    OpenHashMap<int32_t, int32_t> map;
    EXPECT_TRUE(map.find(7) == map.end());
    EXPECT_FALSE(map.erase(7));
    EXPECT_TRUE(map.begin() == map.end());
    EXPECT_EQ(map.bucket_count(), 0u);
}

TEST(OpenHashMap, FillsSixtyFourBucketsThenDoubles)
{
    OpenHashMap<int32_t, int32_t> map;
    // The first insert allocates 64 buckets with FillLimit(64) = 42 free slots, and keys 0 to 41
    // use up exactly those.
    for (int32_t key = 0; key < 42; ++key)
        ASSERT_TRUE(map.insert(key, key * 10).second);
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_EQ(map.free_slots(), 0u);

    map.insert(42, 420);
    EXPECT_EQ(map.bucket_count(), 128u);
    // With 42 live entries Rebuild compares 84 with the limit of 42 and doubles. The new table
    // starts with 85 - 42 = 43 free slots, and key 42 takes one.
    EXPECT_EQ(map.free_slots(), 85u - 43u);
    for (int32_t key = 0; key <= 42; ++key)
        EXPECT_EQ(map.Get(key, -1), key * 10);
}

TEST(OpenHashMap, ChurnWithFewLiveEntriesRebuildsAtSameSize)
{
    OpenHashMap<int32_t, int32_t> map;
    for (int32_t key = 0; key < 5000; ++key)
    {
        map.insert(key, key);
        // From key 4 on, each round ends with four live entries. When the free slots run out, 4 *
        // 2 is below 42, so Rebuild drops the tombstones and keeps 64 buckets.
        if (key >= 4)
        {
            ASSERT_TRUE(map.erase(key - 4));
        }
    }
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_EQ(map.size(), 4u);
    for (int32_t key = 4996; key < 5000; ++key)
        EXPECT_EQ(map.Get(key, -1), key);
    EXPECT_TRUE(map.find(4995) == map.end());
}

TEST(OpenHashMap, MarkerValuedHashesAreStoredWithLowBitsCleared)
{
    for (uint32_t hash : { 0xFFFFFFFFu, 0xFFFFFFFEu })
    {
        FixedHash::value = hash;
        OpenHashMap<int32_t, int32_t, FixedHash> map;
        map.insert(1, 11);
        // Both keys have the stored hash 0xFFFFFFFC and start at bucket (hash >> 3) & 63 = 63. Key
        // 1 takes it, key 2 steps on to bucket 0, and only Equal tells them apart.
        map.insert(2, 22);
        auto found = map.find(2);
        ASSERT_TRUE(found != map.end());
        EXPECT_EQ(found->hash, 0xFFFFFFFCu);
        EXPECT_EQ(found->value, 22);
        EXPECT_EQ(map.Get(1), 11);
    }
}

TEST(OpenHashMap, InsertOfPresentKeyReturnsExistingEntry)
{
    OpenHashMap<int32_t, int32_t> map;
    auto first = map.insert(5, 50);
    auto second = map.insert(5, 99);
    EXPECT_TRUE(first.second);
    EXPECT_FALSE(second.second);
    EXPECT_TRUE(first.first == second.first);
    EXPECT_EQ(second.first->value, 50);
    EXPECT_EQ(map.size(), 1u);
}

TEST(OpenHashMap, FindOrAddReusesTombstonesAndZeroesNewValues)
{
    OpenHashMap<int32_t, void*> map;
    int slot = 0;
    *map.FindOrAdd(3) = &slot;
    EXPECT_EQ(*map.FindOrAdd(3), &slot);
    ASSERT_TRUE(map.erase(3));
    const uint32_t freeSlots = map.free_slots();
    EXPECT_EQ(*map.FindOrAdd(3), nullptr);
    EXPECT_EQ(map.free_slots(), freeSlots);  // went into the tombstone
}

TEST(OpenHashMap, FillLimitIsTwoThirds)
{
    struct Case { uint32_t buckets, limit; };
    for (Case c : { Case { 64, 42 }, Case { 128, 85 }, Case { 262144, 174762 }, Case { 1u << 30, 715827882 } })
        EXPECT_EQ(openhash::FillLimit(c.buckets), c.limit) << c.buckets;

    OpenHashMap<int32_t, int32_t> map;
    ASSERT_TRUE(map.resize_buckets(262144));
    for (int32_t key = 0; key < 174762; ++key)
        map.insert(-12 - 2 * key, key);
    EXPECT_EQ(map.bucket_count(), 262144u);
    // The keys above used up all 174762 free slots, so this one forces the rebuild.
    map.insert(1, 1);
    EXPECT_EQ(map.bucket_count(), 524288u);
}

TEST(OpenHashMap, StringKeysCompareByText)
{
    OpenHashMap<const char*, int32_t> map;
    map.insert("Transform", 4);
    char copy[] = "Transform";
    EXPECT_EQ(map.Get(copy, -1), 4);
    EXPECT_EQ(map.Get("transform", -1), -1);
    EXPECT_EQ(openhash::HashString(""), 0x811C9DC5u);
    EXPECT_EQ(openhash::HashString("a"), 0xE40C292Cu);
}

TEST(OpenHashMap, AgreesWithStandardMapUnderRandomChurn)
{
    OpenHashMap<int32_t, int32_t> map;
    std::unordered_map<int32_t, int32_t> reference;
    uint32_t state = 12345;
    for (int step = 0; step < 20000; ++step)
    {
        state = state * 1664525u + 1013904223u;
        // The top ten bits give keys 0 to 1023, so 20000 steps keep meeting present and erased
        // keys.
        const int32_t key = static_cast<int32_t>(state >> 22);
        if (state & 1)
        {
            map.insert(key, step);
            // Like insert, emplace leaves the value of a present key alone, so both maps keep the
            // step that first added it.
            reference.emplace(key, step);
        }
        else
        {
            ASSERT_EQ(map.erase(key), reference.erase(key) == 1);
        }
    }
    ASSERT_EQ(map.size(), reference.size());
    size_t visited = 0;
    for (auto& entry : map)
    {
        ++visited;
        EXPECT_EQ(reference.at(entry.key), entry.value);
    }
    EXPECT_EQ(visited, reference.size());
}

TEST(OpenHashSet, HoldsPointersOnce)
{
    int a = 0, b = 0;
    OpenHashSet<int*> set;
    EXPECT_TRUE(set.insert(&a));
    EXPECT_FALSE(set.insert(&a));
    EXPECT_TRUE(set.insert(&b));
    EXPECT_TRUE(set.erase(&a));
    EXPECT_FALSE(set.contains(&a));
    EXPECT_TRUE(set.contains(&b));
    EXPECT_EQ(set.size(), 1u);
}

TEST(OpenHashMap, IntegerBucketIsTagKeyValue)
{
    static_assert(sizeof(OpenHashMapBucket<int32_t, int32_t>) == 12);
    EXPECT_EQ(openhash::HashInteger(0), 0x6B4ED927u);
}
}
