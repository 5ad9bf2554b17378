/*
 * Cuts each element's items into ranges wherever the current bucket fills up, and records for each
 * bucket which run of range entries it covers. Add does the cutting and calls OpenBucket when
 * there is no room left. The fill level outlives the call, so a half-full bucket goes on with the
 * next element. Buckets refer to ranges by position, so successive Add calls need the same range
 * and owner arrays.
 */
#include "Runtime/Jobs/JobRangeBuilder.h"

#include "Runtime/Logging/LogSystem.h"

JobRangeBuilder::JobRangeBuilder(dynamic_array<JobRangeBucket>& buckets, uint64_t itemsPerBucket)
    : m_Buckets(&buckets), m_BucketCapacity(itemsPerBucket)
{
}

bool JobRangeBuilder::OpenBucket(int64_t firstRange)
{
    const size_t bucket = size_t(m_CurrentBucket + 1);
    if (m_Buckets->size() <= bucket)
        m_Buckets->resize_uninitialized(bucket + 1);
    // Still too small means the growth failed; the builder's own state is untouched so far, and
    // Add stops there.
    if (m_Buckets->size() <= bucket)
        return false;
    (*m_Buckets)[bucket] = { firstRange, 0 };
    m_CurrentBucket += 1;
    m_BucketFill = 0;
    return true;
}

JobRangeBuilder::AddResult JobRangeBuilder::Add(uint64_t itemCount, dynamic_array<WorkRange>& ranges, dynamic_array<int32_t>& owners)
{
    const int64_t first = int64_t(ranges.size());
    // Buckets that hold nothing would never fill, and the loop below never end.
    if (m_BucketCapacity == 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "JobRangeBuilder: buckets of 0 items cannot hold any; %llu items left out.", static_cast<unsigned long long>(itemCount));
        return { first, 0 };
    }
    for (uint64_t taken = 0; taken < itemCount;)
    {
        if (m_BucketFill >= m_BucketCapacity && !OpenBucket(int64_t(ranges.size())))
            break;
        // The check above leaves the fill below the capacity, so room is at least 1 and each pass
        // makes progress.
        const uint64_t room = m_BucketCapacity - m_BucketFill;
        const uint64_t slice = room < itemCount - taken ? room : itemCount - taken;
        ranges.push_back({ int64_t(taken), int64_t(slice), 0 });
        owners.push_back(int32_t(m_ElementCount));
        (*m_Buckets)[size_t(m_CurrentBucket)].rangeCount += 1;
        m_BucketFill += slice;
        taken += slice;
    }
    m_ElementCount += 1;
    return { first, int64_t(ranges.size()) - first };
}
