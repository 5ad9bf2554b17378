#pragma once

#include <atomic>
#include <sched.h>

#include "Runtime/Threads/ThreadUtility.h"

// A lock for sections of a few dozen instructions that never block: one atomic exchange to take
// it when free, a spin with the processor's pause hint and then yields while it is held. Not
// recursive.
class SpinLock
{
public:
    void Lock()
    {
        for (int spins = 0; m_Held.exchange(true, std::memory_order_acquire); ++spins)
        {
            while (m_Held.load(std::memory_order_relaxed))
            {
                if (++spins < 64)
                    ProcessorYield();
                else
                    sched_yield();
            }
        }
    }

    void Unlock() { m_Held.store(false, std::memory_order_release); }

    class ScopedLock
    {
    public:
        explicit ScopedLock(SpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~ScopedLock() { m_Lock.Unlock(); }

        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        SpinLock& m_Lock;
    };

private:
    std::atomic<bool> m_Held{false};
};
