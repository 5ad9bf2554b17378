#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

struct Vector3f;

// Caches a result (two vectors, two ints) per (cell of a position, dominant direction of a normal),
// so that nearby queries facing the same way reuse it. Cells are s wide in x and z and 4s tall in y.
// An open-addressing hash map under the "HashMap" label; nothing is allocated until the first Store,
// and only growth allocates.
class SpatialHashCache
{
public:
    SpatialHashCache();
    ~SpatialHashCache();

    SpatialHashCache(const SpatialHashCache&) = delete;
    SpatialHashCache& operator=(const SpatialHashCache&) = delete;

    // Inserts the entry, or overwrites the value of an entry with the same key. False only when
    // the table could not grow.
    bool Store(const Vector3f& position, const Vector3f& normal, const Vector3f& firstVector, const Vector3f& secondVector,
        int32_t firstInt, int32_t secondInt, float cellSize);
    // Writes the four values of the entry and answers true, or answers false when there is none.
    bool Lookup(const Vector3f& position, const Vector3f& normal, Vector3f& firstVector, Vector3f& secondVector,
        int32_t& firstInt, int32_t& secondInt, float cellSize) const;

    // Drops every entry and frees the table.
    void Clear();
    int32_t GetCount() const { return m_Count; }

    // CityHash64 of the cell coordinates, exclusive-or the normal's direction code: 0/1 when x is
    // the largest absolute component and positive/not, 2/3 likewise for y, 4/5 for z (ties favour
    // x, then y).
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& normal, float cellSize);

private:
    struct Bucket;

    Bucket* FindEntry(uint64_t key) const;
    Bucket* FindFreeBucket(uint64_t key) const;
    bool Grow();
    bool Rebuild(uint32_t bucketCount);
    uint32_t GetBucketCount() const { return m_Mask / 16 + 1; }
    bool HasOwnBuckets() const { return m_Buckets != &s_SharedEmptyBucket; }

    // Where a table without entries points, so that look-ups need no null check.
    static Bucket s_SharedEmptyBucket;

    Bucket* m_Buckets;        // a shared empty bucket until the first Store
    uint32_t m_Mask;          // (bucket count - 1) * 16
    int32_t m_Count;          // live entries
    int32_t m_InsertionsLeft; // uses of empty buckets before the table must grow
    MemLabelId m_Label;
};
