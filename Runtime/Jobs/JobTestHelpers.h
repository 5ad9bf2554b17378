#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <thread>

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
}
