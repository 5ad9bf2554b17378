#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
using namespace JobTestHelpers;

struct WorkerCount
{
    int32_t requested;
    int32_t processors;
    int32_t expected;
};

TEST(JobSystem, WorkerCountIsProcessorsLessOneWithinOneTo128)
{
    const WorkerCount cases[] = {
        { -1, 1, 1 }, { -1, 2, 1 }, { -1, 8, 7 }, { -1, 129, 128 }, { -1, 200, 128 },
        { 0, 8, 1 }, { 5, 8, 5 }, { 500, 8, 128 }, { -7, 8, 1 },
    };
    for (const WorkerCount& count : cases)
        EXPECT_EQ(ClampJobWorkerCount(count.requested, count.processors), count.expected) << count.requested << " on " << count.processors;
}

TEST(JobSystem, MainQueueWorkersAreNamedWorkerThread)
{
    JobQueue* queue = GetJobQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_STREQ(queue->GetQueueName(), "Vorel Job System");
    EXPECT_EQ(GetJobWorkerCount(), ClampJobWorkerCount(-1, GetProcessorCount()));
    for (int32_t index = 0; index < queue->GetWorkerCount(); ++index)
        EXPECT_STREQ(queue->GetWorkerThread(index).m_Name, "Worker Thread");

    // Not waited for through its fence, so a worker, never this thread, runs it.
    ThreadReport report;
    ScheduleJobNoFence(ReportThread, &report);
    ASSERT_TRUE(WaitUntil([&]() { return report.done.load(); }));
    EXPECT_FALSE(report.onMainThread);
    EXPECT_STREQ(report.name, "Worker Thread");
}

TEST(JobSystem, EmptyFencesAndEmptyFenceListsAreDoneAtOnce)
{
    JobFence empty;
    EXPECT_TRUE(IsJobFenceDone(empty));
    CompleteJobFence(empty);
    WaitJobFence(empty);
    CompleteJobFences(nullptr, 0);

    Gate gate;
    JobFence held;
    ScheduleJob(held, WaitAtGate, &gate);
    CompleteJobFences(&held, 0);
    EXPECT_FALSE(IsJobFenceDone(held));
    gate.open.store(true);
    CompleteJobFence(held);
    EXPECT_EQ(held.group, nullptr);
}

// Groups held by gated jobs are taken from the pool one after another until the completed
// group comes out again.
TEST(JobSystem, FenceOfACompletedGroupStaysDoneWhileTheGroupIsReused)
{
    std::atomic<int> counter = 0;
    JobFence first;
    ScheduleJob(first, Increment, &counter);
    const JobFence old = first;
    EXPECT_NE(old.group, nullptr);
    CompleteJobFence(first);
    ASSERT_TRUE(IsJobFenceDone(old));

    Gate gate;
    std::vector<JobFence> held;
    bool reused = false;
    for (int attempt = 0; attempt < 100000 && !reused; ++attempt)
    {
        held.emplace_back();
        ScheduleJob(held.back(), WaitAtGate, &gate);
        reused = held.back().group == old.group;
    }
    EXPECT_TRUE(reused);
    EXPECT_FALSE(IsJobFenceDone(held.back()));
    EXPECT_TRUE(IsJobFenceDone(old));
    JobFence waitedOn = old;
    CompleteJobFence(waitedOn);
    gate.open.store(true);
    CompleteJobFences(held.data(), int32_t(held.size()));
    EXPECT_TRUE(IsJobFenceDone(old));
}

struct ParallelRecord
{
    std::atomic<int> iterations[3] = {};
    std::atomic<int> completions = 0;
    std::atomic<int> iterationsSeenByCompletion = -1;
    std::atomic<pthread_t> iterationThreads[3] = {};
    std::atomic<pthread_t> completionThread = {};
};

void RecordIteration(void* data, uint32_t index)
{
    ParallelRecord* record = static_cast<ParallelRecord*>(data);
    record->iterationThreads[index].store(pthread_self());
    record->iterations[index].fetch_add(1);
}

