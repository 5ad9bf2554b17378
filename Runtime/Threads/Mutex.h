#pragma once

#include <pthread.h>

// The bare platform mutex (recursive).
class PlatformMutex
{
public:
    void Init();
    void Destroy();
    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }

private:
    pthread_mutex_t m_Mutex;
};

// Recursive mutex: the thread that holds it may lock it again; it is free after as many
// unlocks as locks.
class Mutex
{
public:
    Mutex() { m_Mutex.Init(); }
    ~Mutex() { m_Mutex.Destroy(); }

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    bool TryLock() { return m_Mutex.TryLock(); }
    // Returns once no other thread holds the mutex.
    void WaitUnlocked()
    {
        m_Mutex.Lock();
        m_Mutex.Unlock();
    }

private:
    PlatformMutex m_Mutex;
};

// Holds one lock of a mutex for the extent of a scope, however the scope is left.
class ScopedMutexLock
{
public:
    explicit ScopedMutexLock(Mutex& mutex) : m_Mutex(&mutex) { m_Mutex->Lock(); }
    ~ScopedMutexLock() { m_Mutex->Unlock(); }

    ScopedMutexLock(const ScopedMutexLock&) = delete;
    ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

private:
    Mutex* m_Mutex;
};
