#include "Runtime/Jobs/JobQueue.h"

#include <algorithm>
#include <ctime>
#include <new>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/metal/Frame/CappedSemaphore.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobNodeLinks.h"
#include "Runtime/Jobs/JobWaitRecord.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
// Rounds an idle worker spins, looking for work throughout, before it sleeps on the wake
// semaphore; 100 microseconds in all bridge the main thread's steps between a frame's bursts.
const int32_t kIdleSpinRounds = 10;

// Rounds the waiting main thread spins, looking at its fence and for work throughout, before it
// sleeps on its wait record.
const int32_t kWaiterSpinRounds = 10;

// One round. Spinning keeps the core: a zero-length sleep would hand it to any other thread
// ready there, a low-priority one included, which may then keep it for a whole time slice
// (milliseconds), and sleeping costs a wake-up that waits for the core the same way.
const int64_t kSpinRoundNanoseconds = 10000;
// Spin hints between two looks at the clock and the work.
const int32_t kSpinHintsPerLook = 32;

// The queue whose spinning count the calling worker is part of; null while it runs a job.
thread_local JobQueue* t_SpinningIn = nullptr;


// The function of the placeholder jobs of dependency groups. The dependency check before the
// call does the waiting, so there is nothing left to do.
void DependencyJobFunction(void*, uint32_t)
{
}

// Marks the wake-up record of a waiting thread; such records are signalled, never run.
void WakeWaiterJob(void*)
{
}

bool IsDependencyJob(const JobInfo* job)
{
    return (job->flags & kJobPassesIndex) != 0 && job->forEachFunction == &DependencyJobFunction;
}

bool IsWakeUpRecord(const JobInfo* job)
{
    return (job->flags & kJobPassesIndex) == 0 && job->function == &WakeWaiterJob;
}

JobInfo* AsJob(AtomicNode* node)
{
    return reinterpret_cast<JobInfo*>(node);
}

void** LinkOf(JobInfo* job)
{
    return reinterpret_cast<void**>(&job->next);
}

JobInfo* OwnJobs(JobGroup* group)
{
    return static_cast<JobInfo*>(group->head.LoadPointer());
}

void CallJob(const JobInfo* job)
{
    if ((job->flags & kJobPassesIndex) != 0)
        job->forEachFunction(job->userData, job->flags & kJobIndexMask);
    else
        job->function(job->userData);
}

// Unpacking a queued group reads its node, then the group, then its first job, one after the
// other, and each line was last written by the thread that published it. So a thread that
// unpacks asks ahead for the lines of the next one: the group of the node after the front
// (whose line it asked for at its previous unpack) and that node's successor. The words are
// read the way late readers read them, atomically, and only fetched, never used: a node that
// moved on meanwhile costs one useless fetch.
void FetchQueuedGroupsAhead(AtomicNode* next)
{
    if (next == nullptr)
        return;
    JobGroup* group = static_cast<JobGroup*>(__atomic_load_n(&next->data[0], __ATOMIC_RELAXED));
    if (group != nullptr)
    {
        PrefetchForWrite(group);
        PrefetchForWrite(reinterpret_cast<const char*>(group) + sizeof(JobGroup) - 1);
    }
    if (AtomicNode* after = LoadNodeLink(next))
        PrefetchForWrite(after);
}

// Jobs of a group not yet finished, without the completion function's share; at least 1.
int32_t OutstandingJobCount(const JobGroup* group)
{
    const int32_t jobs = int32_t(group->count.load(std::memory_order_relaxed) & kGroupJobCountMask) - (group->completion != nullptr ? 1 : 0);
    return jobs > 0 ? jobs : 1;
}

int64_t NowNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Spins for one round or until done() says so; whether it did.
template<class Done>
bool SpinRound(Done done)
{
    const int64_t end = NowNanoseconds() + kSpinRoundNanoseconds;
    do
    {
        for (int32_t hint = 0; hint < kSpinHintsPerLook; ++hint)
            ProcessorYield();
        if (done())
            return true;
    } while (NowNanoseconds() < end);
    return false;
}

