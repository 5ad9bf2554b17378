#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobFence.h"

// Collects groups for the main queue without publishing them, then hands the whole chain to
// the workers in one queue operation and one round of wake-ups. Batched fences are valid at
// once: waiting on one before the flush starts its group on the waiting thread. A batch belongs
// to one thread.
class JobBatch
{
public:
    enum : int32_t
    {
        kNeverPublish = -1,    // only Flush and destruction publish
        kWorkerCountSize = -2, // publish every (main-queue worker count, at least 1) jobs
    };

    // flags kJobScheduleNoDependency leaves groups without the queue's root fence as their
    // standing dependency, which comes to the same.
    explicit JobBatch(uint32_t flags = kJobScheduleDefault, int32_t batchSize = kWorkerCountSize);
    ~JobBatch() { Flush(); }

    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    // Completes the fence the output still holds, then batches one job after dependency (an
    // empty fence means none) and stores its fence.
    void AddJobAfter(JobFence& fence, JobFunction function, void* userData, const JobFence& dependency);
    // The same with iterationCount jobs calling function(userData, i) and completion (may be
    // null) after them; nothing is batched, and the fence is empty, for no iterations.
    void AddParallelJobAfter(JobFence& fence, JobForEachFunction function, void* userData, int32_t iterationCount, JobCompletionFunction completion, const JobFence& dependency);
    // Publishes what the batch holds and empties it.
    void Flush();

    bool IsEmpty() const { return m_FirstGroup == nullptr; }
    // Jobs batched since the last publication.
    int32_t GetPendingJobCount() const { return m_PendingJobCount; }
    int32_t GetBatchSize() const { return m_BatchSize; }

private:
    JobFence DependencyFor(const JobFence& dependency) const;
    void Append(JobGroup* group, JobFence& fence, int32_t jobCount);

    JobGroup* m_FirstGroup = nullptr;  // null when nothing is batched
    JobGroup* m_LastGroup = nullptr;   // the groups between are linked through their nodes
    JobFence m_StandingDependency;     // the main queue's root fence, or empty
    int32_t m_BatchSize = kNeverPublish;
    int32_t m_PendingJobCount = 0;
};

// One fence for several: empty for none, the fence itself when all are the same, otherwise a
// dependency group over all of them, after flushing the batch so that batched groups among
// them get published.
void CombineJobFences(JobFence& fence, JobBatch& batch, const JobFence* fences, int32_t count);
