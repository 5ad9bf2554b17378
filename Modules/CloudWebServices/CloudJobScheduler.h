#pragma once

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class JobQueue;

namespace VorelEngine
{
namespace CloudWebService
{
// The background thread of one online service: jobs run one at a time, in the order scheduled.
class ICloudJobScheduler
{
public:
    // False when already running.
    virtual bool Start() = 0;
    // Finishes the queued jobs, then quits the thread; false when not running.
    virtual bool Stop() = 0;
    virtual bool ScheduleJob(JobFunction function, void* userData) = 0;
    virtual ~ICloudJobScheduler() {}
};

class CloudJobScheduler : public ICloudJobScheduler
{
public:
    CloudJobScheduler() {}
    ~CloudJobScheduler() override { Stop(); }

    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    bool Start() override;
    bool Stop() override;
    // Any thread, also while another stops the scheduler; jobs scheduled while stopped are
    // dropped.
    bool ScheduleJob(JobFunction function, void* userData) override;

    bool IsRunning() const { return m_Running != 0; }

private:
    uint8_t m_Running = 0;
    JobQueue* m_Queue = nullptr;  // one worker; null while stopped
    // Read-held by a schedule for as long as it uses m_Queue; Stop write-holds it to take the
    // queue away, so the queue is never destroyed under a schedule from another thread.
    ReadWriteSpinLock m_QueueLock;
};
}
}
