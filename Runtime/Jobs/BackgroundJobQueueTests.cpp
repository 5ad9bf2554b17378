/*
 * Checks the background queue's worker setup, its job dependencies, the order of its main-thread
 * callbacks and what its destruction frees. The first two tests use the process's queue, while the
 * others build their own so that they alone decide when callbacks are drained and when the queue
 * dies. Jobs are awaited by polling with WaitUntil, which leaves the work to the background
 * threads. Callbacks write to a shared CallbackLog, whose string shows which ran and in what
 * order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Testing/SystemHeapBuild.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
using namespace JobTestHelpers;

// The record keeps the engine's full name; the platform keeps its first 15 bytes.
TEST(BackgroundJobQueue, SixteenLowPriorityWorkersNamedBackgroundWorker)
{
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    ASSERT_NE(background, nullptr);
    JobQueue* queue = background->GetJobQueue();
    EXPECT_STREQ(queue->GetQueueName(), "BackgroundWorker");
    ASSERT_EQ(queue->GetWorkerCount(), 16);
    for (int32_t index = 0; index < 16; ++index)
    {
        const Thread& worker = queue->GetWorkerThread(index);
        EXPECT_STREQ(worker.m_Name, "BackgroundWorker");
        EXPECT_EQ(worker.GetPriority(), kLowPriority);
        EXPECT_EQ(worker.m_TempAllocatorBlockSize, 32u * 1024u);
    }

    ThreadReport report;
    const JobFence fence = background->ScheduleJob(ReportThread, &report, JobFence(), kJobScheduleDefault);
    // Polls instead of completing the fence, because a thread that waits on a fence may run the
    // job itself, and the report would then describe the main thread.
    ASSERT_TRUE(WaitUntil([&]() { return report.done.load(); }));
    EXPECT_FALSE(report.onMainThread);
    EXPECT_STREQ(report.name, "BackgroundWorke");
    // CompleteJobFence changes the fence it is given, so it gets a copy of the const one. The
    // report lives on this stack frame, and the wait ensures that the job is finished with it.
    JobFence wait = fence;
    CompleteJobFence(wait);
}

// Repeats the same checks for both ways of publishing. The gate holds the first job inside its
// function, which makes the state in between observable: while it is closed the dependent job must
// not run and the counter stays at 1. Opening it lets the second job raise the counter to 2.
TEST(BackgroundJobQueue, ScheduleJobRunsAtOnceWithoutDependencyAndAfterOneWithIt)
{
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    for (uint32_t flags : { uint32_t(kJobScheduleDefault), uint32_t(kJobSchedulePublishNow) })
    {
        std::atomic<int> counter = 0;
        const JobFence free = background->ScheduleJob(Increment, &counter, JobFence(), flags);
        ASSERT_TRUE(WaitUntil([&]() { return IsJobFenceDone(free); }));
        EXPECT_EQ(counter.load(), 1);

        Gate gate;
        const JobFence held = background->ScheduleJob(WaitAtGate, &gate, JobFence(), flags);
        const JobFence after = background->ScheduleJob(Increment, &counter, held, flags);
        // Waits until the held job has really entered, so the checks below are made while the
        // dependency is running and not merely queued.
        ASSERT_TRUE(WaitUntil([&]() { return gate.entered.load() == 1; }));
        EXPECT_EQ(counter.load(), 1);
        EXPECT_FALSE(IsJobFenceDone(after));
        gate.open.store(true);
        ASSERT_TRUE(WaitUntil([&]() { return IsJobFenceDone(after); }));
        EXPECT_EQ(counter.load(), 2);
    }
}

// Filled in by the callbacks. The string has no lock, which works because only drained callbacks
// append to it, and the tests drain on one thread.
struct CallbackLog
{
    BackgroundJobQueue* queue = nullptr;
    std::string calls;
    bool allOnMainThread = true;
};

// The letter is a template argument, so each instance is a plain function that fits JobFunction
// and leaves the data pointer free for the log. The thread flag stays false once a single call has
// run off the main thread.
template<char Name>
void LogCall(void* data)
{
    CallbackLog* log = static_cast<CallbackLog*>(data);
    log->calls += Name;
    log->allOnMainThread = log->allOnMainThread && IsMainThread();
}

// Runs as a background job. It only queues the callback and doesn't touch the string, which
// belongs to the draining thread.
void QueueCallbackC(void* data)
{
    CallbackLog* log = static_cast<CallbackLog*>(data);
    log->queue->ScheduleMainThreadJob(LogCall<'c'>, log);
}

void LogAndQueueAnother(void* data)
{
    LogCall<'x'>(data);
    CallbackLog* log = static_cast<CallbackLog*>(data);
    log->queue->ScheduleMainThreadJob(LogCall<'y'>, log);
}

TEST(BackgroundJobQueue, MainThreadCallbacksRunOldestFirstIncludingThoseQueuedDuringTheDrain)
{
    BackgroundJobQueue queue(kMemThread);
    CallbackLog log;
    log.queue = &queue;
    queue.ScheduleMainThreadJob(LogCall<'a'>, &log);
    queue.ScheduleMainThreadJob(LogCall<'b'>, &log);
    const JobFence fence = queue.ScheduleJob(QueueCallbackC, &log, JobFence(), kJobScheduleDefault);
    // Waiting for the job guarantees that 'c' is queued behind 'a' and 'b' before the drain, so
    // the expected "abc" doesn't depend on timing. The log is still empty at this point because
    // nothing runs before the drain.
    ASSERT_TRUE(WaitUntil([&]() { return IsJobFenceDone(fence); }));
    EXPECT_EQ(log.calls, "");

    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(log.calls, "abc");

    // The callback logs 'x' and queues 'y' while the drain is running. The same drain picks 'y'
    // up, giving "abcxy", and the later drain finds nothing left.
    queue.ScheduleMainThreadJob(LogAndQueueAnother, &log);
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(log.calls, "abcxy");
    EXPECT_TRUE(log.allOnMainThread);
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(log.calls, "abcxy");
}

// Everything the queue allocated goes back, pending callbacks included, and none is called.
// The shared job pools keep the records a queue hands back, so they are filled first (a batch
// holds all its groups at once), and destroying a queue leaves them one group record more.
TEST(BackgroundJobQueue, DestructionFreesPendingCallbacksWithoutCallingThem)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemThread);
    {
        std::atomic<int> warmCounter = 0;
        JobFence fences[200];
        {
            // With kNeverPublish no group is released early, so 200 groups exist at once and the
            // pools grow to that size. Later scheduling can then reuse records instead of changing
            // the allocation count.
            JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
            for (JobFence& fence : fences)
                batch.AddJobAfter(fence, Increment, &warmCounter, JobFence());
        }
        CompleteJobFences(fences, 200);
        while (ExecuteOneJobIfAny())
        {
        }
        // Creating and destroying one queue before the count is taken keeps the effects of a first
        // queue out of the comparison.
        BackgroundJobQueue warm(kMemThread);
    }
    const int32_t before = allocator->GetAllocationCount();
    CallbackLog log;
    std::atomic<int> counter = 0;
    {
        BackgroundJobQueue queue(kMemThread);
        log.queue = &queue;
        // The first 20 callbacks run and leave 20 nodes in the pool. The 30 that follow take those
        // and need 10 new ones, so destruction has to free both reused and fresh nodes. The log is
        // cleared in between, so a letter found later could only come from a pending callback that
        // was wrongly called.
        for (int index = 0; index < 20; ++index)
            queue.ScheduleMainThreadJob(LogCall<'z'>, &log);
        queue.ExecuteMainThreadJobs();
        log.calls.clear();
        for (int index = 0; index < 30; ++index)
            queue.ScheduleMainThreadJob(LogCall<'z'>, &log);
        for (int index = 0; index < 40; ++index)
            queue.ScheduleJob(Increment, &counter, JobFence(), kJobScheduleDefault);
    }
    EXPECT_EQ(counter.load(), 40) << "the workers finish every queued job first";
    EXPECT_EQ(log.calls, "");
    // The one record kept: a group, on a node, that takes over the group queue's last node.
    EXPECT_EQ(allocator->GetAllocationCount(), before + 2);
}
}
