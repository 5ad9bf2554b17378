#include "Modules/CloudWebServices/CloudJobScheduler.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/JobQueue.h"

namespace VorelEngine
{
namespace CloudWebService
{
namespace
{
const uint32_t kWorkerTempBlockSize = 32768;
const uint32_t kQueueFlags = 2;
const int32_t kWorkerPriority = 1;
}

bool CloudJobScheduler::Start()
{
    if (m_Running)
        return false;
    JobQueue* queue = NewObjectWithLabel<JobQueue>(kMemCloudService, 1, kWorkerTempBlockSize, -1, kQueueFlags, "CloudJobScheduler", "Worker Thread");
    if (queue == nullptr)
        return false;
    queue->SetWorkerPriority(kWorkerPriority);
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_QueueLock);
        m_Queue = queue;
    }
    m_Running = 1;
    return true;
}

bool CloudJobScheduler::Stop()
{
    if (!m_Running)
        return false;
    m_Running = 0;
    // Not under the lock: the queued jobs that run now may schedule more. What other threads
    // schedule from here on is retired by the stopped queue, until the queue is taken away.
    m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
    JobQueue* queue = nullptr;
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_QueueLock);
        queue = m_Queue;
        m_Queue = nullptr;
    }
    DeleteObjectWithLabel(queue, kMemCloudService);
    return true;
}

bool CloudJobScheduler::ScheduleJob(JobFunction function, void* userData)
{
    ReadWriteSpinLock::AutoReadLock lock(m_QueueLock);
    if (m_Queue == nullptr)
        return true;
    const JobFence root = m_Queue->GetRootFence();
    m_Queue->ScheduleJob(function, userData, root.group, root.tag, 0);
    return true;
}
}
}
