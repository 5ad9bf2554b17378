#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobFence.h"

class AtomicQueue;
class AtomicStack;
class CappedSemaphore;
class Thread;
struct AtomicNode;
struct JobInfo;
struct JobWaitRecord;

// A pool of worker threads running groups of jobs. All bookkeeping is lock free: ready jobs
// sit on a stack (last in, first out), published groups in a queue (first in, first out), and
// a group's state is its tagged head and its atomic count. Any thread may schedule and wait; a
// waiting thread runs ready jobs and queued groups meanwhile, and only the main thread sleeps
// when there are none.
// Groups and jobs come from the process-wide pools (JobGroup.h), which must exist before a
// queue is built and outlive it.
class JobQueue
{
public:
    // workerCount threads named workerThreadName, each with a temporary-allocator block of
    // tempBlockSize bytes; firstProcessor -1 leaves them unpinned. The flags are not used.
    JobQueue(int32_t workerCount, uint32_t tempBlockSize, int32_t firstProcessor, uint32_t flags, const char* queueName, const char* workerThreadName);
    // Shuts down with kQuitNow if that has not happened, then releases everything.
    ~JobQueue();

    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    enum QuitMode : int32_t
    {
        kRunning = 0,
        kQuitNow = 1,         // workers leave after their current job; queued work is abandoned
        kQuitWhenIdle = 2,    // workers leave once no ready job and no queued group is left
    };

    // Stops and joins the workers. Abandoned work is retired: its groups complete without
    // running, so their fences read as done and waiters wake. Anything published afterwards is
    // retired the same way. Does nothing once a mode is set.
    void Shutdown(QuitMode mode);
    void SetWorkerPriority(int32_t level);
    // Wakes no more workers than fit on the processors beside the main thread (at least one):
    // more would only take turns on the cores, and a turn taken from a thread that holds a job
    // holds up everyone waiting for it. For queues whose jobs never wait for each other but
    // through fences, as the main queue's.
    void LimitAwakeWorkersToProcessors();

    QuitMode GetQuitMode() const { return QuitMode(m_QuitMode.load()); }
    int32_t GetWorkerCount() const { return m_WorkerCount; }
    // Workers asleep or about to be; for tests that need the workers settled.
    int32_t GetSleepingWorkerCount() const { return m_SleepingWorkerCount.load(); }
    // Valid until Shutdown joins the workers.
    const Thread& GetWorkerThread(int32_t index) const;
    const char* GetQueueName() const { return m_QueueName; }
    // The fence that stands for "no dependency".
    JobFence GetRootFence() const { return { m_RootGroup, m_RootTag }; }

    // One job in a group of its own, published through the group queue, or onto the ready stack
    // when flags is exactly kJobSchedulePublishNow. A null dependency group means none.
    JobFence ScheduleJob(JobFunction function, void* userData, JobGroup* dependencyGroup, uint32_t dependencyTag, uint32_t flags);
    // iterationCount jobs calling function(userData, i), then completion(userData) once (may be
    // null). Nothing is published for 0 iterations.
    JobFence ScheduleParallelJob(JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, JobGroup* dependencyGroup, uint32_t dependencyTag, uint32_t flags);
    // Job i calls items[i]; nothing is published for count 0.
    JobFence ScheduleJobArray(const JobArrayItem* items, int32_t count, JobGroup* dependencyGroup, uint32_t dependencyTag, uint32_t flags);
    // A running group that completes once every fence has; completion (may be null) runs then.
    JobFence CreateDependencyGroup(JobCompletionFunction completion, void* userData, const JobFence* fences, int32_t count);

    // Batched groups: built but not yet visible to the workers, linked behind previous (may be
    // null) and held for the batch until PublishBatch hands the chain to the group queue.
    // Null when memory runs out.
    JobGroup* CreateJob(JobFunction function, void* userData, JobGroup* dependencyGroup, uint32_t dependencyTag, JobGroup* previous);
    JobGroup* CreateBatchedParallelGroup(JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, JobGroup* dependencyGroup, uint32_t dependencyTag, JobGroup* previous);
    void PublishBatch(JobGroup* first, JobGroup* last);
    static JobFence GetGroupFence(JobGroup* group);

    // Waits until the fence's group is done, starting it when nobody has and running ready jobs
    // and queued groups meanwhile. The main thread sleeps when there are none; others spin.
    void WaitGroup(JobGroup* group, uint32_t tag) { WaitUntilDone(group, tag, true); }
    // Runs one ready job or unpacks one queued group on the calling thread.
    bool ExecuteOneJob() { return RunOneStackJob() || UnpackOneGroup(); }

private:
    static void* WorkerLoop(void* queue);

