/*
 * Holds the process's main job queue and its batch, and puts free functions for scheduling and
 * waiting in front of them. A scheduling call completes the fence it is given, picks the
 * dependency and hands the work to the main queue; if no group comes back, the work runs on the
 * calling thread before the call returns. The pools are created before the main queue and
 * destroyed after it. The static pointers are plain variables without a lock, and a null pointer
 * means that the object does not exist.
 */
#include "Runtime/Jobs/JobSystem.h"

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
JobQueue* s_MainQueue = nullptr;
JobBatch* s_JobBatch = nullptr;  // the process-wide batch

void FlushJobBatch()
{
    // The unload callback is registered independently of the batch's lifetime, so it may run while
    // there is no batch to flush.
    if (s_JobBatch != nullptr)
        s_JobBatch->Flush();
}

// Batched work must be running before the scripting domain unloads.
void AddDomainUnloadFlush(void*)
{
    GetGlobalCallbacks().beforeDomainUnload.Register(FlushJobBatch);
}

void RemoveDomainUnloadFlush(void*)
{
    GetGlobalCallbacks().beforeDomainUnload.Unregister(FlushJobBatch);
}

StaticInitRegistration s_DomainUnloadFlushRegistration(AddDomainUnloadFlush, RemoveDomainUnloadFlush, 0);

void NoModuleWork()
{
}

// A dependency that names a group wins, even when kJobScheduleNoDependency is set. The flag only
// decides whether work without one hangs on the queue's root fence or on nothing.
JobFence DependencyOrDefault(JobQueue* queue, const JobFence& dependency, uint32_t flags)
{
    if (dependency.group != nullptr)
        return dependency;
    return (flags & kJobScheduleNoDependency) != 0 ? JobFence() : queue->GetRootFence();
}

// Work that could not be scheduled (no queue, no memory) is done on the calling thread.
void RunJobHere(JobFunction function, void* userData, const JobFence& dependency)
{
    WaitJobFence(dependency);
    function(userData);
}

// Runs the iterations in ascending order and the completion after the last, so the rule that it
// runs once, after all of them, also holds here.
void RunParallelJobHere(JobForEachFunction function, void* userData, int32_t iterationCount, const JobFence& dependency, JobCompletionFunction completion)
{
    WaitJobFence(dependency);
    for (int32_t index = 0; index < iterationCount; ++index)
        function(userData, uint32_t(index));
    if (completion != nullptr)
        completion(userData);
}

JobFence ScheduleOnMainQueue(JobFunction function, void* userData, const JobFence& dependency, uint32_t flags)
{
    JobFence fence;
    if (s_MainQueue != nullptr)
    {
        const JobFence after = DependencyOrDefault(s_MainQueue, dependency, flags);
        // DependencyOrDefault has already acted on kJobScheduleNoDependency, so the flag is taken
        // out before the queue sees the rest.
        fence = s_MainQueue->ScheduleJob(function, userData, after.group, after.tag, flags & ~kJobScheduleNoDependency);
    }
    // The group is null both without a queue and when the queue could not take the job. The empty
    // fence returned then reads as done, which is true because the function has already run.
    if (fence.group == nullptr)
        RunJobHere(function, userData, dependency);
    return fence;
}
}

// With -1, 8 processors give 7 workers, and 1 processor gives 0, raised to 1. A request for 200 is
// cut to 128, and negative requests other than -1 also end up as 1.
int32_t ClampJobWorkerCount(int32_t requestedWorkers, int32_t processorCount)
{
    int32_t workers = requestedWorkers == -1 ? processorCount - 1 : requestedWorkers;
    if (workers > int32_t(kMaxJobWorkers))
        workers = kMaxJobWorkers;
    return workers < 1 ? 1 : workers;
}

JobQueue* CreateJobQueue(const char* queueName, const char* workerThreadName, int32_t workerCount)
{
    if (s_MainQueue != nullptr)
        return s_MainQueue;
    if (!CreateJobPools())
        return nullptr;
    const int32_t workers = ClampJobWorkerCount(workerCount, GetProcessorCount());
    s_MainQueue = NewObjectWithLabel<JobQueue>(kMemJobScheduler, workers, uint32_t(kJobWorkerTempBlockSize), -1, 0u, queueName, workerThreadName);
    // A caller may ask for more workers than there are processors; this limits how many are awake
    // together, not how many exist.
    if (s_MainQueue != nullptr)
        s_MainQueue->LimitAwakeWorkersToProcessors();
    return s_MainQueue;
}

void DestroyJobQueue()
{
    DeleteObjectWithLabel(s_MainQueue, kMemJobScheduler);
    // From here on scheduling falls back to the calling thread, and WaitJobFence returns without
    // touching a group.
    s_MainQueue = nullptr;
    DestroyJobPools();
}

JobQueue* GetJobQueue()
{
    return s_MainQueue;
}

int32_t GetJobWorkerCount()
{
    return s_MainQueue != nullptr ? s_MainQueue->GetWorkerCount() : 0;
}

// The main queue comes first because creating it also creates the pools that the queues share. A
// main queue or batch that already exists is kept.
void InitializeJobSystem()
{
    CreateJobQueue("Vorel Job System", "Worker Thread", -1);
    CreateBackgroundJobQueue();
    if (s_JobBatch == nullptr)
        s_JobBatch = NewObjectWithLabel<JobBatch>(kMemJobScheduler, uint32_t(kJobScheduleDefault), int32_t(JobBatch::kNeverPublish));
}

