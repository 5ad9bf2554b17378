/*
 * Tests the cache on two levels: the static key function alone, by comparing keys, and the table
 * through Store, Lookup, Clear and GetCount. No hash value is spelled out; the key tests rely on
 * two keys being equal, different, or apart by a known direction code. Each table test builds its
 * own cache, so the order of the tests does not matter.
 */
#include "Runtime/Core/SpatialHashCache.h"

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Math/Vector3f.h"

namespace
{
// Direction code 0, so a key made with this normal is the bare hash of the cell.
const Vector3f kPlusX(1, 0, 0);

// Receives the four outputs of a Lookup.
struct Entry
{
    Vector3f first = Vector3f(0, 0, 0);
    Vector3f second = Vector3f(0, 0, 0);
    int32_t firstInt = 0;
    int32_t secondInt = 0;
};

// The cell size is part of how a key is made, so it must equal the one given to Store; the default
// of 1 matches the tests that store with 1.0f.
bool LookupEntry(const SpatialHashCache& cache, const Vector3f& position, const Vector3f& normal, Entry& entry, float cellSize = 1.0f)
{
    return cache.Lookup(position, normal, entry.first, entry.second, entry.firstInt, entry.secondInt, cellSize);
}
}

TEST(SpatialHashCache, OppositeNormalsInOneCellHaveDifferentKeys)
{
    // One cell with codes 0 and 1, so the two keys differ in their lowest bit.
    const Vector3f position(0.25f, 0.5f, 0.75f);
    EXPECT_NE(SpatialHashCache::ComputeKey(position, Vector3f(1, 0, 0), 1.0f), SpatialHashCache::ComputeKey(position, Vector3f(-1, 0, 0), 1.0f));
}

TEST(SpatialHashCache, KeyCombinesTheCellWithTheDominantDirection)
{
    struct Case
    {
        Vector3f normal;
        uint64_t code;
    };
    // The zero normal ties on all three axes, so x wins, and as 0 is not positive its code is 1
    // rather than 0.
    const Case cases[] = {
        {Vector3f(1, 0, 0), 0},
        {Vector3f(-1, 0, 0), 1},
        {Vector3f(0, 0, 0), 1},
        {Vector3f(0.2f, 0.9f, -0.3f), 2},
        {Vector3f(0.1f, -0.9f, 0.3f), 3},
        {Vector3f(0.1f, 0.2f, 0.9f), 4},
        {Vector3f(0.1f, 0.2f, -0.9f), 5},
        {Vector3f(0.5f, 0.5f, 0.5f), 0},    // ties favour x
        {Vector3f(0.0f, -0.5f, 0.5f), 3},   // then y
    };
    const Vector3f position(3.5f, -2.0f, 7.25f);
    const uint64_t plusX = SpatialHashCache::ComputeKey(position, kPlusX, 0.5f);
    // The cell hash cancels out: (hash ^ code) ^ (hash ^ 0) leaves just the code, whatever the
    // position hashes to.
    for (const Case& c : cases)
        EXPECT_EQ(SpatialHashCache::ComputeKey(position, c.normal, 0.5f) ^ plusX, c.code) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
}

TEST(SpatialHashCache, CellsAreFourTimesTallerThanWide)
{
    struct Case
    {
        Vector3f a;
        Vector3f b;
        bool sameCell;
    };
    // With a size of 2 a cell is 2 wide and 8 tall: 1.9 and 7.9 stay in cell 0, while 2.1 and 8.1
    // pass into cell 1. The last two rows need coordinates rounded down: -0.1 belongs to cell -1,
    // apart from 0.1, which rounding toward zero would merge.
    const Case cases[] = {
        {Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1.9f, 7.9f, 1.9f), true},
        {Vector3f(0.1f, 0.1f, 0.1f), Vector3f(2.1f, 0.1f, 0.1f), false},
        {Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0.1f, 8.1f, 0.1f), false},
        {Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0.1f, 0.1f, 2.1f), false},
        {Vector3f(0.1f, 0.1f, 0.1f), Vector3f(-0.1f, 0.1f, 0.1f), false},
        {Vector3f(-0.1f, -0.1f, -0.1f), Vector3f(-1.9f, -7.9f, -1.9f), true},
    };
    for (const Case& c : cases)
    {
        const bool same = SpatialHashCache::ComputeKey(c.a, kPlusX, 2.0f) == SpatialHashCache::ComputeKey(c.b, kPlusX, 2.0f);
        EXPECT_EQ(same, c.sameCell) << c.b.x << " " << c.b.y << " " << c.b.z;
    }
}

