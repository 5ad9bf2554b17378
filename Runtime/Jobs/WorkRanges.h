#pragma once

#include <cstdint>

// One slice of a split workload.
struct WorkRange
{
    int64_t startIndex;
    int64_t itemCount;
    int64_t rangeCount;  // ranges in the whole split
};

enum : int32_t
{
    kMaxJobsPerWorkload = 16,
};

// How many jobs a workload deserves: enough for at least minimumItemsPerJob items each, at most
// twice the main queue's workers plus 2, and at most 16. 1 without workers, 0 for no items.
int32_t ComputeJobCount(int32_t totalItems, int32_t minimumItemsPerJob);
// Cuts totalItems into ranges of ceil(total / jobs) items, the last taking the rest, and
// returns how many were written; that may be fewer than jobCount (10 over 4 gives 3, 3, 3, 1;
// 9 over 4 gives 3, 3, 3). ranges must hold jobCount entries.
int32_t SplitWorkIntoRangesExact(WorkRange* ranges, int32_t totalItems, int32_t jobCount);
int32_t SplitWorkIntoRanges(WorkRange* ranges, int32_t totalItems, int32_t minimumItemsPerJob);

// One past the last index still held by the ranges; 0 when all are empty.
int64_t GetRangesEnd(const WorkRange* ranges, int32_t rangeCount);
// Takes the last index of the highest non-empty range above floor, for threads that have
// finished their own range; -1 when none has items left. Not atomic: callers sharing ranges
// between threads serialise it.
int64_t PopIndexFromRanges(WorkRange* ranges, int32_t rangeCount, int32_t floor);
