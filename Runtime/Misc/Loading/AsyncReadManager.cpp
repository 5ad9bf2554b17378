#include "Runtime/Misc/Loading/AsyncReadManager.h"

#include <atomic>

#include "Runtime/Allocator/Memory.h"

namespace
{
std::atomic<AsyncReadManager*> s_AsyncReadManager{ nullptr };

void StoreStatus(ReadRequest& request, ReadRequestStatus status)
{
    std::atomic_ref<int32_t>(request.status).store(status, std::memory_order_release);
}
}

ReadRequestStatus ReadRequest::GetStatus() const
{
    return static_cast<ReadRequestStatus>(std::atomic_ref<const int32_t>(status).load(std::memory_order_acquire));
}

AsyncReadManager::AsyncReadManager()
    : m_Pending(kMemFile)
{
    m_Pending.reserve(16);
    m_Thread.m_Name = "AsyncReadManager";
    m_Thread.Start(ThreadEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    {
        ScopedMutexLock lock(m_Mutex);
        m_Thread.RequestQuit();
    }
    m_WakeUp.Signal();
    m_Thread.Join(false);

    // Requests queued after the worker's last take would otherwise leave their waiters hanging.
    {
        ScopedMutexLock lock(m_Mutex);
        for (ReadRequest* request : m_Pending)
            Complete(*request, kReadRequestFailed);
        m_Pending.clear();
    }
    {
        ScopedMutexLock lock(m_WorkerCacheMutex);
        m_WorkerCache.CloseAll();
    }
    ScopedMutexLock lock(m_ImmediateCacheMutex);
    m_ImmediateCache.CloseAll();
}

void AsyncReadManager::Request(ReadRequest& request)
{
    {
        ScopedMutexLock lock(m_Mutex);
        if (m_Thread.IsQuitRequested())
        {
            Complete(request, kReadRequestFailed);
            return;
        }
        StoreStatus(request, kReadRequestInProgress);
        m_Pending.push_back(&request);
    }
    m_WakeUp.Signal();
}

void AsyncReadManager::WaitForCompletion(ReadRequest& request)
{
    if (request.GetStatus() != kReadRequestInProgress)
        return;
    m_Mutex.Lock();
    if (request.GetStatus() != kReadRequestInProgress)
    {
        m_Mutex.Unlock();
        return;
    }
    request.waiting = true;
    m_Mutex.Unlock();
    request.done.Wait();
    ScopedMutexLock lock(m_Mutex);
    request.waiting = false;
}

ReadRequestStatus AsyncReadManager::ReadThrough(OpenFileCache& cache, ReadRequest& request)
{
    request.bytesRead = 0;
    FileAccessor* file = cache.GetFile(request.path);
    if (file == nullptr)
        return kReadRequestFailed;
    uint64_t bytesRead = 0;
    file->ReadAt(request.offset, request.size, request.buffer, bytesRead);
    request.bytesRead = bytesRead;
    return bytesRead == request.size ? kReadRequestCompleted : kReadRequestFailed;
}

void AsyncReadManager::ReadNow(ReadRequest& request)
{
    ScopedMutexLock lock(m_ImmediateCacheMutex);
    StoreStatus(request, ReadThrough(m_ImmediateCache, request));
}

void AsyncReadManager::CloseCachedFile(const core::string& path)
{
    {
        ScopedMutexLock lock(m_WorkerCacheMutex);
        m_WorkerCache.CloseFile(path);
    }
    ScopedMutexLock lock(m_ImmediateCacheMutex);
    m_ImmediateCache.CloseFile(path);
}

void AsyncReadManager::Complete(ReadRequest& request, ReadRequestStatus status)
{
    ScopedMutexLock lock(m_Mutex);
    // A requester that polls the status may let the request go as soon as it is stored, so the
    // request is not read after it; one that waits cannot, until the signal and this lock.
    const bool waiting = request.waiting;
    StoreStatus(request, status);
    if (waiting)
        request.done.Signal();
}

void* AsyncReadManager::ThreadEntry(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->ThreadLoop();
    return nullptr;
}

void AsyncReadManager::ThreadLoop()
{
    dynamic_array<ReadRequest*> taken(kMemFile);
    taken.reserve(16);
    while (!m_Thread.IsQuitRequested())
    {
        m_WakeUp.Wait();
        {
            ScopedMutexLock lock(m_Mutex);
            taken = m_Pending;
            m_Pending.clear();
        }
        for (ReadRequest* request : taken)
        {
            if (request->skip != 0)
            {
                request->bytesRead = 0;
                Complete(*request, kReadRequestFailed);
                continue;
            }
            ReadRequestStatus status;
            {
                ScopedMutexLock lock(m_WorkerCacheMutex);
                status = ReadThrough(m_WorkerCache, *request);
            }
            Complete(*request, status);
        }
        taken.clear();
    }
}

void InitializeAsyncReadManager()
{
    if (s_AsyncReadManager.load() != nullptr)
        return;
    s_AsyncReadManager.store(NewObjectWithLabel<AsyncReadManager>(kMemFile));
}

void CleanupAsyncReadManager()
{
    DeleteObjectWithLabel(s_AsyncReadManager.exchange(nullptr), kMemFile);
}

AsyncReadManager* GetAsyncReadManager()
{
    return s_AsyncReadManager.load();
}
