#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

// Lock for short critical sections on hot paths: one atomic add when uncontended; contended
// threads sleep on the semaphore, never spin. Not recursive.
class SimpleLock
{
public:
    SimpleLock() = default;

    SimpleLock(const SimpleLock&) = delete;
    SimpleLock& operator=(const SimpleLock&) = delete;

    void Lock();
    void Unlock();

    // Threads that hold or want the lock.
    int32_t GetCount() const { return m_Count.load(); }

    // Holds the lock for the extent of a scope.
    class AutoLock
    {
    public:
        explicit AutoLock(SimpleLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }

        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SimpleLock& m_Lock;
    };

private:
    std::atomic<int32_t> m_Count = 0;
    Semaphore m_Semaphore;  // one signal per waiter handed the lock
};
