/*
 * Caches two vectors and two integers per grid cell and facing direction, in an open-addressing
 * hash table. Store and Lookup reduce position, normal and cell size to one 64-bit key, and
 * FindEntry follows its probe path. A new key goes through FindFreeBucket, after Grow has rebuilt
 * the table if the insertion budget is spent. An empty cache points at a static one-bucket table,
 * so lookups need no special case. Bucket pointers do not outlive a rebuild.
 */
#include "Runtime/Core/SpatialHashCache.h"

#include <cmath>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Hash/CityHash.h"

struct SpatialHashCache::Bucket
{
    int32_t tag;  // (key >> 32) with the low two bits cleared; kEmptyTag or kDeletedTag otherwise
    uint64_t key;
    Vector3f firstVector;
    Vector3f secondVector;
    int32_t firstInt;
    int32_t secondInt;
};

namespace
{
// Both markers have a nonzero low pair of bits, which TagOfKey clears, so no key's tag can equal
// either of them.
const int32_t kEmptyTag = -1;
const int32_t kDeletedTag = -2;
const uint32_t kInitialBucketCount = 64;

int32_t TagOfKey(uint64_t key)
{
    return static_cast<int32_t>(static_cast<uint32_t>(key >> 32) & ~3u);
}

// floor(value) as an int32, held at the ends of the range (NaN at the low end).
int32_t CellCoordinate(float value)
{
    const float cell = std::floor(value);
    // The negated comparison also catches NaN, for which the conversion to int below would be
    // undefined.
    if (!(cell > -2147483648.0f))
        return INT32_MIN;
    if (cell >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(cell);
}

// Picks the axis with the largest magnitude and then its sign, with ties going to x before y
// before z. For (0.6, -0.8, 0) the y axis wins and is negative, giving 3; a zero normal gives 1.
uint64_t DirectionCode(const Vector3f& normal)
{
    const float absX = std::fabs(normal.x);
    const float absY = std::fabs(normal.y);
    const float absZ = std::fabs(normal.z);
    if (absX >= absY && absX >= absZ)
        return normal.x > 0.0f ? 0 : 1;
    if (absY >= absZ)
        return normal.y > 0.0f ? 2 : 3;
    return normal.z > 0.0f ? 4 : 5;
}
}

// Never written: a Store always grows into a table of its own first.
SpatialHashCache::Bucket SpatialHashCache::s_SharedEmptyBucket = {kEmptyTag, 0, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0, 0};

SpatialHashCache::SpatialHashCache()
    : m_Buckets(&s_SharedEmptyBucket)
    , m_Mask(0)
    , m_Count(0)
    , m_InsertionsLeft(0)
    , m_Label(kMemHashMap)
{
}

SpatialHashCache::~SpatialHashCache()
{
    Clear();
}

void SpatialHashCache::Clear()
{
    if (HasOwnBuckets())
        FreeWithLabel(m_Buckets, m_Label);
    m_Buckets = &s_SharedEmptyBucket;
    m_Mask = 0;
    m_Count = 0;
    m_InsertionsLeft = 0;
}

uint64_t SpatialHashCache::ComputeKey(const Vector3f& position, const Vector3f& normal, float cellSize)
{
    // Cells are four times as tall in y as they are wide. With cell size 0.5, the position (1.2,
    // 3.0, -0.2) falls in cell (2, 1, -1).
    const int32_t cell[3] = {
        CellCoordinate(position.x / cellSize),
        CellCoordinate(position.y / (4.0f * cellSize)),
        CellCoordinate(position.z / cellSize),
    };
    // The direction changes only the lowest three bits, so entries of one cell that differ in
    // direction share tag and start bucket and are told apart by the full key.
    return CityHash64(cell, sizeof(cell)) ^ DirectionCode(normal);
}

// Probing starts at the key's bucket; the k-th probe moves k buckets on from the previous one,
// which visits every bucket of a power-of-two table once within bucket-count probes.
SpatialHashCache::Bucket* SpatialHashCache::FindEntry(uint64_t key) const
{
    const int32_t tag = TagOfKey(key);
    const uint32_t bucketCount = GetBucketCount();
    // The mask is the bucket count minus one, times 16, so the start index comes from the upper
    // key half without its lowest four bits. At 64 buckets the mask is 1008 and the index runs
    // from 0 to 63.
    uint32_t index = (static_cast<uint32_t>(key >> 32) & m_Mask) / 16;
    for (uint32_t probe = 1; probe <= bucketCount; ++probe)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.tag == tag && bucket.key == key)
            return &bucket;
        // An empty bucket ends the search, since an insertion would have used it. A deleted one
        // does not, because the key may lie further along the path.
        if (bucket.tag == kEmptyTag)
            return nullptr;
        index = (index + probe) & (bucketCount - 1);
    }
    return nullptr;
}