    JobGroup* CreateParallelGroup(JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, JobGroup* dependencyGroup, uint32_t dependencyTag);
    void HoldForBatch(JobGroup* group, JobGroup* previous);
    JobFence PublishGroup(JobGroup* group, uint32_t flags);
    // jobs: how many jobs the chain first..last holds, for the wake-ups (JobQueue::WakeForNewWork).
    void ScheduleAfterDependencies(JobFence dependency, JobInfo* first, JobInfo* last, int32_t jobs);
    void ExecuteGroup(JobGroup* group, JobInfo* list, uint64_t version, uint32_t decrement);
    bool ExecuteJob(JobInfo* job, uint64_t completionVersion, uint32_t decrement, bool run);
    // run false retires the job: it completes without being called.
    bool RunOneStackJob(bool run = true);
    JobGroup* DequeueGroup();
    bool UnpackOneGroup();
    void WaitGroupOnWorker(const JobFence& fence) { WaitUntilDone(fence.group, fence.tag, false); }
    void WaitUntilDone(JobGroup* group, uint32_t tag, bool maySleep);
    bool WaitGroupWithSemaphore(JobGroup* group, uint32_t tag, JobWaitRecord* record);
    void ReleaseHungRecords(JobInfo* list, bool retiring);
    void ReleaseHeldGroup(JobGroup* group);
    bool IsNoDependency(const JobFence& fence) const { return fence.group == nullptr || fence.group == m_RootGroup; }
    void JoinWorkers();

    // jobs: how many jobs the chain or the groups hold, so that as many workers look for them.
    void PushReady(JobInfo* first, JobInfo* last, int32_t jobs);
    void EnqueueGroups(AtomicNode* first, AtomicNode* last, int32_t jobs);
    // After new work of that many jobs is visible: retires it on a stopped queue; otherwise
    // wakes sleeping workers until as many as there are jobs (at most all) are looking for work,
    // counting the spinning ones, which find it themselves. So a burst of work reaches every
    // worker it needs at once rather than through a chain of wake-ups, each of which waits for
    // a core when the cores are busy.
    void WakeForNewWork(int32_t jobs);
    // Wakes sleepers until wanted workers (at most all) are spinning; none when that many are.
    void WakeWorkers(int32_t wanted);
    void StopSpinning(const JobInfo* job);
    bool HasVisibleWork();
    // Whether an idle worker may spin: only while the awake workers and the main thread fit on
    // the processors. Beyond that a spinner would hold a core that a thread with work waits for.
    bool MaySpin() const;
    void RetireAbandonedWork();
    bool AbandonOneGroup();

    AtomicStack* m_ReadyStack = nullptr;       // JobInfos that may run at once
    AtomicQueue* m_GroupQueue = nullptr;       // nodes of published groups
    JobGroup* m_RootGroup = nullptr;           // created empty, never scheduled; null once shut down
    uint32_t m_RootTag = 0;
    int32_t m_WorkerCount = 0;
    std::atomic<int32_t> m_AwakeWorkerLimit = 0;  // workers woken at most, awake ones included; set once
    int32_t m_ProcessorCount = 1;              // the processors the process may run on
    Thread* m_Workers = nullptr;               // m_WorkerCount records; null once joined
    CappedSemaphore* m_WakeSemaphore = nullptr;  // ceiling = worker count; below 0: workers asleep
    std::atomic<int32_t> m_QuitMode = kRunning;
    std::atomic<bool> m_Stopped = false;       // workers joined: everything published is retired
    const char* m_QueueName = nullptr;
    const char* m_WorkerThreadName = nullptr;
    // Workers asleep on the semaphore or about to be: while it is 0, new work needs no wake-up.
    // Changes only when a worker falls asleep or wakes; on a line of its own, since every push
    // reads it.
    alignas(64) std::atomic<int32_t> m_SleepingWorkerCount = 0;
    // Workers awake and looking for work, plus one for each worker being woken: while it is
    // above 0, new work needs no wake-up either. Changes only when a worker starts or stops
    // looking, never per job of a busy worker.
    alignas(64) std::atomic<int32_t> m_SpinningWorkerCount = 0;
    // With a limit below the worker count: signals sent to sleepers that have not yet woken, so
    // that they count as awake against the limit while still counted asleep.
    std::atomic<int32_t> m_SignalledWorkerCount = 0;
};
