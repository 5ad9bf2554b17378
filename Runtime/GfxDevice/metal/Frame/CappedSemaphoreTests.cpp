#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/metal/Frame/CappedSemaphore.h"
#include "Runtime/Testing/WaitUntil.h"

TEST(CappedSemaphore, SignalNeverRaisesTheCountPastTheMaximum)
{
    const struct
    {
        int32_t start;
        int32_t signal;
        int32_t expected;
    } cases[] = {
        { 0, 1, 1 }, { 0, 2, 2 }, { 0, 5, 3 }, { 2, 5, 3 }, { 3, 1, 3 }, { 1, 0, 1 }, { 1, -4, 1 }, { 1, INT32_MAX, 3 },
    };
    for (const auto& c : cases)
    {
        CappedSemaphore semaphore(3, c.start);
        semaphore.Signal(c.signal);
        EXPECT_EQ(semaphore.GetCount(), c.expected) << c.start << " + " << c.signal;
    }
}

TEST(CappedSemaphore, WaitTakesFromAPositiveCountWithoutSleeping)
{
    CappedSemaphore semaphore(2, 2);
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    EXPECT_EQ(semaphore.GetCount(), 0);
}

// Three sleepers; a raise covering two wakes exactly two, a raise past the ceiling wakes the
// last and stops at the maximum, and no wake-up is left over for a later waiter.
TEST(CappedSemaphore, SignalWakesExactlyTheSleepersTheRaiseCovers)
{
    CappedSemaphore semaphore(2, 0);
    std::atomic<int> woken = 0;
    std::vector<std::thread> sleepers;
    for (int i = 0; i < 3; ++i)
        sleepers.emplace_back([&]() {
            semaphore.WaitForSignal();
            woken++;
        });
    ASSERT_TRUE(WaitUntil([&]() { return semaphore.GetCount() == -3; }));

    semaphore.Signal(2);
    EXPECT_EQ(semaphore.GetCount(), -1);
    ASSERT_TRUE(WaitUntil([&]() { return woken.load() == 2; }));
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_EQ(woken.load(), 2);

    semaphore.Signal(10);
    EXPECT_EQ(semaphore.GetCount(), 2);
    for (std::thread& sleeper : sleepers)
        sleeper.join();
    EXPECT_EQ(woken.load(), 3);

    // Two taken from the count, then a third must sleep until the next signal.
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    std::atomic<bool> late = false;
    std::thread lateWaiter([&]() {
        semaphore.WaitForSignal();
        late = true;
    });
    ASSERT_TRUE(WaitUntil([&]() { return semaphore.GetCount() == -1; }));
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(late.load());
    semaphore.Signal(1);
    lateWaiter.join();
    EXPECT_TRUE(late.load());
    EXPECT_EQ(semaphore.GetCount(), 0);
}