// A completer clears the list, and with it the odd version, just after the count reaches 0.
void WaitUntilVersionEven(JobGroup* group)
{
    while ((group->head.LoadTag() & 1) != 0)
        ProcessorYield();
}
}

JobQueue::JobQueue(int32_t workerCount, uint32_t tempBlockSize, int32_t firstProcessor, uint32_t, const char* queueName, const char* workerThreadName)
    : m_WorkerCount(workerCount > 0 ? workerCount : 0), m_AwakeWorkerLimit(m_WorkerCount), m_ProcessorCount(GetProcessorCount()), m_QueueName(queueName), m_WorkerThreadName(workerThreadName)
{
    m_WakeSemaphore = NewObjectWithLabel<CappedSemaphore>(kMemThread, m_WorkerCount, 0);
    m_ReadyStack = CreateAtomicStack();
    m_GroupQueue = CreateAtomicQueue(kMemThread);
    m_RootGroup = AllocateJobGroup(0, nullptr, 0);
    m_RootTag = uint32_t(m_RootGroup->head.LoadTag() + 2);

    m_Workers = static_cast<Thread*>(NewWithLabel(sizeof(Thread) * (m_WorkerCount > 0 ? m_WorkerCount : 1), kMemThread, alignof(Thread), "", __LINE__));
    for (int32_t index = 0; index < m_WorkerCount; ++index)
    {
        Thread* worker = new (&m_Workers[index]) Thread();
        worker->m_TempAllocatorBlockSize = tempBlockSize;
        worker->m_Name = workerThreadName;
        const int32_t processorMask = firstProcessor < 0 ? -1 : int32_t(1u << ((firstProcessor + index) % 32));
        worker->Start(WorkerLoop, this, 0, processorMask);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitNow);
    ReplaceQueueDummy(m_GroupQueue);
    DestroyAtomicStack(m_ReadyStack);
    DestroyAtomicQueue(m_GroupQueue, kMemThread);
    DeleteObjectWithLabel(m_WakeSemaphore, kMemThread);
}

void JobQueue::Shutdown(QuitMode mode)
{
    int32_t running = kRunning;
    if (mode == kRunning || !m_QuitMode.compare_exchange_strong(running, mode))
        return;
    m_WakeSemaphore->Signal(m_WorkerCount);
    JoinWorkers();
    // Whatever a job on another thread published after the workers left still runs.
    if (mode == kQuitWhenIdle)
    {
        while (ExecuteOneJob())
        {
        }
    }
    m_Stopped.store(true);
    // Pairs with the fence after a publish (WakeForNewWork): work published meanwhile is
    // either seen here or retired by its publisher.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    RetireAbandonedWork();
    RecycleJobGroup(m_RootGroup);
    m_RootGroup = nullptr;
}

void JobQueue::JoinWorkers()
{
    for (int32_t index = 0; index < m_WorkerCount; ++index)
    {
        m_Workers[index].Join(true);
        m_Workers[index].~Thread();
    }
    DeleteWithLabel(m_Workers, kMemThread);
    m_Workers = nullptr;
}

const Thread& JobQueue::GetWorkerThread(int32_t index) const
{
    return m_Workers[index];
}

void JobQueue::SetWorkerPriority(int32_t level)
{
    if (m_Workers == nullptr)
        return;
    for (int32_t index = 0; index < m_WorkerCount; ++index)
        m_Workers[index].SetPriority(level);
}

JobFence JobQueue::GetGroupFence(JobGroup* group)
{
    return { group, uint32_t(group->head.LoadTag() + 2) };
}

JobFence JobQueue::ScheduleJob(JobFunction function, void* userData, JobGroup* dependencyGroup, uint32_t dependencyTag, uint32_t flags)
{
    JobGroup* group = AllocateJobGroup(1, dependencyGroup, dependencyTag);
    if (group == nullptr)
        return {};
    JobInfo* job = OwnJobs(group);
    job->function = function;
    job->userData = userData;
    job->flags = 0;
    return PublishGroup(group, flags);
}