void RecordCompletion(void* data)
{
    ParallelRecord* record = static_cast<ParallelRecord*>(data);
    int seen = 0;
    for (std::atomic<int>& iteration : record->iterations)
        seen += iteration.load();
    record->iterationsSeenByCompletion.store(seen);
    record->completionThread.store(pthread_self());
    record->completions.fetch_add(1);
}

TEST(JobSystem, ParallelJobRunsEveryIterationThenItsCompletionOnce)
{
    for (int round = 0; round < 200; ++round)
    {
        ParallelRecord record;
        JobFence fence;
        ScheduleParallelJob(fence, RecordIteration, &record, 3, RecordCompletion, round % 2 == 0 ? kJobScheduleDefault : kJobSchedulePublishNow);
        CompleteJobFence(fence);
        for (std::atomic<int>& iteration : record.iterations)
            ASSERT_EQ(iteration.load(), 1);
        ASSERT_EQ(record.completions.load(), 1);
        ASSERT_EQ(record.iterationsSeenByCompletion.load(), 3);
        const pthread_t completionThread = record.completionThread.load();
        bool ranAnIteration = false;
        for (std::atomic<pthread_t>& thread : record.iterationThreads)
            ranAnIteration = ranAnIteration || pthread_equal(thread.load(), completionThread);
        ASSERT_TRUE(ranAnIteration) << "the completion runs on a thread that finished an iteration";
    }
}

TEST(JobSystem, ParallelJobOfNoIterationsPublishesNothing)
{
    ParallelRecord record;
    JobFence fence;
    ScheduleParallelJob(fence, RecordIteration, &record, 0, RecordCompletion);
    EXPECT_EQ(fence.group, nullptr);
    ScheduleParallelJobAfter(fence, RecordIteration, &record, -2, JobFence(), RecordCompletion);
    EXPECT_EQ(fence.group, nullptr);
    CompleteJobFence(fence);
    EXPECT_EQ(record.completions.load(), 0);
}

struct OrderRecord
{
    std::atomic<int> steps = 0;
    std::atomic<int> firstStep = -1;
    std::atomic<int> secondStep = -1;
};

void FirstStep(void* data)
{
    OrderRecord* order = static_cast<OrderRecord*>(data);
    order->firstStep.store(order->steps.fetch_add(1));
}

void SecondStep(void* data)
{
    OrderRecord* order = static_cast<OrderRecord*>(data);
    order->secondStep.store(order->steps.fetch_add(1));
}

// A batched group stays unpublished until its batch flushes, so it has not started; the job
// scheduled after it must start it and run behind it, here on a worker.
TEST(JobSystem, JobAfterAGroupThatHasNotStartedStartsItAndRunsAfterIt)
{
    for (uint32_t flags : { uint32_t(kJobScheduleDefault), uint32_t(kJobSchedulePublishNow) })
    {
        SCOPED_TRACE(flags);
        OrderRecord order;
        JobFence second;
        {
            JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
            JobFence first;
            batch.AddJobAfter(first, FirstStep, &order, JobFence());
            ScheduleJobAfter(second, SecondStep, &order, first, flags);
            ASSERT_TRUE(WaitUntil([&]() { return order.secondStep.load() >= 0; }));
            EXPECT_EQ(order.firstStep.load(), 0);
            EXPECT_EQ(order.secondStep.load(), 1);
            EXPECT_TRUE(IsJobFenceDone(first));
            EXPECT_EQ(batch.GetPendingJobCount(), 1) << "the batch itself has not published";
        }
        CompleteJobFence(second);
        EXPECT_EQ(order.steps.load(), 2);
    }
}

