#pragma once

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/ThreadUtility.h"

// Small jobs the job tests share.
namespace JobTestHelpers
{
inline void Increment(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

inline void IncrementIndexed(void* counter, uint32_t)
{
    Increment(counter);
}

// Holds every job that enters until the test opens it.
struct Gate
{
    std::atomic<int> entered = 0;
    std::atomic<bool> open = false;
};

inline void WaitAtGate(void* gate)
{
    Gate* held = static_cast<Gate*>(gate);
    held->entered.fetch_add(1);
    while (!held->open.load())
        std::this_thread::yield();
}

inline void WaitAtGateIndexed(void* gate, uint32_t)
{
    WaitAtGate(gate);
}

// Where a job ran: whether on the main thread, and the name the platform gave that thread.
struct ThreadReport
{
    std::atomic<bool> done = false;
    bool onMainThread = true;
    char name[32] = {};
};

inline void ReportThread(void* report)
{
    ThreadReport* where = static_cast<ThreadReport*>(report);
    where->onMainThread = IsMainThread();
    pthread_getname_np(pthread_self(), where->name, sizeof(where->name));
    where->done.store(true);
}

// Job workers for the scope when asked and no job queue runs yet.
struct ScopedJobQueue
{
    explicit ScopedJobQueue(int32_t count) : workers(GetJobQueue() == nullptr ? count : 0)
    {
        if (workers != 0)
            CreateJobQueue("Vorel Job System", "Worker Thread", workers);
    }
    ~ScopedJobQueue()
    {
        if (workers != 0)
            DestroyJobQueue();
    }
    ScopedJobQueue(const ScopedJobQueue&) = delete;
    ScopedJobQueue& operator=(const ScopedJobQueue&) = delete;
    int32_t workers;
};

// One busy thread per processor at the scheduler's lowest priority while it lives: no core is
// ever idle, as on a phone that shares its cores, so a worker that sleeps wakes onto a busy core.
class BusyThreads
{
public:
    BusyThreads()
    {
        const unsigned count = std::thread::hardware_concurrency() > 0 ? std::thread::hardware_concurrency() : 1;
        for (unsigned index = 0; index < count; ++index)
            m_Threads.emplace_back([this]() { Spin(); });
    }

    ~BusyThreads()
    {
        m_Stop.store(true);
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

private:
    void Spin()
    {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        while (!m_Stop.load(std::memory_order_relaxed))
            ProcessorYield();
    }

    std::atomic<bool> m_Stop = false;
    std::vector<std::thread> m_Threads;
};
}