TEST(SpatialHashCache, StoresLooksUpAndOverwrites)
{
    SpatialHashCache cache;
    Entry entry;
    // Nothing has been stored yet, so this look-up runs against the shared empty bucket.
    EXPECT_FALSE(LookupEntry(cache, Vector3f(0, 0, 0), kPlusX, entry));

    EXPECT_TRUE(cache.Store(Vector3f(0.2f, 0.2f, 0.2f), kPlusX, Vector3f(1, 2, 3), Vector3f(4, 5, 6), 7, 8, 1.0f));
    // A different point of the same cell: y may go up to 4 at this size, so 3.0 still finds what
    // was stored at 0.2.
    ASSERT_TRUE(LookupEntry(cache, Vector3f(0.8f, 3.0f, 0.8f), kPlusX, entry));
    EXPECT_EQ(entry.first, Vector3f(1, 2, 3));
    EXPECT_EQ(entry.second, Vector3f(4, 5, 6));
    EXPECT_EQ(entry.firstInt, 7);
    EXPECT_EQ(entry.secondInt, 8);
    // The cell matches but the direction does not, so this must miss.
    EXPECT_FALSE(LookupEntry(cache, Vector3f(0.2f, 0.2f, 0.2f), Vector3f(-1, 0, 0), entry));

    // The same cell and direction as the first Store, so the value is replaced and the count stays
    // at 1.
    EXPECT_TRUE(cache.Store(Vector3f(0.5f, 0.5f, 0.5f), kPlusX, Vector3f(9, 9, 9), Vector3f(0, 0, 0), -1, -2, 1.0f));
    EXPECT_EQ(cache.GetCount(), 1);
    ASSERT_TRUE(LookupEntry(cache, Vector3f(0.2f, 0.2f, 0.2f), kPlusX, entry));
    EXPECT_EQ(entry.first, Vector3f(9, 9, 9));
    EXPECT_EQ(entry.secondInt, -2);
}

TEST(SpatialHashCache, KeepsEveryEntryAcrossGrowthAndClear)
{
    SpatialHashCache cache;
    // 24 * 24 gives 576 entries, one per cell of width 1, stored in a table that starts with no
    // buckets of its own and so has to grow on the way.
    const int side = 24;
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            ASSERT_TRUE(cache.Store(Vector3f(float(x), 0, float(z)), kPlusX, Vector3f(float(x), 0, float(z)), Vector3f(0, 0, 0), x, z, 1.0f));
    EXPECT_EQ(cache.GetCount(), side * side);

    for (int x = 0; x < side; ++x)
    {
        for (int z = 0; z < side; ++z)
        {
            Entry entry;
            // Stored at the cell's corner and looked up at its centre, so a hit shows that the key
            // survived the rebuilds and not that the positions are equal.
            ASSERT_TRUE(LookupEntry(cache, Vector3f(x + 0.5f, 0.5f, z + 0.5f), kPlusX, entry));
            EXPECT_EQ(entry.firstInt, x);
            EXPECT_EQ(entry.secondInt, z);
        }
    }

    // Clear frees the table, so the miss and the Store after it check that the cache works again
    // from its unallocated state.
    cache.Clear();
    Entry entry;
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_FALSE(LookupEntry(cache, Vector3f(0.5f, 0.5f, 0.5f), kPlusX, entry));
    EXPECT_TRUE(cache.Store(Vector3f(0.5f, 0.5f, 0.5f), kPlusX, Vector3f(1, 1, 1), Vector3f(1, 1, 1), 1, 1, 1.0f));
    EXPECT_TRUE(LookupEntry(cache, Vector3f(0.5f, 0.5f, 0.5f), kPlusX, entry));
}

TEST(SpatialHashCache, NonFiniteInputsLandInEdgeCells)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    SpatialHashCache cache;
    // The cell size of 0 used below makes even the finite (1, 1, 1) an edge case, besides the NaN,
    // the infinities and the value far beyond the integer range.
    const Vector3f positions[] = {Vector3f(nan, 0, 0), Vector3f(infinity, -infinity, 1e30f), Vector3f(1, 1, 1)};
    for (const Vector3f& position : positions)
        EXPECT_TRUE(cache.Store(position, kPlusX, position, position, 1, 2, 0.0f));
    Entry entry;
    // Equal inputs must give equal keys even here, or an entry could be stored and never found.
    EXPECT_TRUE(LookupEntry(cache, Vector3f(infinity, -infinity, 1e30f), kPlusX, entry, 0.0f));
}