JobGroup* JobQueue::CreateParallelGroup(JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, JobGroup* dependencyGroup, uint32_t dependencyTag)
{
    if (iterationCount <= 0)
        return nullptr;
    JobGroup* group = AllocateJobGroup(iterationCount, dependencyGroup, dependencyTag);
    if (group == nullptr)
        return nullptr;
    uint32_t index = 0;
    for (JobInfo* job = OwnJobs(group); job != nullptr; job = job->next, ++index)
    {
        job->forEachFunction = function;
        job->userData = userData;
        job->flags = index | kJobPassesIndex | kJobOfGroupArray;
    }
    group->completion = completion;
    group->userData = userData;
    if (completion != nullptr)
        group->count.fetch_add(1);
    return group;
}

JobFence JobQueue::ScheduleParallelJob(JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, JobGroup* dependencyGroup, uint32_t dependencyTag, uint32_t flags)
{
    JobGroup* group = CreateParallelGroup(function, userData, iterationCount, completion, dependencyGroup, dependencyTag);
    return group != nullptr ? PublishGroup(group, flags) : JobFence();
}

JobFence JobQueue::ScheduleJobArray(const JobArrayItem* items, int32_t count, JobGroup* dependencyGroup, uint32_t dependencyTag, uint32_t flags)
{
    if (count <= 0)
        return {};
    JobGroup* group = AllocateJobGroup(count, dependencyGroup, dependencyTag);
    if (group == nullptr)
        return {};
    uint32_t index = 0;
    for (JobInfo* job = OwnJobs(group); job != nullptr; job = job->next, ++index)
    {
        job->function = items[index].function;
        job->userData = items[index].userData;
        job->flags = index | kJobOfGroupArray;
    }
    return PublishGroup(group, flags);
}

JobFence JobQueue::CreateDependencyGroup(JobCompletionFunction completion, void* userData, const JobFence* fences, int32_t count)
{
    if (count <= 0)
        return {};
    JobGroup* group = AllocateJobGroup(count, nullptr, 0);
    if (group == nullptr)
        return {};
    group->dependencies = static_cast<JobFence*>(AllocateWithLabel(sizeof(JobFence) * uint64_t(count), alignof(JobFence), kMemTempJobAlloc, 0, "", __LINE__));
    if (group->dependencies == nullptr)
    {
        ReleaseJobInfos(OwnJobs(group), group->tail);
        group->head.ExchangeClear(group->head.LoadTag());
        RecycleJobGroup(group);
        return {};
    }
    group->dependencyCount = count;
    uint32_t index = 0;
    for (JobInfo* job = OwnJobs(group); job != nullptr; job = job->next, ++index)
    {
        group->dependencies[index] = fences[index];
        job->forEachFunction = &DependencyJobFunction;
        job->userData = group;
        job->flags = index | kJobPassesIndex | kJobOfGroupArray;
    }
    group->completion = completion;
    group->userData = userData;
    if (completion != nullptr)
        group->count.fetch_add(1);

    const uint64_t version = group->head.LoadTag();
    JobInfo* job = static_cast<JobInfo*>(group->head.ExchangeClear(version + 1));
    // Once the last placeholder is placed the group may complete and be reused, so it is not
    // touched again; the fences are read from the caller's array.
    for (int32_t dependencyIndex = 0; dependencyIndex < count; ++dependencyIndex)
    {
        JobInfo* next = job->next;
        if (IsNoDependency(fences[dependencyIndex]))
            PushReady(job, job, 1);
        else
            ScheduleAfterDependencies(fences[dependencyIndex], job, job, 1);
        job = next;
    }
    return { group, uint32_t(version + 2) };
}

void JobQueue::HoldForBatch(JobGroup* group, JobGroup* previous)
{
    group->count.fetch_or(kGroupHeldBit);
    if (previous != nullptr)
        StoreNodeLink(previous->node, group->node);
}

