#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/WorkRanges.h"

// The ranges one job (bucket) works on: a run of entries of the range array.
struct JobRangeBucket
{
    int64_t firstRange;
    int64_t rangeCount;
};

// Spreads the items of successive elements over buckets of a fixed number of items, one bucket
// per job. A bucket may hold parts of several elements and one element may spread over several
// buckets; each part is a range whose start is relative to its element, with the element's
// number beside it in the owner array.
class JobRangeBuilder
{
public:
    struct AddResult
    {
        int64_t firstRange;  // index of the element's first range
        int64_t rangeCount;  // ranges added for the element
    };

    // buckets is the caller's and grows as buckets open; itemsPerBucket must be above 0.
    JobRangeBuilder(dynamic_array<JobRangeBucket>& buckets, uint64_t itemsPerBucket);

    // Distributes one element's items; an element of no items adds nothing but still counts.
    AddResult Add(uint64_t itemCount, dynamic_array<WorkRange>& ranges, dynamic_array<int32_t>& owners);

    int64_t GetBucketCount() const { return m_CurrentBucket + 1; }
    uint64_t GetElementCount() const { return m_ElementCount; }

private:
    // False when the bucket array cannot grow.
    bool OpenBucket(int64_t firstRange);

    int64_t m_CurrentBucket = -1;        // -1 before the first bucket
    uint64_t m_BucketFill = UINT64_MAX;  // full at the start, so the first item opens bucket 0
    uint64_t m_ElementCount = 0;
    dynamic_array<JobRangeBucket>* m_Buckets;
    uint64_t m_BucketCapacity;           // items per bucket, that is per job
};
