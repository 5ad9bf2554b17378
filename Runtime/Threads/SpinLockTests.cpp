/*
 * Four threads each add 1 to a shared counter 20000 times under ScopedLock, and the total read
 * after the joins must be 4 * 20000 = 80000, which overlapping sections could undercut.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Threads/SpinLock.h"

TEST(SpinLock, KeepsContendingThreadsOutOfEachOthersSections)
{
    SpinLock lock;
    int64_t counter = 0;  // plain on purpose: only the lock keeps the increments whole
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                SpinLock::ScopedLock held(lock);
                counter = counter + 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}
