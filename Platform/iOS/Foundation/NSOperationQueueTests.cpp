#include "Platform/iOS/Foundation/NSOperationQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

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
