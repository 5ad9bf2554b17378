/*
 * Runs queued operations on a limited set of threads that are started as work arrives.
 * AddOperation queues the work and wakes a thread, and RunOperations takes entries from the front,
 * so operations start in order but may overlap when there are several threads. One mutex guards
 * the queue, the counts and the stop flag, and it is released while an operation runs.
 */
#include "Platform/iOS/Foundation/NSOperationQueue.h"

#include <algorithm>
#include <chrono>

NSOperationQueue::NSOperationQueue(std::string name, int32_t maxConcurrentOperationCount)
    : m_Name(std::move(name))
    , m_MaxConcurrentOperationCount(std::max(maxConcurrentOperationCount, 1))
{
}

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Threads leave only when the queue is empty, so operations still queued are run before
        // the joins finish.
        m_Stopping = true;
    }
    m_Added.notify_all();
    for (std::thread& thread : m_Threads)
    {
        if (thread.joinable())
            thread.join();
    }
}

bool NSOperationQueue::Stop(double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Stopping = true;
    m_Added.notify_all();
    // A thread of the queue that stops it (an operation that ends the process) cannot wait for
    // itself: it counts as ended and ends on its own.
    const std::thread::id self = std::this_thread::get_id();
    const int32_t stopper = std::any_of(m_Threads.begin(), m_Threads.end(), [&](const std::thread& thread) { return thread.get_id() == self; }) ? 1 : 0;
    const bool ended = m_ThreadEnded.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
        [&] { return m_EndedThreads + stopper == static_cast<int32_t>(m_Threads.size()); });
    // Threads still in an operation stay, for the destructor to wait for.
    if (!ended)
        return false;
    std::vector<std::thread> threads = std::move(m_Threads);
    m_Threads.clear();
    // With the threads gone their count starts afresh, to match the emptied list.
    m_EndedThreads = 0;
    lock.unlock();
    for (std::thread& thread : threads)
    {
        if (thread.get_id() == self)
            thread.detach();
        else
            thread.join();
    }
    return true;
}

void NSOperationQueue::AddOperation(std::function<void()> operation)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Stopping)
    {
        // A stopped queue runs the operation on the caller's thread. The lock goes first, since
        // the operation may add another and the mutex cannot be locked twice.
        lock.unlock();
        operation();
        return;
    }
    m_Operations.push_back(std::move(operation));
    // A woken thread counts as idle until it takes its entry, so the two counts compare fairly:
    // two entries and one idle thread call for another thread.
    const bool needsThread = static_cast<int32_t>(m_Operations.size()) > m_IdleThreads;
    if (needsThread && static_cast<int32_t>(m_Threads.size()) < m_MaxConcurrentOperationCount)
        m_Threads.emplace_back([this] { RunOperations(); });
    lock.unlock();
    m_Added.notify_one();
}

void NSOperationQueue::RunOperations()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        ++m_IdleThreads;
        m_Added.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        --m_IdleThreads;
        // Reached with an empty queue only when stopping.
        if (m_Operations.empty())
        {
            ++m_EndedThreads;
            m_ThreadEnded.notify_all();
            return;
        }
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        lock.unlock();
        operation();
        lock.lock();
    }
}
