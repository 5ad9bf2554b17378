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
    m_Queue = NewObjectWithLabel<JobQueue>(kMemCloudService, 1, kWorkerTempBlockSize, -1, kQueueFlags, "CloudJobScheduler", "Worker Thread");
    if (m_Queue == nullptr)
        return false;
    m_Queue->SetWorkerPriority(kWorkerPriority);
    m_Running = 1;
    return true;
}

bool CloudJobScheduler::Stop()
{
    if (!m_Running)
        return false;
    m_Running = 0;
    m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
    DeleteObjectWithLabel(m_Queue, kMemCloudService);
    m_Queue = nullptr;
    return true;
}

bool CloudJobScheduler::ScheduleJob(JobFunction function, void* userData)
{
    if (m_Queue == nullptr)
        return true;
    const JobFence root = m_Queue->GetRootFence();
    m_Queue->ScheduleJob(function, userData, root.group, root.tag, 0);
    return true;
}
}
}