// Every worker holds one job of the group, so the main thread finds nothing to run and
// sleeps; it hangs a wake-up record on the group, which the completion signals.
TEST(JobSystem, MainThreadWaitingWhileWorkersHoldEveryJobSleepsUntilTheCompletion)
{
    const int32_t workers = GetJobWorkerCount();
    Gate gate;
    JobFence fence;
    ScheduleParallelJob(fence, WaitAtGateIndexed, &gate, workers, nullptr);
    ASSERT_TRUE(WaitUntil([&]() { return gate.entered.load() == workers; }));

    std::atomic<bool> sawWakeRecord = false;
    std::thread opener([&]() {
        sawWakeRecord.store(WaitUntil([&]() { return fence.group->head.LoadPointer() != nullptr; }));
        gate.open.store(true);
    });
    const JobFence awaited = fence;
    CompleteJobFence(fence);
    EXPECT_TRUE(IsJobFenceDone(awaited));
    opener.join();
    EXPECT_TRUE(sawWakeRecord.load());
    EXPECT_EQ(gate.entered.load(), workers) << "the main thread ran none of the jobs";
}

TEST(JobSystem, CompleteJobFencesWaitsForEveryGroupAndLeavesTheFences)
{
    std::atomic<int> counter = 0;
    Gate gate;
    JobFence fences[5];
    ScheduleJob(fences[0], Increment, &counter);
    ScheduleJob(fences[1], WaitAtGate, &gate);
    fences[2] = fences[1];
    ScheduleParallelJob(fences[3], IncrementIndexed, &counter, 8, nullptr);
    std::thread opener([&]() {
        WaitUntil([&]() { return gate.entered.load() == 1; });
        gate.open.store(true);
    });
    CompleteJobFences(fences, 5);
    opener.join();
    EXPECT_EQ(counter.load(), 9);
    for (const JobFence& fence : fences)
        EXPECT_TRUE(IsJobFenceDone(fence));
    EXPECT_NE(fences[0].group, nullptr) << "the fences themselves are not cleared";

    JobFence sameGroup[2] = { fences[1], fences[1] };
    CompleteJobFences(sameGroup, 2);
}

TEST(JobSystem, JobArrayCallsEachEntryOnce)
{
    std::atomic<int> counters[4] = {};
    JobArrayItem items[4];
    for (int index = 0; index < 4; ++index)
        items[index] = { Increment, &counters[index] };
    JobFence fence;
    ScheduleJobArray(fence, items, 4);
    CompleteJobFence(fence);
    for (std::atomic<int>& counter : counters)
        EXPECT_EQ(counter.load(), 1);
    ScheduleJobArray(fence, items, 0);
    EXPECT_EQ(fence.group, nullptr);
}

void RunWarmRound(int32_t jobCount)
{
    std::atomic<int> counter = 0;
    std::vector<JobFence> fences(static_cast<size_t>(jobCount));
    {
        JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
        for (JobFence& fence : fences)
            batch.AddJobAfter(fence, Increment, &counter, JobFence());
    }
    CompleteJobFences(fences.data(), jobCount);
    JobFence parallel;
    ScheduleParallelJob(parallel, IncrementIndexed, &counter, jobCount, nullptr);
    CompleteJobFence(parallel);
    for (JobFence& fence : fences)
        ScheduleJob(fence, Increment, &counter);
    CompleteJobFences(fences.data(), jobCount);
    ASSERT_EQ(counter.load(), 3 * jobCount);
    // A group that a waiting thread ran itself returns to its pool only once the group queue
    // lets go of it; on a busy machine the workers may not have got that far yet.
    while (ExecuteOneJobIfAny())
    {
    }
}

// Groups and jobs come back from the pools. A round needs at most about twice as many records
// at once as it has jobs, and a batch holds all of its own at once, so after a round of eight
// times the jobs the pools are large enough.
TEST(JobSystem, NoAllocationAfterWarmUp)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemThread);
    // Warm up well past the later rounds' size: how many groups are alive at once depends on how
    // the workers are scheduled, and the pools only grow to the largest number seen.
    for (int round = 0; round < 3; ++round)
        RunWarmRound(512);
    const int32_t before = allocator->GetAllocationCount();
    for (int round = 0; round < 20; ++round)
        RunWarmRound(64);
    // A starved worker can still hold a group or two longer than ever before, and the pools then
    // grow once; anything allocated per job or per round would show up twenty times over.
    EXPECT_LE(allocator->GetAllocationCount() - before, 2);
}

