#pragma once

#include <semaphore.h>

#include <cstdint>

// Counting semaphore, created with count 0. The platform operations live with the platform layer.
class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Create();
    void Destroy();
    // Releases the semaphore and creates a new one with count 0.
    void Reset();
    void Signal();
    // Waits without time-out until the count is positive, then decrements it.
    void Wait();
    // The same, for at most milliseconds; false, the count untouched, when they passed first.
    bool WaitFor(uint32_t milliseconds);

private:
    sem_t* m_Handle = nullptr;  // points at m_Storage while created
    sem_t m_Storage;
};