JobGroup* JobQueue::CreateJob(JobFunction function, void* userData, JobGroup* dependencyGroup, uint32_t dependencyTag, JobGroup* previous)
{
    JobGroup* group = AllocateJobGroup(1, dependencyGroup, dependencyTag);
    if (group == nullptr)
        return nullptr;
    JobInfo* job = OwnJobs(group);
    job->function = function;
    job->userData = userData;
    job->flags = 0;
    HoldForBatch(group, previous);
    return group;
}

JobGroup* JobQueue::CreateBatchedParallelGroup(JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, JobGroup* dependencyGroup, uint32_t dependencyTag, JobGroup* previous)
{
    JobGroup* group = CreateParallelGroup(function, userData, iterationCount, completion, dependencyGroup, dependencyTag);
    if (group != nullptr)
        HoldForBatch(group, previous);
    return group;
}

JobFence JobQueue::PublishGroup(JobGroup* group, uint32_t flags)
{
    if (OwnJobs(group) == nullptr)
    {
        RecycleJobGroup(group);
        return {};
    }
    const uint64_t version = group->head.LoadTag();
    // The group is not visible yet; what it holds is read before its jobs can run.
    const int32_t jobs = OutstandingJobCount(group);
    if (flags == kJobSchedulePublishNow)
    {
        const JobFence dependency = group->dependency;
        JobInfo* tail = group->tail;
        JobInfo* first = static_cast<JobInfo*>(group->head.ExchangeClear(version + 1));
        if (IsNoDependency(dependency))
            PushReady(first, tail, jobs);
        else
            ScheduleAfterDependencies(dependency, first, tail, jobs);
    }
    else
    {
        // One worker unpacks the group and leaves the rest of its jobs to the others woken with
        // it. Nobody else sees the count before the queue hands the group out.
        group->count.store(group->count.load(std::memory_order_relaxed) | kGroupHeldBit, std::memory_order_relaxed);
        EnqueueGroups(group->node, group->node, jobs);
    }
    return { group, uint32_t(version + 2) };
}

void JobQueue::PublishBatch(JobGroup* first, JobGroup* last)
{
    // A group that a waiter started before the flush needs no worker: its hold is let go here
    // instead of passing it through the group queue, and nobody is woken for it.
    JobGroup* runFirst = nullptr;
    JobGroup* runLast = nullptr;
    int32_t jobs = 0;
    for (JobGroup* group = first; group != nullptr;)
    {
        // Read before the group may be recycled below.
        AtomicNode* next = group->node->next;
        JobGroup* following = group == last || next == nullptr ? nullptr : static_cast<JobGroup*>(next->data[0]);
        // The tag is read after the list: a group seen as started has started. One seen as not
        // started may be started meanwhile; the worker that unpacks it finds that out.
        const TaggedPointer head = group->head.LoadGuess();
        if (head.pointer == nullptr || (head.tag & 1) != 0)
        {
            ReleaseHeldGroup(group);
        }
        else
        {
            if (runLast != nullptr)
                StoreNodeLink(runLast->node, group->node);
            else
                runFirst = group;
            runLast = group;
            jobs += OutstandingJobCount(group);
        }
        group = following;
    }
    if (runFirst == nullptr)
        return;
    EnqueueGroups(runFirst->node, runLast->node, jobs);
}

void JobQueue::ScheduleAfterDependencies(JobFence dependency, JobInfo* first, JobInfo* last, int32_t jobs)
{
    JobGroup* group = dependency.group;
    uint32_t tag = dependency.tag;
    while (group != nullptr && group != m_RootGroup)
    {
        TaggedPointer head = group->head.Load();
        JobFenceState state = GetJobFenceState(head.tag, tag);
        uint64_t runningVersion = head.tag;
        if (state == kJobFenceNotStarted)
        {
            // An empty group never starts: it is the root of another queue.
            if (head.pointer == nullptr)
                break;
            if (group->head.ClaimIfEqual(head.pointer, head.tag) != nullptr)
            {
                // Cannot fail: the group cannot complete while its own jobs are held here.
                group->head.PushIfTag(first, LinkOf(last), head.tag + 1);
                first = static_cast<JobInfo*>(head.pointer);
                last = group->tail;
                jobs = OutstandingJobCount(group);
                tag = group->dependency.tag;
                group = group->dependency.group;
                continue;
            }
            // Another thread started it meanwhile.
            runningVersion = head.tag + 1;
            state = kJobFenceRunning;
        }
        if (state == kJobFenceRunning && group->head.PushIfTag(first, LinkOf(last), runningVersion))
            return;
        break;
    }
    PushReady(first, last, jobs);
}

