#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
using namespace JobTestHelpers;

// A private queue beside the engine's, sharing its pools.
struct PrivateQueue
{
    explicit PrivateQueue(int32_t workers) : queue(workers, 32 * 1024, -1, 0, "Test Queue", "Test Worker") {}

    JobFence Schedule(JobFunction function, void* userData, uint32_t flags = kJobScheduleDefault, JobFence after = JobFence())
    {
        const JobFence dependency = after.group != nullptr ? after : queue.GetRootFence();
        return queue.ScheduleJob(function, userData, dependency.group, dependency.tag, flags);
    }

    JobFence ScheduleParallel(JobForEachFunction function, void* userData, int32_t count, JobCompletionFunction completion, uint32_t flags = kJobScheduleDefault)
    {
        const JobFence root = queue.GetRootFence();
        return queue.ScheduleParallelJob(function, userData, count, completion, root.group, root.tag, flags);
    }

    JobQueue queue;
};

void SpinThenIncrement(void* counter)
{
    volatile int sink = 0;
    for (int step = 0; step < 2000; ++step)
        sink = sink + step;
    Increment(counter);
}

struct CompletionRecord
{
    std::atomic<int> finished = 0;
    std::atomic<int> completions = 0;
    std::atomic<int> finishedBeforeCompletion = -1;
    pthread_t iterationThreads[3] = {};
    pthread_t completionThread = {};
};

void RecordIteration(void* data, uint32_t index)
{
    CompletionRecord* record = static_cast<CompletionRecord*>(data);
    record->iterationThreads[index] = pthread_self();
    record->finished.fetch_add(1);
}

void RecordCompletion(void* data)
{
    CompletionRecord* record = static_cast<CompletionRecord*>(data);
    record->completionThread = pthread_self();
    record->finishedBeforeCompletion.store(record->finished.load());
    record->completions.fetch_add(1);
}

// With one worker and nobody waiting on the fence, the worker runs all three iterations, so it
// is the thread that finishes the last one and must be the one that runs the completion.
TEST(JobQueue, CompletionRunsOnceAfterAllIterationsOnTheThreadThatFinishedTheLast)
{
    PrivateQueue worker(1);
    CompletionRecord record;
    const JobFence fence = worker.ScheduleParallel(RecordIteration, &record, 3, RecordCompletion);
    ASSERT_TRUE(WaitUntil([&]() { return IsJobFenceDone(fence); }));
    EXPECT_EQ(record.completions.load(), 1);
    EXPECT_EQ(record.finishedBeforeCompletion.load(), 3);
    EXPECT_FALSE(pthread_equal(record.completionThread, pthread_self()));
    for (pthread_t thread : record.iterationThreads)
        EXPECT_TRUE(pthread_equal(thread, record.completionThread));
}

TEST(JobQueue, ShutdownWhenIdleReturnsOnlyAfterEveryQueuedJobRan)
{
    std::atomic<int> counter = 0;
    int scheduled = 0;
    {
        PrivateQueue worker(2);
        JobFence previous;
        for (int index = 0; index < 300; ++index)
        {
            const uint32_t flags = index % 3 == 0 ? kJobSchedulePublishNow : kJobScheduleDefault;
            previous = worker.Schedule(SpinThenIncrement, &counter, flags, index % 4 == 0 ? previous : JobFence());
            ++scheduled;
        }
        worker.ScheduleParallel(IncrementIndexed, &counter, 50, Increment);
        scheduled += 51;
        worker.queue.Shutdown(JobQueue::kQuitWhenIdle);
        EXPECT_EQ(counter.load(), scheduled);
        EXPECT_EQ(worker.queue.GetQuitMode(), JobQueue::kQuitWhenIdle);
        worker.queue.Shutdown(JobQueue::kQuitNow);
        EXPECT_EQ(worker.queue.GetQuitMode(), JobQueue::kQuitWhenIdle) << "the first mode stays";
    }
    EXPECT_EQ(counter.load(), scheduled);
}

