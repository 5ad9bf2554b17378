/*
 * Implements the semaphore on the POSIX calls. Create sets the handle that signalling and waiting
 * go through, so it must come first; Destroy clears it and does nothing when repeated.
 */
#include "Runtime/Threads/Semaphore.h"

#include <cerrno>
#include <ctime>

void Semaphore::Create()
{
    sem_init(&m_Storage, 0, 0);
    m_Handle = &m_Storage;
}

void Semaphore::Destroy()
{
    if (m_Handle == nullptr)
        return;
    sem_destroy(m_Handle);
    m_Handle = nullptr;
}

void Semaphore::Reset()
{
    Destroy();
    Create();
}

void Semaphore::Signal()
{
    sem_post(m_Handle);
}

void Semaphore::Wait()
{
    while (sem_wait(m_Handle) != 0 && errno == EINTR)
    {
    }
}

// By the wall clock, as sem_timedwait takes it: the thread sanitizer sees the hand-over through
// it, and not through sem_clockwait.
bool Semaphore::WaitFor(uint32_t milliseconds)
{
    timespec deadline {};
    clock_gettime(CLOCK_REALTIME, &deadline);
    // Nanoseconds past a full second must carry: 1500 ms from .7 s adds 1 + 1 seconds and leaves
    // .2 s.
    const uint64_t nanoseconds = uint64_t(deadline.tv_nsec) + uint64_t(milliseconds % 1000) * 1000000u;
    deadline.tv_sec += time_t(milliseconds / 1000 + nanoseconds / 1000000000u);
    deadline.tv_nsec = long(nanoseconds % 1000000000u);
    // The deadline is absolute, so retrying after a signal does not lengthen the wait.
    for (;;)
    {
        if (sem_timedwait(m_Handle, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}