TEST(JobSystem, ModuleCallbacksAreRegisteredOncePerList)
{
    CallbackArray<> initialize, second, cleanup;
    RegisterJobSystemCallbacks(initialize, second, cleanup);
    EXPECT_EQ(initialize.GetCount(), 1);
    EXPECT_EQ(second.GetCount(), 1);
    EXPECT_EQ(cleanup.GetCount(), 1);
    initialize.Invoke();
    cleanup.Invoke();
}

struct Chain
{
    std::atomic<int> first = 0;
    std::atomic<int> second = 0;
    std::atomic<int> outOfOrder = 0;
};

void ChainFirst(void* data)
{
    static_cast<Chain*>(data)->first.fetch_add(1);
}

void ChainSecond(void* data)
{
    Chain* chain = static_cast<Chain*>(data);
    if (chain->first.load() != 1)
        chain->outOfOrder.fetch_add(1);
    chain->second.fetch_add(1);
}

void ChainParallel(void* data, uint32_t)
{
    Chain* chain = static_cast<Chain*>(data);
    if (chain->second.load() != 1)
        chain->outOfOrder.fetch_add(1);
}

// Several threads schedule chains (job, job after it, parallel job after that, sometimes
// batched) and wait in different ways while the workers run them: every job runs once and
// after what it depends on.
TEST(JobSystem, ConcurrentChainsRunOnceAndInOrder)
{
    const int kThreadCount = 4;
    const int kChainsPerThread = 400;
    std::vector<Chain> chains(kThreadCount * kChainsPerThread);
    auto schedule = [&](int thread) {
        for (int index = 0; index < kChainsPerThread; ++index)
        {
            Chain* chain = &chains[size_t(thread * kChainsPerThread + index)];
            JobFence first, second, third;
            if (index % 3 == 0)
            {
                JobBatch batch(kJobScheduleDefault, 2);
                batch.AddJobAfter(first, ChainFirst, chain, JobFence());
                batch.AddJobAfter(second, ChainSecond, chain, first);
            }
            else
            {
                ScheduleJob(first, ChainFirst, chain, index % 2 == 0 ? kJobSchedulePublishNow : kJobScheduleDefault);
                ScheduleJobAfter(second, ChainSecond, chain, first);
            }
            ScheduleParallelJobAfter(third, ChainParallel, chain, 1 + index % 5, second, nullptr, index % 2 == 0 ? kJobScheduleDefault : kJobSchedulePublishNow);
            if (index % 4 == 0)
            {
                JobFence all[3] = { first, second, third };
                CompleteJobFences(all, 3);
            }
            else
            {
                CompleteJobFence(third);
            }
            EXPECT_TRUE(IsJobFenceDone(first));
            EXPECT_TRUE(IsJobFenceDone(second));
        }
    };
    std::vector<std::thread> threads;
    for (int thread = 1; thread < kThreadCount; ++thread)
        threads.emplace_back(schedule, thread);
    schedule(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const Chain& chain : chains)
    {
        ASSERT_EQ(chain.first.load(), 1);
        ASSERT_EQ(chain.second.load(), 1);
        ASSERT_EQ(chain.outOfOrder.load(), 0);
    }
}

// One chain of the stress test: a first job, a second after it, a parallel job after that with
// a completion, and a last job after both the first and the parallel one. Each step checks that
// what it depends on has finished and counts itself.
struct StressChain
{
    std::atomic<int> first = 0;
    std::atomic<int> second = 0;
    std::atomic<int> iterations = 0;
    std::atomic<int> completions = 0;
    std::atomic<int> last = 0;
    std::atomic<int> nested = 0;
    std::atomic<int> outOfOrder = 0;
    int iterationCount = 0;
    bool schedulesNested = false;
};

