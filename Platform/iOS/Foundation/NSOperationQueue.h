#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An operation queue: runs the operations added to it on its own threads, at most the maximum
// concurrent operation count of them at once, in the order they were added. Any thread may add.
class NSOperationQueue
{
public:
    NSOperationQueue(std::string name, int32_t maxConcurrentOperationCount);
    // Runs the operations still queued, then ends its threads.
    ~NSOperationQueue();

    // Ends the queue's threads once they have run the operations still queued, waiting at most
    // timeoutSeconds; when the bound passes first, answers false and leaves the threads to end
    // on their own (the destructor waits for them). Operations added afterwards run at once on
    // the adding thread.
    bool Stop(double timeoutSeconds);

    NSOperationQueue(const NSOperationQueue&) = delete;
    NSOperationQueue& operator=(const NSOperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);

    const std::string& Name() const { return m_Name; }
    int32_t MaxConcurrentOperationCount() const { return m_MaxConcurrentOperationCount; }

private:
    void RunOperations();

    const std::string m_Name;
    const int32_t m_MaxConcurrentOperationCount;
    std::mutex m_Mutex;
    std::condition_variable m_Added;
    std::condition_variable m_ThreadEnded;
    std::deque<std::function<void()>> m_Operations;
    std::vector<std::thread> m_Threads;  // grows on demand up to the maximum count
    int32_t m_IdleThreads = 0;
    int32_t m_EndedThreads = 0;
    bool m_Stopping = false;
};
