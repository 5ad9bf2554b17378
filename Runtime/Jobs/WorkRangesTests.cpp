/*
 * Checks the range arithmetic against hand-worked tables and the chunk claiming against real
 * threads. Expected job counts are computed from the running queue's worker count, except in the
 * last pair of tests, where a child process rebuilds the queue with fixed counts and prints
 * results for its parent to match.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Testing/ChildProcess.h"

namespace
{
// The size of counts is also the expected return value, so an empty list stands for a split that
// writes nothing.
struct SplitCase
{
    int32_t total;
    int32_t jobs;
    std::vector<int64_t> counts;
};

TEST(WorkRanges, SplitWorkIntoRangesExactCutsEqualRangesAndGivesTheRestToTheLast)
{
    const SplitCase cases[] = {
        { 10, 4, { 3, 3, 3, 1 } },
        { 9, 4, { 3, 3, 3 } },
        { 3, 8, { 1, 1, 1 } },
        { 7, 1, { 7 } },
        { 0, 4, {} },
        { 5, 0, {} },
        { -3, 2, {} },
    };
    for (const SplitCase& split : cases)
    {
        SCOPED_TRACE(std::to_string(split.total) + " over " + std::to_string(split.jobs));
        WorkRange ranges[16];
        // A start of -7 cannot come from a split, so an entry still holding it was not written.
        // The longest case fills 4 of the 16 entries, which leaves one to check.
        for (WorkRange& range : ranges)
            range = { -7, -7, -7 };
        const int32_t rangeCount = SplitWorkIntoRangesExact(ranges, split.total, split.jobs);
        ASSERT_EQ(rangeCount, int32_t(split.counts.size()));
        int64_t start = 0;
        for (int32_t index = 0; index < rangeCount; ++index)
        {
            EXPECT_EQ(ranges[index].startIndex, start);
            EXPECT_EQ(ranges[index].itemCount, split.counts[index]);
            EXPECT_EQ(ranges[index].rangeCount, rangeCount);
            start += split.counts[index];
        }
        EXPECT_EQ(ranges[rangeCount].startIndex, -7) << "nothing written past the last range";
    }
}

TEST(WorkRanges, PopIndexFromRangesTakesFromTheEndOfTheHighestRangeAboveTheFloor)
{
    // The ranges hold 0 to 1, nothing, and 4 to 6, so the first pop takes 6 and the end falls from
    // 7 to 6.
    WorkRange ranges[] = { { 0, 2, 3 }, { 2, 0, 3 }, { 4, 3, 3 } };
    EXPECT_EQ(PopIndexFromRanges(ranges, 3, -1), 6);
    EXPECT_EQ(ranges[2].startIndex, 4);
    EXPECT_EQ(ranges[2].itemCount, 2);
    EXPECT_EQ(GetRangesEnd(ranges, 3), 6);

    // Floor 1 admits range 2 alone: 5 and 4 go, then the answer is -1 although range 0 still holds
    // two items.
    EXPECT_EQ(PopIndexFromRanges(ranges, 3, 1), 5);
    EXPECT_EQ(PopIndexFromRanges(ranges, 3, 1), 4);
    EXPECT_EQ(PopIndexFromRanges(ranges, 3, 1), -1) << "ranges at or below the floor are left alone";
    EXPECT_EQ(GetRangesEnd(ranges, 3), 2);

    EXPECT_EQ(PopIndexFromRanges(ranges, 3, -1), 1);
    EXPECT_EQ(PopIndexFromRanges(ranges, 3, -1), 0);
    EXPECT_EQ(PopIndexFromRanges(ranges, 3, -1), -1);
    EXPECT_EQ(PopIndexFromRanges(ranges, 3, -20), -1) << "a floor below -1 reads nothing before the array";
    EXPECT_EQ(GetRangesEnd(ranges, 3), 0);
}

TEST(WorkRanges, ComputeJobCountIsCappedByTheWorkersAndSixteen)
{
    const int32_t workers = GetJobWorkerCount();
    // Without workers the count is 1 for any input, and the zero results below would not hold.
    ASSERT_GT(workers, 0);
    const int32_t cap = 2 * workers + 2 < kMaxJobsPerWorkload ? 2 * workers + 2 : kMaxJobsPerWorkload;
    EXPECT_EQ(ComputeJobCount(0, 64), 0);
    EXPECT_EQ(ComputeJobCount(100, 0), 0);
    EXPECT_EQ(ComputeJobCount(64, 64), 1);
    EXPECT_EQ(ComputeJobCount(65, 64), 2 <= cap ? 2 : cap);
    EXPECT_EQ(ComputeJobCount(INT_MAX, 1), cap) << "no overflow near the 32-bit limit";
    // The rounding adds INT_MAX - 1 to INT_MAX before dividing, which needs 64 bits; the quotient
    // is 1.
    EXPECT_EQ(ComputeJobCount(INT_MAX, INT_MAX), 1);

    WorkRange ranges[kMaxJobsPerWorkload];
    const int32_t rangeCount = SplitWorkIntoRanges(ranges, 1000, 64);
    EXPECT_EQ(GetRangesEnd(ranges, rangeCount), 1000);
}

struct ChunkCase
{
    int32_t total;
    int32_t jobs;
    int32_t minimumPerChunk;
    int32_t chunkCount;
    int32_t jobCount;
};

TEST(WorkRanges, WorkChunkRunsCutFineChunksForLargeSplitsAndOnePerJobForSmallOnes)
{
    // 100000 / 1024 gives 97 fine chunks, cut to 64. For 2 items over 4 jobs, 4 chunks are asked
    // for but 2 come out, and the job count follows them down.
    const ChunkCase cases[] = {
        { 100000, 10, 1024, 64, 10 },   // capped at 64 chunks
        { 20000, 10, 1024, 19, 10 },
        { 300, 3, 128, 3, 3 },          // fewer fine chunks than jobs: one per job
        { 2, 4, 1, 2, 2 },              // never a job without a chunk
        { 50, 40, 1, 50, 16 },          // at most 16 jobs
        { 0, 4, 8, 0, 0 },
    };
    for (const ChunkCase& split : cases)
    {
        SCOPED_TRACE(std::to_string(split.total) + " over " + std::to_string(split.jobs));
        WorkChunkRuns runs;
        EXPECT_EQ(runs.Split(split.total, split.jobs, split.minimumPerChunk), split.jobCount);
        EXPECT_EQ(runs.GetChunkCount(), split.chunkCount);
        EXPECT_EQ(GetRangesEnd(runs.GetChunks(), runs.GetChunkCount()), split.total);
    }
}

// Jobs run at once claim every chunk exactly once between them, however late each starts: the
// first to run takes its own run, then the others' rest; one that starts after the last claim
// finds nothing. A split used again is claimed anew.
TEST(WorkRanges, WorkChunkRunsHandEveryChunkToExactlyOneJob)
{
    // Kept across the rounds: had Split not reset the cursors, they would stand past the run ends
    // from the second round on and no chunk would be handed out.
    WorkChunkRuns runs;
    for (int32_t round = 0; round < 20; ++round)
    {
        const int32_t jobs = runs.Split(64 * 100, 8, 100);
        ASSERT_EQ(jobs, 8);
        std::vector<std::atomic<int32_t>> claims(size_t(runs.GetChunkCount()));
        std::vector<std::thread> threads;
        // Only some of the jobs start at once; the rest come after the others are done.
        const int32_t early = 1 + round % jobs;
        auto job = [&](int32_t index) { runs.Run(uint32_t(index), [&](int32_t chunk) { claims[size_t(chunk)].fetch_add(1); }); };
        for (int32_t index = 0; index < early; ++index)
            threads.emplace_back(job, index);
        for (std::thread& thread : threads)
            thread.join();
        // In round 0 job 0 has claimed all 64 chunks by now, so these seven must find nothing; a
        // second claim would raise a count to 2.
        for (int32_t index = early; index < jobs; ++index)
            job(index);
        for (int32_t chunk = 0; chunk < runs.GetChunkCount(); ++chunk)
            ASSERT_EQ(claims[size_t(chunk)].load(), 1) << "round " << round << ", chunk " << chunk;
    }
}

// The main queue is rebuilt with other worker counts, so this runs in a process of its own.
TEST(WorkRanges, DISABLED_ChildComputeJobCountForWorkerCounts)
{
    ShutdownJobSystem();
    ShutdownJobQueues();
    printf("none=%d\n", ComputeJobCount(1000, 64));
    // 1000 items at 64 need 16 jobs: 3 workers cap that at 8, while 20 workers allow 42, so all 16
    // stand.
    for (int32_t workers : { 3, 20 })
    {
        CreateJobQueue("Vorel Job System", "Worker Thread", workers);
        printf("workers%d=%d\n", GetJobWorkerCount(), ComputeJobCount(1000, 64));
        DestroyJobQueue();
    }
    InitializeJobSystem();
}

TEST(WorkRanges, ComputeJobCountFollowsTheMainQueuesWorkerCount)
{
    // The line breaks in the expected texts matter: without one, none=1 would also match none=16.
    ChildProcessResult child = RunTestInChildProcess("WorkRanges.DISABLED_ChildComputeJobCountForWorkerCounts");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("none=1\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("workers3=8\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("workers20=16\n"), std::string::npos) << child.output;
}
}
