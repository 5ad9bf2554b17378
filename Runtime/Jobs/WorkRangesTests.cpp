#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Testing/ChildProcess.h"

namespace
{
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
    WorkRange ranges[] = { { 0, 2, 3 }, { 2, 0, 3 }, { 4, 3, 3 } };
    EXPECT_EQ(PopIndexFromRanges(ranges, 3, -1), 6);
    EXPECT_EQ(ranges[2].startIndex, 4);
    EXPECT_EQ(ranges[2].itemCount, 2);
    EXPECT_EQ(GetRangesEnd(ranges, 3), 6);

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
    ASSERT_GT(workers, 0);
    const int32_t cap = 2 * workers + 2 < kMaxJobsPerWorkload ? 2 * workers + 2 : kMaxJobsPerWorkload;
    EXPECT_EQ(ComputeJobCount(0, 64), 0);
    EXPECT_EQ(ComputeJobCount(100, 0), 0);
    EXPECT_EQ(ComputeJobCount(64, 64), 1);
    EXPECT_EQ(ComputeJobCount(65, 64), 2 <= cap ? 2 : cap);
    EXPECT_EQ(ComputeJobCount(INT_MAX, 1), cap) << "no overflow near the 32-bit limit";
    EXPECT_EQ(ComputeJobCount(INT_MAX, INT_MAX), 1);

    WorkRange ranges[kMaxJobsPerWorkload];
    const int32_t rangeCount = SplitWorkIntoRanges(ranges, 1000, 64);
    EXPECT_EQ(GetRangesEnd(ranges, rangeCount), 1000);
}

// The main queue is rebuilt with other worker counts, so this runs in a process of its own.
TEST(WorkRanges, DISABLED_ChildComputeJobCountForWorkerCounts)
{
    ShutdownJobSystem();
    ShutdownJobQueues();
    printf("none=%d\n", ComputeJobCount(1000, 64));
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
    ChildProcessResult child = RunTestInChildProcess("WorkRanges.DISABLED_ChildComputeJobCountForWorkerCounts");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("none=1\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("workers3=8\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("workers20=16\n"), std::string::npos) << child.output;
}
}