struct Blocker
{
    JobQueue* queue;
    std::atomic<bool> blocking = false;
    std::atomic<int> laterIterations = 0;
    std::atomic<int> completions = 0;
};

void CountBlockerCompletion(void* data)
{
    static_cast<Blocker*>(data)->completions.fetch_add(1);
}

// Iteration 0 holds the only worker until the queue is told to quit; iteration 1 waits on the
// ready stack behind it.
void BlockUntilQuit(void* data, uint32_t index)
{
    Blocker* blocker = static_cast<Blocker*>(data);
    if (index != 0)
    {
        blocker->laterIterations.fetch_add(1);
        return;
    }
    blocker->blocking.store(true);
    while (blocker->queue->GetQuitMode() == JobQueue::kRunning)
        std::this_thread::yield();
}

// Stopping at once abandons queued work. The abandoned groups still complete, without running,
// so nobody waits for them forever: fences read as done, a thread asleep on one wakes, and
// work published to the stopped queue is retired the same way.
TEST(JobQueue, ShutdownNowRetiresAbandonedWorkSoEveryFenceIsDone)
{
    PrivateQueue worker(1);
    Blocker blocker{ &worker.queue };
    std::atomic<int> ran = 0;
    const JobFence held = worker.ScheduleParallel(BlockUntilQuit, &blocker, 2, CountBlockerCompletion);
    ASSERT_TRUE(WaitUntil([&]() { return blocker.blocking.load(); }));

    const JobFence queued = worker.Schedule(Increment, &ran);
    const JobFence ready = worker.Schedule(Increment, &ran, kJobSchedulePublishNow);
    const JobFence after = worker.Schedule(Increment, &ran, kJobScheduleDefault, queued);
    const JobFence parallel = worker.ScheduleParallel(IncrementIndexed, &ran, 4, Increment);

    std::thread stopper([&]() { worker.queue.Shutdown(JobQueue::kQuitNow); });
    // Running on the held worker, with its other job out of this thread's reach: the main
    // thread sleeps here until the retirement completes the group.
    JobFence heldWait = held;
    CompleteJobFence(heldWait);
    stopper.join();

    for (const JobFence& fence : { held, queued, ready, after, parallel })
        EXPECT_TRUE(IsJobFenceDone(fence));
    EXPECT_EQ(ran.load(), 0) << "abandoned jobs and their completions never run";
    EXPECT_EQ(blocker.laterIterations.load(), 0);
    EXPECT_EQ(blocker.completions.load(), 0);

    const JobFence late = worker.Schedule(Increment, &ran);
    EXPECT_TRUE(IsJobFenceDone(late));
    JobFence lateWait = late;
    CompleteJobFence(lateWait);
    EXPECT_EQ(ran.load(), 0);
}