std::atomic<int64_t> s_StressJobsRun = 0;

void CountStressJob(std::atomic<int>& step)
{
    step.fetch_add(1);
    s_StressJobsRun.fetch_add(1);
}

void StressFirst(void* data)
{
    CountStressJob(static_cast<StressChain*>(data)->first);
}

void StressNested(void* data)
{
    CountStressJob(static_cast<StressChain*>(data)->nested);
}

// Sometimes schedules a job of its own from the worker and waits for it there.
void StressSecond(void* data)
{
    StressChain* chain = static_cast<StressChain*>(data);
    if (chain->first.load() != 1)
        chain->outOfOrder.fetch_add(1);
    if (chain->schedulesNested)
    {
        JobFence nested;
        ScheduleJob(nested, StressNested, chain, kJobSchedulePublishNow);
        CompleteJobFence(nested);
        if (chain->nested.load() != 1)
            chain->outOfOrder.fetch_add(1);
    }
    CountStressJob(chain->second);
}

void StressIteration(void* data, uint32_t)
{
    StressChain* chain = static_cast<StressChain*>(data);
    if (chain->second.load() != 1)
        chain->outOfOrder.fetch_add(1);
    CountStressJob(chain->iterations);
}

void StressCompletion(void* data)
{
    StressChain* chain = static_cast<StressChain*>(data);
    if (chain->iterations.load() != chain->iterationCount)
        chain->outOfOrder.fetch_add(1);
    chain->completions.fetch_add(1);
}

void StressLast(void* data)
{
    StressChain* chain = static_cast<StressChain*>(data);
    if (chain->completions.load() != 1 || chain->first.load() != 1)
        chain->outOfOrder.fetch_add(1);
    CountStressJob(chain->last);
}

