#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"

// The flags are sequentially consistent stores: each is a full barrier, so what a thread wrote
// before changing a flag is visible to whoever sees the change.

// Threads started but not yet attached to the memory manager.
static std::atomic<int32_t> s_StartingThreads = 0;

static void FinishStarting()
{
    if (s_StartingThreads.fetch_sub(1) == 1)
        s_StartingThreads.notify_all();
}

void Thread::WaitForStartingThreads()
{
    for (int32_t starting = s_StartingThreads.load(); starting != 0; starting = s_StartingThreads.load())
        s_StartingThreads.wait(starting);
}

int Thread::Start(EntryFunction entry, void* userData, uint32_t stackSize, int32_t processorMask)
{
    m_QuitRequested.store(false);
    m_EntryFunction = entry;
    m_UserData = userData;
    m_Running.store(true);
    m_Created.store(false, std::memory_order_relaxed);
    s_StartingThreads.fetch_add(1);
    const int result = m_PlatformThread.Create(this, stackSize, processorMask);
    if (result != 0)
        FinishStarting();
    m_Created.store(true, std::memory_order_release);
    m_Created.notify_all();
    return result;
}

void Thread::Join(bool requestQuit)
{
    if (requestQuit && IsRunning())
        RequestQuit();
    m_PlatformThread.Join(this);
    m_Running.store(false);
}

void Thread::RequestQuit()
{
    m_QuitRequested.store(true);
}

void Thread::SetPriority(int32_t level)
{
    if (level == GetPriority())
        return;
    m_Priority.store(level, std::memory_order_relaxed);
    if (IsRunning())
        m_PlatformThread.ApplyPriority(this);
}

void* ThreadEntry(void* threadRecord)
{
    Thread* thread = static_cast<Thread*>(threadRecord);
    GetMemoryManager().AttachThread(thread->m_TempAllocatorBlockSize);
    FinishStarting();
    PlatformThread::SetName(thread);
    // The creator is past its last step of the creation, so this wait is short.
    thread->m_Created.wait(false, std::memory_order_acquire);
    void* result = thread->m_EntryFunction(thread->m_UserData);
    // The record is not touched after this: its creator may join and release it.
    thread->m_Running.store(false);
    GetMemoryManager().DetachThread();
    return result;
}