void JobQueue::ExecuteGroup(JobGroup* group, JobInfo* list, uint64_t version, uint32_t decrement)
{
    const bool held = (decrement & kGroupHeldBit) != 0;
    if (group->head.ClaimIfEqual(list, version) == nullptr)
    {
        if (held)
            ReleaseHeldGroup(group);
        return;
    }
    if (!IsNoDependency(group->dependency))
    {
        ScheduleAfterDependencies(group->dependency, list, group->tail, OutstandingJobCount(group));
        if (held)
            ReleaseHeldGroup(group);
        return;
    }
    if (list != group->tail)
        PushReady(list->next, group->tail, OutstandingJobCount(group) - 1);
    ExecuteJob(list, version + 2, decrement, true);
}

bool JobQueue::ExecuteJob(JobInfo* job, uint64_t completionVersion, uint32_t decrement, bool run)
{
    JobGroup* group = job->group;
    // Read before the count drops: once it does, another thread may complete and reuse the group.
    const JobCompletionFunction completion = group->completion;
    if (run)
    {
        // A worker that found work stops looking before it runs it, which may wake another.
        if (t_SpinningIn != nullptr)
            t_SpinningIn->StopSpinning(job);
        const JobFence& dependency = IsDependencyJob(job) ? group->dependencies[job->flags & kJobIndexMask] : group->dependency;
        if (!IsNoDependency(dependency))
            WaitGroupOnWorker(dependency);
        CallJob(job);
    }

    uint32_t remaining = group->count.fetch_sub(decrement) - decrement;
    if ((remaining & kGroupJobCountMask) == 1 && completion != nullptr)
    {
        // Abandoned groups never ran their jobs, so they do not report them finished.
        if (run)
            completion(group->userData);
        remaining = group->count.fetch_sub(1) - 1;
    }
    else if ((remaining & kGroupJobCountMask) != 0)
    {
        ReleaseJobInfos(job, job);
        return false;
    }

    JobInfo* hung = static_cast<JobInfo*>(group->head.ExchangeClear(completionVersion));
    ReleaseHungRecords(hung, !run);
    // While the group queue or a batch still holds the group, whoever lets go recycles it.
    if (remaining == 0)
        RecycleJobGroup(group);
    ReleaseJobInfos(job, job);
    return true;
}

void JobQueue::ReleaseHungRecords(JobInfo* list, bool retiring)
{
    JobInfo* readyFirst = nullptr;
    JobInfo* readyLast = nullptr;
    int32_t readyCount = 0;
    JobInfo* spentFirst = nullptr;
    JobInfo* spentLast = nullptr;
    while (list != nullptr)
    {
        JobInfo* next = list->next;
        if (IsWakeUpRecord(list))
        {
            static_cast<JobWaitRecord*>(list->userData)->semaphore.Signal();
            StoreJobLink(list, spentFirst);
            spentFirst = list;
            if (spentLast == nullptr)
                spentLast = list;
        }
        else
        {
            StoreJobLink(list, readyFirst);
            readyFirst = list;
            if (readyLast == nullptr)
                readyLast = list;
            ++readyCount;
        }
        list = next;
    }
    if (spentFirst != nullptr)
        ReleaseJobInfos(spentFirst, spentLast);
    if (readyFirst == nullptr)
        return;
    // The retirement loop pops what it releases itself.
    if (retiring)
    {
        m_ReadyStack->PushChain(AsNode(readyFirst), AsNode(readyLast));
        return;
    }
    PushReady(readyFirst, readyLast, readyCount);
}

