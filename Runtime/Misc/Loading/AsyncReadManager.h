#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Misc/Loading/OpenFileCache.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

enum ReadRequestStatus : int32_t
{
    kReadRequestCompleted = 0,
    kReadRequestInProgress = 1,
    kReadRequestFailed = 2,
};

// One read of a byte range. The requester owns the record and keeps it alive, unchanged, until
// its status leaves kReadRequestInProgress.
struct ReadRequest
{
    core::string path;         // as the file system resolves it
    void* buffer = nullptr;    // at least size bytes
    uint64_t size = 0;
    uint64_t offset = 0;
    int32_t status = kReadRequestCompleted;  // a ReadRequestStatus; written under the manager's lock
    uint64_t bytesRead = 0;    // set when the read ends; below size when it failed part way
    int32_t skip = 0;          // nonzero: fail without reading
    void* userData = nullptr;  // the requester's; never touched
    bool waiting = false;      // a thread waits on `done`; under the manager's lock
    Semaphore done;            // signalled when a waited-for request completes

    ReadRequestStatus GetStatus() const;
};

// Reads byte ranges of files on its worker thread "AsyncReadManager", or at once on the calling
// thread. Each side keeps up to ten files open between reads in its own cache, so an immediate
// read never waits for the worker's file access.
class AsyncReadManager
{
public:
    AsyncReadManager();
    // Ends the worker after its current pass. Requests it did not take fail with status 2.
    ~AsyncReadManager();

    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    // Queues the request for the worker (status 1). While the manager shuts down the request
    // fails at once instead.
    void Request(ReadRequest& request);
    // Returns once the request has left status 1.
    void WaitForCompletion(ReadRequest& request);
    // Reads on the calling thread through the immediate cache; the worker is not involved.
    void ReadNow(ReadRequest& request);
    // Closes the path in both caches.
    void CloseCachedFile(const core::string& path);

    const Thread& GetThread() const { return m_Thread; }

private:
    friend struct AsyncReadManagerTestAccess;

    static void* ThreadEntry(void* manager);
    void ThreadLoop();
    void Complete(ReadRequest& request, ReadRequestStatus status);
    static ReadRequestStatus ReadThrough(OpenFileCache& cache, ReadRequest& request);

    dynamic_array<ReadRequest*> m_Pending;  // queued, not yet taken by the worker
    Mutex m_Mutex;                          // guards m_Pending and every request's status and waiting flag
    Thread m_Thread;
    Semaphore m_WakeUp;                     // one signal per queued request, and one at shutdown
    OpenFileCache m_WorkerCache;            // the worker's alone
    Mutex m_WorkerCacheMutex;
    OpenFileCache m_ImmediateCache;         // immediate reads' alone
    Mutex m_ImmediateCacheMutex;
};

// The engine's manager: made during engine initialisation, destroyed at player quit.
void InitializeAsyncReadManager();
void CleanupAsyncReadManager();
// Null outside that span.
AsyncReadManager* GetAsyncReadManager();