// A worker that lost a race for the group queue's front reads ahead through a link of a node that
// may since have been recycled and batched again, with nothing but that link ordering what it
// reads. So the link a batch writes must carry over the next node and its group as the batching
// thread left them, also when that thread has only just allocated them: here a thread started
// before the batch is built, and handed its first node without any ordering, walks its links.
TEST(JobQueue, ALinkBetweenBatchedGroupsCarriesTheNextNodeAndItsGroupToWhoeverReadsIt)
{
    // More groups than the pools hold at this point, so that most are allocated here and now.
    const int32_t kGroups = 256;
    PrivateQueue worker(1);
    const JobFence root = worker.queue.GetRootFence();
    std::atomic<AtomicNode*> handedOver = nullptr;
    std::atomic<int32_t> carried = 0;
    std::thread reader([&]() {
        AtomicNode* node = nullptr;
        if (!WaitUntil([&]() { return (node = handedOver.load(std::memory_order_relaxed)) != nullptr; }))
            return;
        for (int32_t link = 1; link < kGroups; ++link)
        {
            AtomicNode* next = nullptr;
            if (!WaitUntil([&]() { return (next = __atomic_load_n(&node->next, __ATOMIC_ACQUIRE)) != nullptr; }))
                return;
            JobGroup* group = static_cast<JobGroup*>(__atomic_load_n(&next->data[0], __ATOMIC_RELAXED));
            if (group == nullptr || group->node != next)
                return;
            carried.fetch_add(1, std::memory_order_relaxed);
            node = next;
        }
    });

    std::atomic<int> ran = 0;
    JobGroup* first = nullptr;
    JobGroup* last = nullptr;
    JobFence fences[kGroups] = {};
    for (int32_t index = 0; index < kGroups; ++index)
    {
        JobGroup* group = worker.queue.CreateJob(Increment, &ran, root.group, root.tag, last);
        EXPECT_NE(group, nullptr);
        if (group == nullptr)
            break;
        last = group;
        first = first != nullptr ? first : last;
        fences[index] = JobQueue::GetGroupFence(last);
    }
    if (first != nullptr)
        handedOver.store(first->node, std::memory_order_relaxed);
    reader.join();
    EXPECT_EQ(carried.load(), kGroups - 1);

    if (first != nullptr)
        worker.queue.PublishBatch(first, last);
    for (const JobFence& fence : fences)
        ASSERT_TRUE(WaitUntil([&]() { return IsJobFenceDone(fence); }));
    EXPECT_EQ(ran.load(), kGroups);
}

enum PublishForm
{
    kOneParallelGroup,      // one group of four jobs through the group queue
    kParallelGroupReady,    // one group of four jobs straight onto the ready stack
    kBatchOfFourGroups,     // four one-job groups handed over as one batch
    kFourSingleGroups,      // four one-job groups, each published while the earlier ones hold workers
    kReleasedByCompletion,  // four jobs hung on a running job, released when it completes
    kPublishFormCount,
};

void ReleaseWhenOpen(void* release)
{
    while (!static_cast<std::atomic<bool>*>(release)->load())
        std::this_thread::yield();
}

// Publishes jobs that all wait at the gate, in the given form; answers their fences.
int32_t PublishGateJobs(PrivateQueue& workers, PublishForm form, int32_t count, Gate& gate, JobFence* fences)
{
    const JobFence root = workers.queue.GetRootFence();
    if (form == kOneParallelGroup || form == kParallelGroupReady)
    {
        fences[0] = workers.ScheduleParallel(WaitAtGateIndexed, &gate, count, nullptr, form == kParallelGroupReady ? kJobSchedulePublishNow : kJobScheduleDefault);
        return 1;
    }
    if (form == kBatchOfFourGroups)
    {
        JobGroup* first = nullptr;
        JobGroup* last = nullptr;
        for (int32_t job = 0; job < count; ++job)
        {
            last = workers.queue.CreateJob(WaitAtGate, &gate, root.group, root.tag, last);
            first = first != nullptr ? first : last;
            fences[job] = JobQueue::GetGroupFence(last);
        }
        workers.queue.PublishBatch(first, last);
        return count;
    }
    if (form == kFourSingleGroups)
    {
        for (int32_t job = 0; job < count; ++job)
        {
            fences[job] = workers.Schedule(WaitAtGate, &gate);
            WaitUntil([&]() { return gate.entered.load() == job + 1; });
        }
        return count;
    }
    // One worker runs the job the others hang on; they sleep meanwhile, and its completion must
    // get all of them running again, itself included.
    std::atomic<bool> release = false;
    const JobFence held = workers.Schedule(ReleaseWhenOpen, &release, kJobSchedulePublishNow);
    fences[0] = workers.queue.ScheduleParallelJob(WaitAtGateIndexed, &gate, count, nullptr, held.group, held.tag, kJobSchedulePublishNow);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    release.store(true);
    WaitUntil([&]() { return IsJobFenceDone(held); });
    return 1;
}

