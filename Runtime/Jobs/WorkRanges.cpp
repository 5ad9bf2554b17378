/*
 * Turns an item count into a bounded number of jobs and cuts the items into consecutive ranges.
 * The job count follows the worker count at the time of the call, while the cut is plain
 * arithmetic. WorkChunkRuns::Split uses the same cut for its chunks, then groups them into runs
 * and zeroes the cursors from which Run claims.
 */
#include "Runtime/Jobs/WorkRanges.h"

#include "Runtime/Jobs/JobSystem.h"

namespace
{
// With 3 workers, 1000 items at 64 per job need 16 jobs, but 2 * 3 + 2 caps them at 8. With
// workers present, a minimum of 0 gives 0 jobs.
int32_t JobCountForWorkers(int64_t totalItems, int64_t minimumItemsPerJob, int64_t workerCount)
{
    if (workerCount == 0)
        return 1;
    // Wide arithmetic, so that counts near the 32-bit limit do not overflow.
    int64_t needed = minimumItemsPerJob > 0 ? (totalItems + minimumItemsPerJob - 1) / minimumItemsPerJob : 0;
    int64_t jobs = needed < 2 * workerCount + 2 ? needed : 2 * workerCount + 2;
    if (jobs > kMaxJobsPerWorkload)
        jobs = kMaxJobsPerWorkload;
    return jobs > 0 ? int32_t(jobs) : 0;
}
}

int32_t ComputeJobCount(int32_t totalItems, int32_t minimumItemsPerJob)
{
    return JobCountForWorkers(totalItems, minimumItemsPerJob, GetJobWorkerCount());
}

int32_t SplitWorkIntoRangesExact(WorkRange* ranges, int32_t totalItems, int32_t jobCount)
{
    if (totalItems <= 0 || jobCount <= 0)
        return 0;
    // Rounding up here keeps rangeCount at or below jobCount, so the loop stays inside the
    // caller's array.
    const int64_t perRange = (int64_t(totalItems) + jobCount - 1) / jobCount;
    const int64_t rangeCount = (totalItems + perRange - 1) / perRange;
    for (int64_t index = 0; index < rangeCount; ++index)
    {
        const int64_t start = index * perRange;
        ranges[index].startIndex = start;
        ranges[index].itemCount = index + 1 < rangeCount ? perRange : totalItems - start;
        ranges[index].rangeCount = rangeCount;
    }
    return int32_t(rangeCount);
}

int32_t SplitWorkIntoRanges(WorkRange* ranges, int32_t totalItems, int32_t minimumItemsPerJob)
{
    return SplitWorkIntoRangesExact(ranges, totalItems, ComputeJobCount(totalItems, minimumItemsPerJob));
}

int32_t WorkChunkRuns::Split(int32_t totalItems, int32_t jobCount, int32_t minimumItemsPerChunk)
{
    jobCount = jobCount < 1 ? 1 : (jobCount > kMaxJobsPerWorkload ? kMaxJobsPerWorkload : jobCount);
    const int32_t fine = minimumItemsPerChunk > 0 ? totalItems / minimumItemsPerChunk : 0;
    // 20000 items at 1024 per chunk give fine = 19, which beats 10 jobs; 300 items at 128 give 2,
    // so 3 jobs ask for 3 chunks.
    const int32_t chunks = jobCount > fine ? jobCount : (fine < kMaxWorkChunks ? fine : kMaxWorkChunks);
    m_ChunkCount = SplitWorkIntoRangesExact(m_Chunks, totalItems, chunks);
    // The split may come out shorter than asked; never a job without a run.
    m_JobCount = m_ChunkCount < jobCount ? m_ChunkCount : jobCount;
    // One entry past the last run closes it. 19 chunks over 10 jobs start at 0, 1, 3, 5 and so on
    // to 19, so run lengths differ by at most one.
    for (int32_t run = 0; run <= m_JobCount; ++run)
        m_RunStarts[run] = m_JobCount > 0 ? static_cast<int32_t>(int64_t(run) * m_ChunkCount / m_JobCount) : 0;
    for (int32_t run = 0; run < m_JobCount; ++run)
        m_Cursors[run].claimed.store(0, std::memory_order_relaxed);
    return m_JobCount;
}

int64_t GetRangesEnd(const WorkRange* ranges, int32_t rangeCount)
{
    for (int32_t index = rangeCount - 1; index >= 0; --index)
    {
        if (ranges[index].itemCount != 0)
            return ranges[index].startIndex + ranges[index].itemCount;
    }
    return 0;
}

int64_t PopIndexFromRanges(WorkRange* ranges, int32_t rangeCount, int32_t floor)
{
    for (int32_t index = rangeCount - 1; index > floor && index >= 0; --index)
    {
        WorkRange& range = ranges[index];
        if (range.itemCount == 0)
            continue;
        range.itemCount -= 1;
        return range.startIndex + range.itemCount;
    }
    return -1;
}