void ShutdownJobSystem()
{
    // Flushed before the stop, so that batched jobs reach the queue and are retired with the rest.
    // The queue object itself lives on until ShutdownJobQueues, and calls made in between still go
    // to it.
    FlushJobBatch();
    if (s_MainQueue != nullptr)
        s_MainQueue->Shutdown(JobQueue::kQuitNow);
    if (BackgroundJobQueue* background = GetBackgroundJobQueue())
        background->Shutdown();
}

void ShutdownJobQueues()
{
    // The order matters: the batch and the background queue go first, since DestroyJobQueue also
    // takes down the pools. Clearing the pointer turns a later FlushJobBatch into a no-op.
    DeleteObjectWithLabel(s_JobBatch, kMemJobScheduler);
    s_JobBatch = nullptr;
    DestroyBackgroundJobQueue();
    DestroyJobQueue();
}

void RegisterJobSystemCallbacks(CallbackArray<>& initializeCallbacks, CallbackArray<>& secondPassCallbacks, CallbackArray<>& cleanupCallbacks)
{
    initializeCallbacks.Register(NoModuleWork);
    secondPassCallbacks.Register(NoModuleWork);
    cleanupCallbacks.Register(NoModuleWork);
}

void ScheduleJob(JobFence& fence, JobFunction function, void* userData, uint32_t flags)
{
    // Overwriting the fence would lose the only handle this caller passed in for the earlier job,
    // so that job is waited for first.
    CompleteJobFence(fence);
    fence = ScheduleOnMainQueue(function, userData, JobFence(), flags);
}

void ScheduleJobNoFence(JobFunction function, void* userData, uint32_t flags)
{
    // The returned fence is dropped, so the caller has nothing to wait on and must keep userData
    // valid by other means until the job has run.
    ScheduleOnMainQueue(function, userData, JobFence(), flags);
}

void ScheduleJobAfter(JobFence& fence, JobFunction function, void* userData, const JobFence& dependency, uint32_t flags)
{
    // If dependency refers to the same object as fence, it is waited for and cleared here, and the
    // new job then gets the default dependency.
    CompleteJobFence(fence);
    fence = ScheduleOnMainQueue(function, userData, dependency, flags);
}

void ScheduleParallelJob(JobFence& fence, JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, uint32_t flags)
{
    ScheduleParallelJobAfter(fence, function, userData, iterationCount, JobFence(), completion, flags);
}

void ScheduleParallelJobAfter(JobFence& fence, JobForEachFunction function, void* userData, int32_t iterationCount, const JobFence& dependency, JobCompletionFunction completion, uint32_t flags)
{
    CompleteJobFence(fence);
    if (iterationCount <= 0)
        return;
    if (s_MainQueue != nullptr)
    {
        const JobFence after = DependencyOrDefault(s_MainQueue, dependency, flags);
        fence = s_MainQueue->ScheduleParallelJob(function, userData, iterationCount, completion, after.group, after.tag, flags & ~kJobScheduleNoDependency);
    }
    // CompleteJobFence emptied the fence, so a null group here means that nothing was scheduled,
    // whether for lack of a queue or because the queue failed.
    if (fence.group == nullptr)
        RunParallelJobHere(function, userData, iterationCount, dependency, completion);
}

void ScheduleJobArray(JobFence& fence, const JobArrayItem* items, int32_t count, uint32_t flags)
{
    CompleteJobFence(fence);
    if (count <= 0)
        return;
    if (s_MainQueue != nullptr)
    {
        const JobFence after = DependencyOrDefault(s_MainQueue, JobFence(), flags);
        fence = s_MainQueue->ScheduleJobArray(items, count, after.group, after.tag, flags & ~kJobScheduleNoDependency);
    }
    if (fence.group != nullptr)
        return;
    // The fallback runs the items one after another in array order, so they must not wait for one
    // another.
    for (int32_t index = 0; index < count; ++index)
        items[index].function(items[index].userData);
}

void CompleteJobFence(JobFence& fence)
{
    WaitJobFence(fence);
    fence = JobFence();
}

void WaitJobFence(const JobFence& fence)
{
    // An empty fence, or any fence once the main queue is gone, returns at once without a wait.
    if (fence.group != nullptr && s_MainQueue != nullptr)
        s_MainQueue->WaitGroup(fence.group, fence.tag);
}

void CompleteJobFences(const JobFence* fences, int32_t count)
{
    if (count <= 0 || s_MainQueue == nullptr)
        return;
    // One group that depends on all the fences lets a single wait cover them. If it cannot be
    // created, the loop below waits for them one by one, with the same result.
    const JobFence all = s_MainQueue->CreateDependencyGroup(nullptr, nullptr, fences, count);
    if (all.group != nullptr)
    {
        s_MainQueue->WaitGroup(all.group, all.tag);
        return;
    }
    for (int32_t index = 0; index < count; ++index)
        WaitJobFence(fences[index]);
}

bool IsJobFenceDone(const JobFence& fence)
{
    // Without the pools every group is freed, and every fence done.
    if (fence.group == nullptr || !JobPoolsExist())
        return true;
    // Only compares the tag now in the group's head with the one the fence holds, so polling
    // neither blocks nor runs jobs, unlike WaitJobFence. It reads the group's memory, which is why
    // the check for the pools must come first.
    return GetJobFenceState(fence.group->head.LoadTag(), fence.tag) == kJobFenceDone;
}

bool ExecuteOneJobIfAny()
{
    return s_MainQueue != nullptr && s_MainQueue->ExecuteOneJob();
}
