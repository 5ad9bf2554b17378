#include "Platform/iOS/Foundation/NSOperationQueue.h"

#include <algorithm>

NSOperationQueue::NSOperationQueue(std::string name, int32_t maxConcurrentOperationCount)
    : m_Name(std::move(name))
    , m_MaxConcurrentOperationCount(std::max(maxConcurrentOperationCount, 1))
{
}

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Added.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void NSOperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
        const bool needsThread = static_cast<int32_t>(m_Operations.size()) > m_IdleThreads;
        if (needsThread && static_cast<int32_t>(m_Threads.size()) < m_MaxConcurrentOperationCount)
            m_Threads.emplace_back([this] { RunOperations(); });
    }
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
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        lock.unlock();
        operation();
        lock.lock();
    }
}