void JobQueue::ReleaseHeldGroup(JobGroup* group)
{
    const uint32_t remaining = group->count.fetch_sub(kGroupHeldBit) - kGroupHeldBit;
    if (remaining != 0)
        return;
    WaitUntilVersionEven(group);
    RecycleJobGroup(group);
}

bool JobQueue::RunOneStackJob(bool run)
{
    AtomicNode* node = m_ReadyStack->Pop();
    if (node == nullptr)
        return false;
    JobInfo* job = AsJob(node);
    ExecuteJob(job, job->group->head.LoadTag() + 1, 1, run);
    return true;
}

JobGroup* JobQueue::DequeueGroup()
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return nullptr;
    // The queue hands back another node than the one enqueued; it becomes the group's.
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    group->node = node;
    return group;
}

bool JobQueue::UnpackOneGroup()
{
    JobGroup* group = DequeueGroup();
    if (group == nullptr)
        return false;
    // The node handed back still links to the queue's new front, whose successor carries the
    // group to unpack next.
    // The link is acquired, as the queue acquires it, so that the node's words are read after
    // its publisher wrote them.
    AtomicNode* front = LoadNodeLink(group->node);
    FetchQueuedGroupsAhead(front != nullptr ? __atomic_load_n(&front->next, __ATOMIC_ACQUIRE) : nullptr);
    // Tag after list: a group seen as started has started; the claim checks one seen as not.
    TaggedPointer head = group->head.LoadGuess();
    if (head.pointer != nullptr && (head.tag & 1) == 0)
        ExecuteGroup(group, static_cast<JobInfo*>(head.pointer), head.tag, 1 | kGroupHeldBit);
    else
        ReleaseHeldGroup(group);
    return true;
}

// A worker counts as spinning from when it starts looking for work until it finds some or falls
// asleep; whoever wakes it counts it on its behalf. New work wakes as many sleepers as its jobs
// need beyond the spinning workers (WakeForNewWork); a worker that takes work hands the search
// on when more is waiting (StopSpinning). A busy worker that goes from one job to the next does
// not touch the count.
void* JobQueue::WorkerLoop(void* data)
{
    JobQueue* queue = static_cast<JobQueue*>(data);
    queue->m_SpinningWorkerCount.fetch_add(1);
    t_SpinningIn = queue;
    int32_t spins = 0;
    while (queue->m_QuitMode.load() != kQuitNow)
    {
        if (queue->ExecuteOneJob())
        {
            spins = 0;
            continue;
        }
        if (queue->m_QuitMode.load() == kQuitWhenIdle)
            break;
        if (t_SpinningIn == nullptr)
        {
            queue->m_SpinningWorkerCount.fetch_add(1);
            t_SpinningIn = queue;
        }
        // More work tends to follow: otherwise every job of a steady trickle would pay a full
        // wake-up.
        if (spins != kIdleSpinRounds && queue->MaySpin())
        {
            SpinRound([queue]() { return queue->HasVisibleWork(); });
            ++spins;
            continue;
        }
        // Work published after this worker counts itself asleep either sees that and wakes it,
        // or is seen here.
        queue->m_SpinningWorkerCount.fetch_sub(1);
        queue->m_SleepingWorkerCount.fetch_add(1);
        t_SpinningIn = nullptr;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!queue->HasVisibleWork())
        {
            queue->m_WakeSemaphore->WaitForSignal();
            // Up: no longer asleep first, then no longer signalled, so that the limit never
            // counts this worker as neither.
            queue->m_SleepingWorkerCount.fetch_sub(1);
            if (queue->m_AwakeWorkerLimit.load(std::memory_order_relaxed) < queue->m_WorkerCount)
                queue->m_SignalledWorkerCount.fetch_sub(1);
        }
        else
        {
            queue->m_SpinningWorkerCount.fetch_add(1);
            queue->m_SleepingWorkerCount.fetch_sub(1);
        }
        t_SpinningIn = queue;
        spins = 0;
    }
    if (t_SpinningIn != nullptr)
        queue->m_SpinningWorkerCount.fetch_sub(1);
    t_SpinningIn = nullptr;
    return nullptr;
}

