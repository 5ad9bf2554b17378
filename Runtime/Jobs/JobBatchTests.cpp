/*
 * Checks when a JobBatch publishes its groups, how batched jobs depend on one another and what
 * happens to a group that a waiter runs before the flush. Counters are read before and after each
 * publication, so a job that starts too early or runs twice shows up as a wrong number. The tests
 * poll fences where the workers must do the work, and complete them where the waiting thread is
 * meant to run it. Most batches use kNeverPublish, so that the test picks the moment of
 * publication.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
using namespace JobTestHelpers;

// Batched groups are reachable only through their fences, so until the batch publishes them
// nothing runs them unless somebody waits; polling the fences waits for no one.
bool AllDoneWithoutWaiting(const JobFence* fences, int count)
{
    return WaitUntil([&]() {
        for (int index = 0; index < count; ++index)
        {
            if (!IsJobFenceDone(fences[index]))
                return false;
        }
        return true;
    });
}

// Three jobs stay below the size of 4, so nothing may run yet. The fourth reaches it and publishes
// all four from inside AddJobAfter, which leaves the batch empty without a call to Flush.
TEST(JobBatch, SizedBatchPublishesWhenTheLastJobOfTheSizeIsAdded)
{
    std::atomic<int> counter = 0;
    JobBatch batch(kJobScheduleDefault, 4);
    JobFence fences[4];
    for (int index = 0; index < 3; ++index)
        batch.AddJobAfter(fences[index], Increment, &counter, JobFence());
    EXPECT_EQ(batch.GetPendingJobCount(), 3);
    EXPECT_EQ(counter.load(), 0);
    EXPECT_FALSE(IsJobFenceDone(fences[0]));

    batch.AddJobAfter(fences[3], Increment, &counter, JobFence());
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_EQ(batch.GetPendingJobCount(), 0);
    ASSERT_TRUE(AllDoneWithoutWaiting(fences, 4));
    EXPECT_EQ(counter.load(), 4);
}

TEST(JobBatch, UnsizedBatchPublishesOnlyOnFlushOrDestruction)
{
    std::atomic<int> counter = 0;
    JobFence fences[10];
    {
        JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
        for (JobFence& fence : fences)
            batch.AddJobAfter(fence, Increment, &counter, JobFence());
        EXPECT_EQ(batch.GetPendingJobCount(), 10);
        EXPECT_EQ(counter.load(), 0);
        batch.Flush();
        EXPECT_TRUE(batch.IsEmpty());
        ASSERT_TRUE(AllDoneWithoutWaiting(fences, 10));

        // Reuses the first five fences, which are already done, so completing them on entry
        // doesn't wait. Each group has 3 iterations, giving 15 pending jobs; the completion isn't
        // counted there, but it does raise the counter. The total is 10 + 5 * (3 + 1) = 30.
        for (int index = 0; index < 5; ++index)
            batch.AddParallelJobAfter(fences[index], IncrementIndexed, &counter, 3, Increment, JobFence());
        EXPECT_EQ(batch.GetPendingJobCount(), 15);
        EXPECT_EQ(counter.load(), 10);
    }
    // The end of the scope destroyed the batch, and that alone published the five groups.
    ASSERT_TRUE(AllDoneWithoutWaiting(fences, 5));
    EXPECT_EQ(counter.load(), 30);
}

TEST(JobBatch, DefaultSizeIsTheWorkerCount)
{
    JobBatch batch;
    EXPECT_EQ(batch.GetBatchSize(), GetJobWorkerCount() > 1 ? GetJobWorkerCount() : 1);
}

// Each step takes the next ticket and stores it in its own slot, so order[1] == 1 means that step
// 1 ran second. A slot left at -1 means that the step never ran.
struct Sequence
{
    std::atomic<int> next = 0;
    int order[3] = { -1, -1, -1 };
};

template<int Step>
void RecordStep(void* data)
{
    Sequence* sequence = static_cast<Sequence*>(data);
    sequence->order[Step] = sequence->next.fetch_add(1);
}

// Chains three jobs through fences that aren't published yet, with and without the standing
// dependency. Waiting for the third is enough, since it can't run until the first two are done.
TEST(JobBatch, JobsBatchedAfterOneAnotherRunInOrder)
{
    for (uint32_t flags : { uint32_t(kJobScheduleDefault), uint32_t(kJobScheduleNoDependency) })
    {
        Sequence sequence;
        JobFence first, second, third;
        {
            JobBatch batch(flags, JobBatch::kNeverPublish);
            batch.AddJobAfter(first, RecordStep<0>, &sequence, JobFence());
            batch.AddJobAfter(second, RecordStep<1>, &sequence, first);
            batch.AddJobAfter(third, RecordStep<2>, &sequence, second);
        }
        CompleteJobFence(third);
        EXPECT_EQ(sequence.order[0], 0);
        EXPECT_EQ(sequence.order[1], 1);
        EXPECT_EQ(sequence.order[2], 2);
    }
}

struct ThreadRecord
{
    std::atomic<int> runs = 0;
    bool onMainThread = false;
};

// The flag is a plain bool, so it is written before the atomic count that announces the run.
void RecordThread(void* data)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(data);
    record->onMainThread = IsMainThread();
    record->runs.fetch_add(1);
}

TEST(JobBatch, WaitingOnAnUnpublishedFenceRunsItsGroupOnTheWaitingThread)
{
    ThreadRecord record;
    JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
    JobFence fence;
    batch.AddJobAfter(fence, RecordThread, &record, JobFence());
    // CompleteJobFence works on the fence it is given, so a copy is kept to ask about the same
    // group after the flush.
    const JobFence copy = fence;
    // Nothing has been published, so no worker can know of this group and the waiting main thread
    // has to run it.
    CompleteJobFence(fence);
    EXPECT_EQ(record.runs.load(), 1);
    EXPECT_TRUE(record.onMainThread);
    batch.Flush();
    EXPECT_TRUE(IsJobFenceDone(copy));
    EXPECT_EQ(record.runs.load(), 1) << "publishing a group that already ran runs nothing";

    // With zero iterations the add returns before it creates a group, so the fence stays empty and
    // the batch has nothing to publish.
    JobFence none;
    batch.AddParallelJobAfter(none, IncrementIndexed, &record.runs, 0, nullptr, JobFence());
    EXPECT_EQ(none.group, nullptr);
    EXPECT_TRUE(batch.IsEmpty());
}

// A group that a waiter already ran is let go at the flush rather than queued for a worker; the
// groups around it are still published, in their chain.
TEST(JobBatch, FlushQueuesOnlyGroupsThatHaveNotStarted)
{
    std::atomic<int> counter = 0;
    JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
    JobFence fences[3];
    for (JobFence& fence : fences)
        batch.AddJobAfter(fence, Increment, &counter, JobFence());
    // Runs the middle group of the chain here, which raises the counter to 1. The flush then has
    // to publish the first and the third around it, and they bring the counter to 3.
    CompleteJobFence(fences[1]);
    EXPECT_EQ(counter.load(), 1);
    batch.Flush();
    EXPECT_TRUE(AllDoneWithoutWaiting(fences, 3));
    EXPECT_EQ(counter.load(), 3);

    // This time the chain holds a single group that has already run, so the flush has nothing to
    // queue and no job is found to execute. The counter goes from 3 to 4 through the wait alone.
    JobFence ranHere;
    batch.AddJobAfter(ranHere, Increment, &counter, JobFence());
    CompleteJobFence(ranHere);
    batch.Flush();
    EXPECT_FALSE(ExecuteOneJobIfAny()) << "nothing is queued for a group that already ran";
    EXPECT_EQ(counter.load(), 4);
}

// Covers the three outcomes in turn. Equal fences and a single fence give back that fence and
// leave the pending job in the batch, and a count of 0 gives an empty fence. Two different fences
// flush the batch and yield a new group.
TEST(JobBatch, CombineJobFencesFlushesOnlyWhenTheFencesDiffer)
{
    std::atomic<int> counter = 0;
    JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
    JobFence first, second;
    batch.AddJobAfter(first, Increment, &counter, JobFence());

    JobFence combined;
    JobFence copies[2] = { first, first };
    CombineJobFences(combined, batch, copies, 2);
    EXPECT_EQ(combined, first);
    EXPECT_EQ(batch.GetPendingJobCount(), 1) << "no flush for copies of one fence";
    CombineJobFences(combined, batch, copies, 1);
    EXPECT_EQ(combined, first);
    CombineJobFences(combined, batch, copies, 0);
    EXPECT_EQ(combined.group, nullptr);

    batch.AddJobAfter(second, Increment, &counter, JobFence());
    JobFence different[2] = { first, second };
    CombineJobFences(combined, batch, different, 2);
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_NE(combined.group, nullptr);
    EXPECT_FALSE(combined == first || combined == second);
    // Completing the combined fence must finish both jobs behind it, which is why the counter
    // reads 2 without waiting for either one separately.
    CompleteJobFence(combined);
    EXPECT_TRUE(IsJobFenceDone(first));
    EXPECT_TRUE(IsJobFenceDone(second));
    EXPECT_EQ(counter.load(), 2);
}
}
