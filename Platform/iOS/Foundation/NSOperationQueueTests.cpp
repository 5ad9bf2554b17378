#include "Platform/iOS/Foundation/NSOperationQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
const std::chrono::seconds kWaitBound(10);
}

TEST(NSOperationQueue, RunsAtMostItsMaximumAtOnce)
{
    const int kMaximum = 3;
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int mostRunning = 0;
    int done = 0;
    {
        NSOperationQueue queue("com.vorel.tests.Queue", kMaximum);
        for (int i = 0; i < 3 * kMaximum; ++i)
        {
            queue.AddOperation([&] {
                std::unique_lock<std::mutex> lock(mutex);
                ++running;
                mostRunning = std::max(mostRunning, running);
                changed.notify_all();
                // Each operation holds its place until the queue is full, so a queue that let more
                // run at once would show it.
                changed.wait_for(lock, kWaitBound, [&] { return running >= kMaximum || done >= 2 * kMaximum; });
                --running;
                ++done;
                changed.notify_all();
            });
        }
    }
    EXPECT_EQ(done, 3 * kMaximum);
    EXPECT_EQ(mostRunning, kMaximum);
}

// Stopping runs what is still queued, ends the threads and waits for them; an operation added
// afterwards runs at once on the adding thread.
TEST(NSOperationQueue, StopRunsWhatIsQueuedThenEndsItsThreads)
{
    NSOperationQueue queue("com.vorel.tests.Queue", 2);
    std::atomic<int> done = 0;
    for (int i = 0; i < 20; ++i)
        queue.AddOperation([&] { ++done; });
    EXPECT_TRUE(queue.Stop(kWaitBound.count()));
    EXPECT_EQ(done.load(), 20);

    std::thread::id ranOn;
    queue.AddOperation([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// An operation that outlasts the bound makes the stop give up within it; the operation ends on
// its own and the destructor waits for its thread.
TEST(NSOperationQueue, StopGivesUpOnAnOperationThatOutlastsTheBound)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    bool finished = false;
    {
        NSOperationQueue queue("com.vorel.tests.Queue", 2);
        queue.AddOperation([&] {
            std::unique_lock<std::mutex> lock(mutex);
            started = true;
            changed.notify_all();
            changed.wait_for(lock, kWaitBound, [&] { return release; });
            finished = true;
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, kWaitBound, [&] { return started; }));
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(queue.Stop(0.05));
        EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitBound);
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    EXPECT_TRUE(finished);
}
