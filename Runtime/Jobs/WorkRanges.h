#pragma once

#include <atomic>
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
    kMaxWorkChunks = 64,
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

// A split whose jobs claim their work as they go. The items are cut into chunks, and the chunks
// into one run of consecutive chunks per job. A job takes its own run's chunks front to back,
// then helps with what is left of the later runs, so that a job that starts late, or whose thread
// is held up, leaves its share to whoever is running instead of holding up the split, while each
// thread still reads long sequential stretches. A job that starts after the last claim returns
// at once. Lives with the jobs' data; Split before the jobs are scheduled.
class WorkChunkRuns
{
public:
    // Cuts totalItems into chunks of about minimumItemsPerChunk (at least jobCount chunks, at
    // most kMaxWorkChunks) and the chunks into runs for at most jobCount jobs (1 to 16); returns
    // the job count, 0 for no items.
    int32_t Split(int32_t totalItems, int32_t jobCount, int32_t minimumItemsPerChunk);
    // Calls work(chunk index) for every chunk that job jobIndex claims.
    template<class Work>
    void Run(uint32_t jobIndex, Work&& work);

    int32_t GetChunkCount() const { return m_ChunkCount; }
    int32_t GetJobCount() const { return m_JobCount; }
    const WorkRange& GetChunk(int32_t chunk) const { return m_Chunks[chunk]; }
    const WorkRange* GetChunks() const { return m_Chunks; }

private:
    // The next chunk of one run to claim, counted from the run's first; alone on its cache line,
    // as its owner and helpers claim from it.
    struct alignas(64) Cursor
    {
        std::atomic<int32_t> claimed;
    };

    Cursor m_Cursors[kMaxJobsPerWorkload];
    WorkRange m_Chunks[kMaxWorkChunks];
    int32_t m_RunStarts[kMaxJobsPerWorkload + 1];  // run r holds chunks m_RunStarts[r] to m_RunStarts[r + 1] - 1
    int32_t m_ChunkCount = 0;
    int32_t m_JobCount = 0;
};

template<class Work>
void WorkChunkRuns::Run(uint32_t jobIndex, Work&& work)
{
    for (int32_t step = 0; step < m_JobCount; ++step)
    {
        const int32_t run = (static_cast<int32_t>(jobIndex) + step) % m_JobCount;
        std::atomic<int32_t>& claimed = m_Cursors[run].claimed;
        for (int32_t chunk = m_RunStarts[run] + claimed.fetch_add(1, std::memory_order_relaxed); chunk < m_RunStarts[run + 1]; chunk = m_RunStarts[run] + claimed.fetch_add(1, std::memory_order_relaxed))
            work(chunk);
    }
}