// Eight threads schedule chains for a while, through every way of scheduling and waiting, while
// the workers run them: every job runs exactly once, after what it depends on, and the number
// of jobs run is exactly the number scheduled.
TEST(JobSystem, StressedByEightProducersEveryJobRunsOnceAfterItsDependencies)
{
    const int kProducerCount = 8;
    // However late a producer starts, it schedules at least this many; then it goes on while
    // time is left.
    const int kMinChainsPerProducer = 300;
    const int kMaxChainsPerProducer = 60000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    std::vector<std::unique_ptr<StressChain[]>> chains(kProducerCount);
    std::vector<int> chainCounts(kProducerCount, 0);
    std::vector<int64_t> scheduled(kProducerCount, 0);
    s_StressJobsRun.store(0);

    auto produce = [&](int producer) {
        chains[size_t(producer)] = std::make_unique<StressChain[]>(kMaxChainsPerProducer);
        StressChain* own = chains[size_t(producer)].get();
        int64_t jobs = 0;
        int index = 0;
        for (; index < kMaxChainsPerProducer && (index < kMinChainsPerProducer || std::chrono::steady_clock::now() < deadline); ++index)
        {
            StressChain* chain = &own[index];
            const int variant = index + producer;
            chain->iterationCount = 1 + variant % 7;
            chain->schedulesNested = variant % 8 == 3;
            const uint32_t flags = variant % 2 == 0 ? kJobScheduleDefault : kJobSchedulePublishNow;
            JobFence first, second, parallel, last;
            if (variant % 3 == 0)
            {
                JobBatch batch(kJobScheduleDefault, variant % 5 == 0 ? JobBatch::kNeverPublish : 2);
                batch.AddJobAfter(first, StressFirst, chain, JobFence());
                batch.AddJobAfter(second, StressSecond, chain, first);
                batch.AddParallelJobAfter(parallel, StressIteration, chain, chain->iterationCount, StressCompletion, second);
                JobFence both[2] = { first, parallel };
                JobFence combined;
                CombineJobFences(combined, batch, both, 2);
                batch.AddJobAfter(last, StressLast, chain, combined);
            }
            else
            {
                ScheduleJob(first, StressFirst, chain, flags);
                ScheduleJobAfter(second, StressSecond, chain, first, flags);
                ScheduleParallelJobAfter(parallel, StressIteration, chain, chain->iterationCount, second, StressCompletion, flags ^ kJobSchedulePublishNow);
                JobBatch unused(kJobScheduleDefault, JobBatch::kNeverPublish);
                JobFence both[2] = { first, parallel };
                JobFence combined;
                CombineJobFences(combined, unused, both, 2);
                ScheduleJobAfter(last, StressLast, chain, combined, flags);
            }
            jobs += 3 + chain->iterationCount + (chain->schedulesNested ? 1 : 0);
            switch (variant % 4)
            {
                case 0:
                    CompleteJobFence(last);
                    break;
                case 1:
                {
                    JobFence all[4] = { first, second, parallel, last };
                    CompleteJobFences(all, 4);
                    break;
                }
                case 2:
                    // Waiting only through the fence's state: other threads run the jobs.
                    while (!IsJobFenceDone(last))
                        ExecuteOneJobIfAny();
                    break;
                default:
                    // Left running; waited for with the chains after it.
                    break;
            }
            EXPECT_TRUE(variant % 4 == 3 || IsJobFenceDone(first));
        }
        // Chains left running finish through their own fences' groups having run; wait for all.
        for (int waited = 0; waited < index; ++waited)
        {
            StressChain& chain = own[waited];
            ASSERT_TRUE(WaitUntil([&]() { return chain.last.load() == 1; })) << "chain " << waited << " of producer " << producer;
        }
        chainCounts[size_t(producer)] = index;
        scheduled[size_t(producer)] = jobs;
    };
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducerCount; ++producer)
        producers.emplace_back(produce, producer);
    for (std::thread& producer : producers)
        producer.join();

    int64_t expected = 0;
    for (int producer = 0; producer < kProducerCount; ++producer)
    {
        expected += scheduled[size_t(producer)];
        for (int index = 0; index < chainCounts[size_t(producer)]; ++index)
        {
            const StressChain& chain = chains[size_t(producer)][index];
            ASSERT_EQ(chain.first.load(), 1);
            ASSERT_EQ(chain.second.load(), 1);
            ASSERT_EQ(chain.iterations.load(), chain.iterationCount);
            ASSERT_EQ(chain.completions.load(), 1);
            ASSERT_EQ(chain.last.load(), 1);
            ASSERT_EQ(chain.nested.load(), chain.schedulesNested ? 1 : 0);
            ASSERT_EQ(chain.outOfOrder.load(), 0);
        }
    }
    EXPECT_EQ(s_StressJobsRun.load(), expected);
}

// One burst of a frame's jobs: iterations that each do a little work, a completion after them
// and a job after the completion; each step checks what it follows and counts itself.
struct Burst
{
    std::atomic<int> iterations = 0;
    std::atomic<int> completions = 0;
    std::atomic<int> after = 0;
    std::atomic<int> outOfOrder = 0;
    int iterationCount = 0;
};

void BurstIteration(void* data, uint32_t)
{
    volatile int sink = 0;
    for (int step = 0; step < 5000; ++step)
        sink = sink + step;
    static_cast<Burst*>(data)->iterations.fetch_add(1);
}

void BurstCompletion(void* data)
{
    Burst* burst = static_cast<Burst*>(data);
    if (burst->iterations.load() != burst->iterationCount)
        burst->outOfOrder.fetch_add(1);
    burst->completions.fetch_add(1);
}

void BurstAfter(void* data)
{
    Burst* burst = static_cast<Burst*>(data);
    if (burst->completions.load() != 1)
        burst->outOfOrder.fetch_add(1);
    burst->after.fetch_add(1);
}

