/*
 * Builds chains of job groups for the main queue and publishes each chain in one call. Each add
 * completes the caller's old fence, creates a group linked after m_LastGroup and passes it to
 * Append, which returns the new fence and flushes once enough jobs are pending. When no group can
 * be created, the work runs on the calling thread before the add returns.
 */
#include "Runtime/Jobs/JobBatch.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

JobBatch::JobBatch(uint32_t flags, int32_t batchSize) : m_BatchSize(batchSize)
{
    JobQueue* queue = GetJobQueue();
    if (queue != nullptr && (flags & kJobScheduleNoDependency) == 0)
        m_StandingDependency = queue->GetRootFence();
    // Resolves the size once, at construction. With 8 workers the batch publishes at 8 jobs; with
    // 0 or 1 it publishes after each job.
    if (m_BatchSize == kWorkerCountSize)
    {
        const int32_t workers = GetJobWorkerCount();
        m_BatchSize = workers > 1 ? workers : 1;
    }
}

JobFence JobBatch::DependencyFor(const JobFence& dependency) const
{
    return dependency.group != nullptr ? dependency : m_StandingDependency;
}

void JobBatch::AddJobAfter(JobFence& fence, JobFunction function, void* userData, const JobFence& dependency)
{
    CompleteJobFence(fence);
    JobQueue* queue = GetJobQueue();
    const JobFence after = DependencyFor(dependency);
    JobGroup* group = queue != nullptr ? queue->CreateJob(function, userData, after.group, after.tag, m_LastGroup) : nullptr;
    if (group == nullptr)
    {
        // No queue or no memory: the work is done here instead of being lost.
        WaitJobFence(dependency);
        function(userData);
        return;
    }
    Append(group, fence, 1);
}

void JobBatch::AddParallelJobAfter(JobFence& fence, JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, const JobFence& dependency)
{
    CompleteJobFence(fence);
    if (iterationCount <= 0)
        return;
    JobQueue* queue = GetJobQueue();
    const JobFence after = DependencyFor(dependency);
    JobGroup* group = queue != nullptr ? queue->CreateBatchedParallelGroup(function, userData, iterationCount, completion, after.group, after.tag, m_LastGroup) : nullptr;
    if (group == nullptr)
    {
        // Keeps the order that the group would have had: the dependency, then the iterations from
        // 0 upwards, then the completion.
        WaitJobFence(dependency);
        for (int32_t index = 0; index < iterationCount; ++index)
            function(userData, uint32_t(index));
        if (completion != nullptr)
            completion(userData);
        return;
    }
    Append(group, fence, iterationCount);
}

// The fence is stored before a possible flush, so the caller holds it by the time workers can see
// the group. A parallel group counts with all its iterations: at a batch size of 4, one group of
// 10 publishes at once.
void JobBatch::Append(JobGroup* group, JobFence& fence, int32_t jobCount)
{
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    m_LastGroup = group;
    fence = JobQueue::GetGroupFence(group);
    m_PendingJobCount += jobCount;
    if (m_BatchSize != kNeverPublish && m_PendingJobCount >= m_BatchSize)
        Flush();
}

void JobBatch::Flush()
{
    if (m_FirstGroup == nullptr)
        return;
    if (JobQueue* queue = GetJobQueue())
        queue->PublishBatch(m_FirstGroup, m_LastGroup);
    // Both ends are cleared together, so the next group starts a new chain instead of linking to
    // one that is already published.
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_PendingJobCount = 0;
}

void CombineJobFences(JobFence& fence, JobBatch& batch, const JobFence* fences, int32_t count)
{
    if (count <= 0)
    {
        fence = JobFence();
        return;
    }
    // A count of 1 skips the loop and returns that fence itself, without a flush or a new group.
    bool allSame = true;
    for (int32_t index = 1; index < count && allSame; ++index)
        allSame = fences[index] == fences[0];
    if (allSame)
    {
        fence = fences[0];
        return;
    }
    batch.Flush();
    JobQueue* queue = GetJobQueue();
    fence = queue != nullptr ? queue->CreateDependencyGroup(nullptr, nullptr, fences, count) : JobFence();
    // Without memory for the group the fences are waited for here.
    if (fence.group == nullptr)
        CompleteJobFences(fences, count);
}