// The last spinning worker to find a job hands the search on when more work is still waiting,
// for what its publication did not wake workers for (spinning ones were counted then, and may
// have taken other work): a job of a parallel group or job array wakes every sleeper at once,
// for the group's other jobs; any other job wakes one, which does the same in turn while work
// keeps waiting.
void JobQueue::StopSpinning(const JobInfo* job)
{
    t_SpinningIn = nullptr;
    if (m_SpinningWorkerCount.fetch_sub(1) != 1)
        return;
    const int32_t sleepers = -m_WakeSemaphore->GetCount();
    if (sleepers > 0 && HasVisibleWork())
        WakeWorkers((job->flags & kJobOfGroupArray) != 0 ? sleepers : 1);
}

void JobQueue::LimitAwakeWorkersToProcessors()
{
    m_AwakeWorkerLimit.store(std::min(m_WorkerCount, std::max(1, m_ProcessorCount - 1)), std::memory_order_relaxed);
}

bool JobQueue::MaySpin() const
{
    return m_WorkerCount - m_SleepingWorkerCount.load(std::memory_order_relaxed) < m_ProcessorCount;
}

bool JobQueue::HasVisibleWork()
{
    return !m_ReadyStack->IsEmpty() || !m_GroupQueue->IsEmpty();
}

void JobQueue::WaitUntilDone(JobGroup* group, uint32_t tag, bool maySleep)
{
    // Without the pools every group is freed, and every fence done.
    if (group == nullptr || !JobPoolsExist())
        return;
    // The claim checks a group seen as not started.
    TaggedPointer head = group->head.LoadGuess();
    if (head.pointer != nullptr && GetJobFenceState(head.tag, tag) == kJobFenceNotStarted)
        ExecuteGroup(group, static_cast<JobInfo*>(head.pointer), head.tag, 1);

    // Meanwhile the waiter runs ready jobs and unpacks queued groups: a thread that slept while
    // groups wait in the queue would pay a wake-up for each fence a worker is still running.
    JobWaitRecord* record = nullptr;
    int32_t spins = 0;
    while (GetJobFenceState(group->head.LoadTag(), tag) == kJobFenceRunning)
    {
        if (ExecuteOneJob())
        {
            spins = 0;
            continue;
        }
        if (maySleep && IsMainThread())
        {
            // The last jobs of a burst are usually a few rounds from done. Spinning a while
            // before sleeping spares the waiter a wake-up, which on a shared core may wait out
            // another thread's whole time slice; the waiter is what the frame waits for.
            if (spins != kWaiterSpinRounds)
            {
                SpinRound([&]() { return GetJobFenceState(group->head.LoadTag(), tag) != kJobFenceRunning || HasVisibleWork(); });
                ++spins;
                continue;
            }
            if (record == nullptr)
                record = GetJobWaitRecord();
            if (record != nullptr && WaitGroupWithSemaphore(group, tag, record))
            {
                record->semaphore.Wait();
            }
            else if (record == nullptr)
                ProcessorYield();
            continue;
        }
        ProcessorYield();
    }
}

bool JobQueue::WaitGroupWithSemaphore(JobGroup* group, uint32_t tag, JobWaitRecord* record)
{
    const uint64_t version = group->head.LoadTag();
    if (GetJobFenceState(version, tag) != kJobFenceRunning)
        return false;
    JobInfo* wake = AllocateJobInfo();
    if (wake == nullptr)
        return false;
    wake->function = &WakeWaiterJob;
    wake->userData = record;
    wake->flags = 0;
    if (group->head.PushIfTag(wake, LinkOf(wake), version))
        return true;
    ReleaseJobInfos(wake, wake);
    return false;
}

