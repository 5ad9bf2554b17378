#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Callbacks/CallbackArray.h"

class JobQueue;

enum : uint32_t
{
    kJobWorkerTempBlockSize = 256 * 1024,  // temporary-allocator block of each main-queue worker
    kMaxJobWorkers = 128,
};

// Workers a queue gets: -1 asks for one per processor but the calling thread's; the result is
// clamped to 0-128 and raised to at least 1.
int32_t ClampJobWorkerCount(int32_t requestedWorkers, int32_t processorCount);

// The process-wide pools, then the main queue with ClampJobWorkerCount workers. Returns the
// existing main queue when there is one.
JobQueue* CreateJobQueue(const char* queueName, const char* workerThreadName, int32_t workerCount);
// Destroys the main queue, then the pools; every other queue must be gone by then.
void DestroyJobQueue();
JobQueue* GetJobQueue();
// Workers of the main queue; 0 without one.
int32_t GetJobWorkerCount();

// Engine start: the main queue "Vorel Job System", the background queue and the process-wide
// job batch.
void InitializeJobSystem();
// Engine clean-up: flushes the process-wide batch, stops the main queue at once (abandoned work
// completes without running) and lets the background queue finish its work.
void ShutdownJobSystem();
// Player quit: destroys the process-wide batch, the background queue and the main queue.
void ShutdownJobQueues();
// Adds the job system's module callbacks, which have nothing to do, to the module lists.
void RegisterJobSystemCallbacks(CallbackArray<>& initializeCallbacks, CallbackArray<>& secondPassCallbacks, CallbackArray<>& cleanupCallbacks);

// Scheduling on the main queue. Each call first completes the fence the output still holds.
// The flags are JobScheduleFlags. Without a main queue the work runs on the calling thread and
// the fence comes back empty.
void ScheduleJob(JobFence& fence, JobFunction function, void* userData, uint32_t flags = kJobScheduleDefault);
void ScheduleJobNoFence(JobFunction function, void* userData, uint32_t flags = kJobScheduleDefault);
// A fence that names a group becomes the dependency; an empty one means none.
void ScheduleJobAfter(JobFence& fence, JobFunction function, void* userData, const JobFence& dependency, uint32_t flags = kJobScheduleDefault);
// iterationCount jobs calling function(userData, i) in any order on any threads; completion
// (may be null) runs once after all of them, on the thread that finished the last. With no
// iterations nothing is scheduled, the completion does not run and the fence is empty.
void ScheduleParallelJob(JobFence& fence, JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, uint32_t flags = kJobScheduleDefault);
void ScheduleParallelJobAfter(JobFence& fence, JobForEachFunction function, void* userData, int32_t iterationCount, const JobFence& dependency, JobCompletionFunction completion, uint32_t flags = kJobScheduleDefault);
void ScheduleJobArray(JobFence& fence, const JobArrayItem* items, int32_t count, uint32_t flags = kJobScheduleDefault);

// Waits for the fence, running ready jobs meanwhile, then clears it.
void CompleteJobFence(JobFence& fence);
// Waits without clearing.
void WaitJobFence(const JobFence& fence);
// Waits for every fence; the fences are left as they are.
void CompleteJobFences(const JobFence* fences, int32_t count);
bool IsJobFenceDone(const JobFence& fence);
inline void ResetJobFence(JobFence& fence)
{
    fence = JobFence();
}
// Runs one ready job or unpacks one queued group of the main queue on the calling thread;
// whether there was one.
bool ExecuteOneJobIfAny();
