/*
 * Runs queued work on two threads attached to the runtime. The first queued item starts them;
 * stopping lets them empty the queue and joins them. One mutex guards the queue, the thread list
 * and the stop flag.
 */
#include "Platform/ManagedRuntime/Threads/OrvaneThreadPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Thread.h"

namespace
{
constexpr int kThreadCount = 2;

struct WorkItem
{
    void (*work)(void*);
    void* userData;
};

struct Pool
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<WorkItem> queue;
    std::vector<std::thread> threads;
    bool stop = false;
};

Pool& ThePool()
{
    // Never deleted, so the mutex and queue outlive static destruction at process exit.
    static Pool* pool = new Pool();
    return *pool;
}

void WorkerLoop()
{
    OrvaneAttachCurrentThread();
    Pool& pool = ThePool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    for (;;)
    {
        pool.wake.wait(lock, [&] { return pool.stop || !pool.queue.empty(); });
        // Stop ends a worker only once the queue is empty, so items already queued still run.
        if (pool.queue.empty())
            return;
        const WorkItem item = pool.queue.front();
        pool.queue.pop_front();
        // Work runs unlocked, so it can queue more work itself.
        lock.unlock();
        try
        {
            item.work(item.userData);
        }
        catch (...)
        {
            // An exception leaving a thread's function would terminate the process.
            OrvaneReportUnhandledException(OrvaneCurrentExceptionAsManaged());
        }
        lock.lock();
    }
}
}

void OrvaneThreadPoolQueue(void (*work)(void* userData), void* userData)
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.queue.push_back(WorkItem { work, userData });
    if (pool.threads.empty())
    {
        // Cleared before the threads start, or they would leave as soon as the queue ran dry.
        pool.stop = false;
        for (int i = 0; i < kThreadCount; ++i)
            pool.threads.emplace_back(&WorkerLoop);
    }
    pool.wake.notify_one();
}

void OrvaneThreadPoolStop()
{
    Pool& pool = ThePool();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.stop = true;
        threads.swap(pool.threads);
        pool.wake.notify_all();
    }
    // Joined outside the lock, which workers need in order to finish.
    for (std::thread& thread : threads)
        thread.join();
}
