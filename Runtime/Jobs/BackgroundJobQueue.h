#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobFence.h"

class AtomicQueue;
class AtomicStack;
class JobQueue;

// Slow work that must not occupy the job workers runs on a second queue of low-priority
// threads; its results come back to the main thread through a queue of callbacks that the
// main thread drains once per frame.
class BackgroundJobQueue
{
public:
    enum : int32_t
    {
        kWorkerCount = 16,
        kWorkerTempBlockSize = 32 * 1024,
    };

    explicit BackgroundJobQueue(MemLabelId label);
    // Lets the workers finish every queued job, then drops pending callbacks without calling them.
    ~BackgroundJobQueue();

    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // One job on the background workers after dependency (an empty fence means none); flags
    // exactly kJobSchedulePublishNow publish onto the ready stack, anything else through the
    // group queue. Waited for with the ordinary fence operations.
    JobFence ScheduleJob(JobFunction function, void* userData, const JobFence& dependency, uint32_t flags);
    // Queues function(userData) for the main thread's next drain. Any thread.
    void ScheduleMainThreadJob(JobFunction function, void* userData);
    // Runs every queued callback, oldest first, on the calling thread, including callbacks
    // queued while it runs. Main thread only.
    void ExecuteMainThreadJobs();
    // Lets the workers finish every queued job and stops them.
    void Shutdown();

    JobQueue* GetJobQueue() const { return m_JobQueue; }

private:
    JobQueue* m_JobQueue = nullptr;             // record under label JobScheduler
    AtomicQueue* m_MainThreadJobs = nullptr;    // nodes whose data[0] is a callback record
    AtomicStack* m_CallbackNodePool = nullptr;  // free nodes, each still pointing at its record
    MemLabelId m_Label;                         // of the callback queue, its nodes and their records
};

// The process's queue: null before the job system starts and after it is destroyed.
BackgroundJobQueue* GetBackgroundJobQueue();
void CreateBackgroundJobQueue();
void DestroyBackgroundJobQueue();
