#include "Runtime/Threads/Semaphore.h"

#include <cerrno>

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