void JobQueue::PushReady(JobInfo* first, JobInfo* last, int32_t jobs)
{
    m_ReadyStack->PushChain(AsNode(first), AsNode(last));
    WakeForNewWork(jobs);
}

void JobQueue::EnqueueGroups(AtomicNode* first, AtomicNode* last, int32_t jobs)
{
    m_GroupQueue->EnqueueChain(first, last);
    WakeForNewWork(jobs);
}

void JobQueue::WakeForNewWork(int32_t jobs)
{
    // Pairs with the fence of a worker that counts itself asleep, and with the one after
    // Shutdown marks the queue stopped: without it the publish could still be unseen there while
    // the flag is read here as not yet set, leaving the work in the queue. While every worker is
    // awake only the sleeping count is read, and it changes only when a worker falls asleep or
    // wakes.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_Stopped.load(std::memory_order_relaxed))
    {
        RetireAbandonedWork();
        return;
    }
    if (m_SleepingWorkerCount.load(std::memory_order_relaxed) != 0 && m_SpinningWorkerCount.load(std::memory_order_relaxed) < jobs)
        WakeWorkers(jobs);
}

// Woken workers are counted as spinning from here on, so that no more are woken than the work
// asks for and no more signals are out than workers, the semaphore's ceiling: every signal not
// yet taken is part of the count, which never passes the worker count. A signal that finds
// nobody asleep is kept, and the next worker to try to sleep takes it and looks again instead.
// Spinning workers count towards the wanted ones, as they find the work themselves. Sleepers are
// counted from before they look for work a last time, so that one about to sleep is signalled
// too; one already woken may be signalled again, which only costs it another look.
// A queue limited below its worker count also reserves its signals against the limit: workers
// awake are those not counted asleep and those signalled but not yet up. One about to sleep
// counts as asleep, so that the limit never leaves work to nobody; when it leaves no room, the
// workers it counts awake all look for work again.
void JobQueue::WakeWorkers(int32_t wanted)
{
    if (wanted > m_WorkerCount)
        wanted = m_WorkerCount;
    int32_t spinning = m_SpinningWorkerCount.load(std::memory_order_relaxed);
    int32_t woken = 0;
    do
    {
        woken = std::min(wanted - spinning, m_SleepingWorkerCount.load(std::memory_order_relaxed));
        if (woken <= 0)
            return;
    } while (!m_SpinningWorkerCount.compare_exchange_weak(spinning, spinning + woken));
    const int32_t limit = m_AwakeWorkerLimit.load(std::memory_order_relaxed);
    if (limit < m_WorkerCount)
    {
        int32_t signalled = m_SignalledWorkerCount.load();
        int32_t reserved = 0;
        do
        {
            const int32_t awake = m_WorkerCount - m_SleepingWorkerCount.load() + std::max(0, signalled);
            reserved = std::max(0, std::min(woken, limit - awake));
        } while (reserved > 0 && !m_SignalledWorkerCount.compare_exchange_weak(signalled, signalled + reserved));
        if (reserved < woken)
            m_SpinningWorkerCount.fetch_sub(woken - reserved);
        woken = reserved;
        if (woken == 0)
            return;
    }
    m_WakeSemaphore->Signal(woken);
}

void JobQueue::RetireAbandonedWork()
{
    while (RunOneStackJob(false) || AbandonOneGroup())
    {
    }
}

// Moves a queued group's own jobs onto the ready stack, dependency or not, where the
// retirement takes them without running them.
bool JobQueue::AbandonOneGroup()
{
    JobGroup* group = DequeueGroup();
    if (group == nullptr)
        return false;
    TaggedPointer head = group->head.Load();
    if (head.pointer != nullptr && (head.tag & 1) == 0 && group->head.ClaimIfEqual(head.pointer, head.tag) != nullptr)
        m_ReadyStack->PushChain(AsNode(static_cast<JobInfo*>(head.pointer)), AsNode(group->tail));
    ReleaseHeldGroup(group);
    return true;
}
