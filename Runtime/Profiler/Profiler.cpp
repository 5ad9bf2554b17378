/*
 * Keeps callback pairs and thread records in two lists, each under its own lock. A new callback is
 * stored first and then told of the recorded threads. Records are separate heap objects, so the
 * text pointers handed to callbacks stay valid when the list grows.
 */
#include "Runtime/Profiler/Profiler.h"

#include "Runtime/Allocator/Memory.h"

Profiler::Profiler()
    : m_ThreadCallbacks(kMemProfiler), m_Threads(kMemProfiler)
{
}

Profiler::~Profiler()
{
    for (ThreadRecord* record : m_Threads)
        DeleteObjectWithLabel(record, kMemProfiler);
}

ProfilerThreadInfo Profiler::MakeThreadInfo(const ThreadRecord& record)
{
    return ProfilerThreadInfo{ record.threadId, record.groupName.c_str(), record.name.c_str() };
}

void Profiler::AddThreadCallback(ProfilerThreadCallback callback, void* userData)
{
    {
        // Released before the replay, so a callback may remove itself. It must not register a
        // thread, which needs the write lock.
        ScopedMutexLock lock(m_Mutex);
        m_ThreadCallbacks.push_back(ThreadCallbackEntry{ callback, userData });
    }

    // The registry cannot change while it is replayed.
    ReadWriteLock::AutoReadLock readLock(m_ThreadRegistryLock);
    for (const ThreadRecord* record : m_Threads)
        callback(MakeThreadInfo(*record), userData);
}

void Profiler::RemoveThreadCallback(ProfilerThreadCallback callback, void* userData)
{
    ScopedMutexLock lock(m_Mutex);
    for (size_t index = 0; index < m_ThreadCallbacks.size(); ++index)
    {
        const ThreadCallbackEntry& entry = m_ThreadCallbacks[index];
        if (entry.callback == callback && entry.userData == userData)
        {
            // Removes one entry only; a pair added twice needs two removals.
            m_ThreadCallbacks.erase(m_ThreadCallbacks.begin() + index);
            return;
        }
    }
}

void Profiler::RegisterThread(uint64_t threadId, const char* groupName, const char* name)
{
    // Built before the lock is taken, which keeps allocation and text copies out of it.
    ThreadRecord* record = NewObjectWithLabel<ThreadRecord>(kMemProfiler);
    if (record == nullptr)
        return;
    record->threadId = threadId;
    record->groupName.assign(groupName != nullptr ? groupName : "");
    record->name.assign(name != nullptr ? name : "");

    ReadWriteLock::AutoWriteLock writeLock(m_ThreadRegistryLock);
    size_t countBefore = m_Threads.size();
    m_Threads.push_back(record);
    // An unchanged size means the list could not grow, so the record is freed here.
    if (m_Threads.size() == countBefore)
        DeleteObjectWithLabel(record, kMemProfiler);
}

size_t Profiler::GetThreadCallbackCount()
{
    ScopedMutexLock lock(m_Mutex);
    return m_ThreadCallbacks.size();
}