// While busy threads hold every core, the main thread publishes bursts as a frame does, through
// the group queue, the ready stack and a batch, and waits for each, helping and sleeping as it
// must: every job runs once and in order, and no wait is left without its wake-up.
TEST(JobSystemUnderLoad, MainThreadWaitsForEveryBurstAndEveryJobRunsOnce)
{
    BusyThreads load;
    const int32_t iterationCount = 2 * GetJobWorkerCount() + 2;
    std::vector<Burst> bursts(300);
    for (size_t round = 0; round < bursts.size(); ++round)
    {
        Burst& burst = bursts[round];
        burst.iterationCount = iterationCount;
        JobFence parallel, after;
        if (round % 3 == 2)
        {
            JobBatch batch(kJobScheduleDefault, JobBatch::kNeverPublish);
            batch.AddParallelJobAfter(parallel, BurstIteration, &burst, iterationCount, BurstCompletion, JobFence());
            batch.AddJobAfter(after, BurstAfter, &burst, parallel);
        }
        else
        {
            const uint32_t flags = round % 3 == 0 ? kJobScheduleDefault : kJobSchedulePublishNow;
            ScheduleParallelJob(parallel, BurstIteration, &burst, iterationCount, BurstCompletion, flags);
            ScheduleJobAfter(after, BurstAfter, &burst, parallel, flags);
        }
        CompleteJobFence(after);
        EXPECT_TRUE(IsJobFenceDone(parallel)) << "round " << round;
    }
    for (const Burst& burst : bursts)
    {
        ASSERT_EQ(burst.iterations.load(), iterationCount);
        ASSERT_EQ(burst.completions.load(), 1);
        ASSERT_EQ(burst.after.load(), 1);
        ASSERT_EQ(burst.outOfOrder.load(), 0);
    }
}

// The engine's own shutdown order, in a process of its own: workers blocked until the main
// queue stops, work queued behind them, then ShutdownJobSystem and ShutdownJobQueues.
TEST(JobSystem, DISABLED_ChildEngineShutdownLeavesEveryFenceDone)
{
    JobQueue* queue = GetJobQueue();
    const int32_t workers = GetJobWorkerCount();
    static std::atomic<int> entered = 0;
    JobFence blockers;
    ScheduleParallelJob(blockers, [](void* data, uint32_t) {
        entered.fetch_add(1);
        while (static_cast<JobQueue*>(data)->GetQuitMode() == JobQueue::kRunning)
            std::this_thread::yield();
    }, queue, workers, nullptr);
    if (!WaitUntil([&]() { return entered.load() == workers; }))
        return;

    std::atomic<int> ran = 0;
    JobFence queued, parallel;
    ScheduleJob(queued, Increment, &ran);
    ScheduleParallelJob(parallel, IncrementIndexed, &ran, 4, Increment);
    ShutdownJobSystem();
    printf("stopped: ran=%d done=%d%d%d\n", ran.load(), IsJobFenceDone(blockers), IsJobFenceDone(queued), IsJobFenceDone(parallel));

    JobFence late;
    ScheduleJob(late, Increment, &ran);
    const JobFence lateCopy = late;
    CompleteJobFence(queued);
    CompleteJobFence(late);
    printf("late: ran=%d done=%d\n", ran.load(), IsJobFenceDone(lateCopy));

    ShutdownJobQueues();
    printf("destroyed: queue=%d done=%d%d\n", GetJobQueue() != nullptr, IsJobFenceDone(parallel), IsJobFenceDone(lateCopy));
    WaitJobFence(parallel);
    CompleteJobFences(&parallel, 1);
    InitializeJobSystem();
}

TEST(JobSystem, EngineShutdownRetiresAbandonedWorkAndLeavesEveryFenceDone)
{
    ChildProcessResult child = RunTestInChildProcess("JobSystem.DISABLED_ChildEngineShutdownLeavesEveryFenceDone");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("stopped: ran=0 done=111\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("late: ran=0 done=1\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("destroyed: queue=0 done=11\n"), std::string::npos) << child.output;
}
}