// Four jobs that each hold a worker until all four have entered need every worker awake at
// once: a publication, whatever its form, must get sleeping workers looking for all of them,
// round after round, with no wake-up lost in between. The test thread only polls, so it never
// runs a job itself.
void ExpectEveryWorkerRunsForEveryPublication(int32_t rounds)
{
    const int32_t kWorkers = 4;
    PrivateQueue workers(kWorkers);
    for (int round = 0; round < rounds; ++round)
    {
        const PublishForm form = PublishForm(round % kPublishFormCount);
        // Long enough for idle workers to give up spinning and sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        Gate gate;
        JobFence fences[kWorkers];
        const int32_t fenceCount = PublishGateJobs(workers, form, kWorkers, gate, fences);
        EXPECT_TRUE(WaitUntil([&]() { return gate.entered.load() == kWorkers; })) << "round " << round << ": " << gate.entered.load() << " of " << kWorkers << " jobs running";
        gate.open.store(true);
        for (int32_t index = 0; index < fenceCount; ++index)
            ASSERT_TRUE(WaitUntil([&]() { return IsJobFenceDone(fences[index]); })) << "round " << round;
    }
}

// How many jobs run at once, at most. Each job stays until more than `fit` are inside, or for
// 20 ms at most, so that every worker woken gets to be counted.
struct Overlap
{
    int32_t fit = 0;
    std::atomic<int32_t> inside = 0;
    std::atomic<int32_t> most = 0;
    std::atomic<int32_t> finished = 0;
};

void OverlapJob(void* data, uint32_t)
{
    Overlap& overlap = *static_cast<Overlap*>(data);
    const int32_t inside = overlap.inside.fetch_add(1) + 1;
    for (int32_t most = overlap.most.load(); inside > most && !overlap.most.compare_exchange_weak(most, inside);)
    {
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (overlap.inside.load() <= overlap.fit && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    overlap.inside.fetch_sub(1);
    overlap.finished.fetch_add(1);
}

// A queue limited to the processors, with more workers than fit, wakes no more of them than fit
// beside the main thread, however many jobs it is given; the jobs still all run. The test thread
// only polls, so every job runs on a worker.
TEST(JobQueue, LimitedQueueWakesNoMoreWorkersThanFitOnTheProcessors)
{
    const int32_t fit = std::max(1, GetProcessorCount() - 1);
    PrivateQueue workers(fit + 2);
    workers.queue.LimitAwakeWorkersToProcessors();
    for (int32_t round = 0; round < 3; ++round)
    {
        // Every worker asleep first: one still spinning from before would take a job unwoken.
        ASSERT_TRUE(WaitUntil([&]() { return workers.queue.GetSleepingWorkerCount() == fit + 2; })) << "round " << round;
        Overlap overlap;
        overlap.fit = fit;
        const int32_t jobs = 2 * (fit + 2);
        const JobFence fence = workers.ScheduleParallel(OverlapJob, &overlap, jobs, nullptr);
        ASSERT_TRUE(WaitUntil([&]() { return IsJobFenceDone(fence); })) << "round " << round;
        EXPECT_EQ(overlap.finished.load(), jobs);
        EXPECT_LE(overlap.most.load(), fit) << "round " << round;
    }
}

TEST(JobQueue, WorkPublishedToSleepingWorkersGetsEveryWorkerRunning)
{
    ExpectEveryWorkerRunsForEveryPublication(3 * kPublishFormCount);
}

// The same while busy threads hold every core: a woken worker may wait for a core, and none may
// be left asleep because another was counted as on its way.
TEST(JobQueueUnderLoad, WorkPublishedToSleepingWorkersGetsEveryWorkerRunning)
{
    BusyThreads load;
    ExpectEveryWorkerRunsForEveryPublication(4 * kPublishFormCount);
}
}