// The first deleted bucket on the key's probe path, else the empty bucket that ends it.
SpatialHashCache::Bucket* SpatialHashCache::FindFreeBucket(uint64_t key) const
{
    const uint32_t bucketCount = GetBucketCount();
    uint32_t index = (static_cast<uint32_t>(key >> 32) & m_Mask) / 16;
    for (uint32_t probe = 1; probe <= bucketCount; ++probe)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.tag == kDeletedTag || bucket.tag == kEmptyTag)
            return &bucket;
        index = (index + probe) & (bucketCount - 1);
    }
    return nullptr;
}

bool SpatialHashCache::Store(const Vector3f& position, const Vector3f& normal, const Vector3f& firstVector,
    const Vector3f& secondVector, int32_t firstInt, int32_t secondInt, float cellSize)
{
    const uint64_t key = ComputeKey(position, normal, cellSize);
    // Searching the whole path first prevents a second entry for the same key; an existing entry
    // has its values overwritten.
    Bucket* bucket = FindEntry(key);
    if (bucket == nullptr)
    {
        if (m_InsertionsLeft <= 0 && !Grow())
            return false;
        bucket = FindFreeBucket(key);
        if (bucket == nullptr)
            return false;
        // The budget counts empty buckets used up. Reusing a deleted one leaves the number of
        // empty buckets, and so the length of failed searches, unchanged.
        if (bucket->tag == kEmptyTag)
            --m_InsertionsLeft;
        bucket->tag = TagOfKey(key);
        bucket->key = key;
        ++m_Count;
    }
    bucket->firstVector = firstVector;
    bucket->secondVector = secondVector;
    bucket->firstInt = firstInt;
    bucket->secondInt = secondInt;
    return true;
}

bool SpatialHashCache::Lookup(const Vector3f& position, const Vector3f& normal, Vector3f& firstVector, Vector3f& secondVector,
    int32_t& firstInt, int32_t& secondInt, float cellSize) const
{
    const Bucket* bucket = FindEntry(ComputeKey(position, normal, cellSize));
    if (bucket == nullptr)
        return false;
    firstVector = bucket->firstVector;
    secondVector = bucket->secondVector;
    firstInt = bucket->firstInt;
    secondInt = bucket->secondInt;
    return true;
}

bool SpatialHashCache::Grow()
{
    if (!HasOwnBuckets())
        return Rebuild(kInitialBucketCount);
    const uint32_t bucketCount = GetBucketCount();
    // Mostly deleted buckets: clearing them makes room without growing.
    if (uint64_t(m_Count) * 2 * 3 < uint64_t(bucketCount) * 2)
        return Rebuild(bucketCount);
    return Rebuild(bucketCount * 2);
}

bool SpatialHashCache::Rebuild(uint32_t bucketCount)
{
    Bucket* buckets = static_cast<Bucket*>(AllocateWithLabel(uint64_t(bucketCount) * sizeof(Bucket), alignof(Bucket), m_Label, 0, "", __LINE__));
    // Nothing has been changed yet, so a failed allocation leaves the old table usable.
    if (buckets == nullptr)
        return false;
    for (uint32_t index = 0; index < bucketCount; ++index)
        buckets[index].tag = kEmptyTag;

    Bucket* oldBuckets = m_Buckets;
    // Has to be read before the pointer and mask change below. The shared bucket counts as no old
    // table, so it is neither copied nor freed.
    const uint32_t oldBucketCount = HasOwnBuckets() ? GetBucketCount() : 0;
    m_Buckets = buckets;
    m_Mask = (bucketCount - 1) * 16;
    // FindFreeBucket already works on the new table here. The old keys are distinct, so they need
    // no duplicate search, and deleted markers are left behind.
    for (uint32_t index = 0; index < oldBucketCount; ++index)
    {
        const Bucket& entry = oldBuckets[index];
        if (entry.tag != kEmptyTag && entry.tag != kDeletedTag)
            *FindFreeBucket(entry.key) = entry;
    }
    if (oldBucketCount != 0)
        FreeWithLabel(oldBuckets, m_Label);
    // At most two thirds of the buckets may be used, 42 of 64, so probe paths keep meeting empty
    // buckets. Entries carried over count against that budget.
    m_InsertionsLeft = static_cast<int32_t>(uint64_t(bucketCount) * 2 / 3) - m_Count;
    return true;
}
