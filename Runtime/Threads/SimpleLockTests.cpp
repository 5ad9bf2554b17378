/*
 * Checks that SimpleLock keeps threads apart and that its count of holders and waiters comes back
 * to zero. One test holds the lock until three threads are queued behind it, then lets them
 * through; the other has the threads take and release it many times. Both run GuardedWork inside
 * the lock, which notices overlap, and read its plain total where no contender can be changing it:
 * with the lock held or after the joins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/SimpleLock.h"

namespace
{
const int kContenders = 3;

// Work done under the lock: counts entries and notes any overlap.
struct GuardedWork
{
    int entries = 0;  // only touched under the lock
    std::atomic<int> inside = 0;
    std::atomic<bool> overlapped = false;

    void Enter()
    {
        // A previous value other than 0 means another thread is still between the two atomic
        // steps, so the lock let two in.
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        ++entries;
        inside.fetch_sub(1);
    }
};
}

TEST(SimpleLock, ContendingThreadsEachTakeTheLockInTurnAndCountReturnsToZero)
{
    SimpleLock lock;
    GuardedWork work;
    lock.Lock();
    EXPECT_EQ(1, lock.GetCount());

    std::vector<std::thread> contenders;
    for (int index = 0; index < kContenders; ++index)
        contenders.emplace_back([&]() {
            SimpleLock::AutoLock guard(lock);
            work.Enter();
        });
    // The holder counts too, so three waiters bring the count to 1 + 3 = 4.
    ASSERT_TRUE(WaitUntil([&]() { return lock.GetCount() == 1 + kContenders; }));
    EXPECT_EQ(0, work.entries);

    lock.Unlock();
    ASSERT_TRUE(WaitUntil([&]() { return lock.GetCount() == 0; }));
    for (std::thread& contender : contenders)
        contender.join();
    EXPECT_EQ(kContenders, work.entries);
    EXPECT_FALSE(work.overlapped.load());
    EXPECT_EQ(0, lock.GetCount());

    // No signal is left over: an uncontended lock still works and leaves the count at 0.
    lock.Lock();
    EXPECT_EQ(1, lock.GetCount());
    lock.Unlock();
    EXPECT_EQ(0, lock.GetCount());
}

TEST(SimpleLock, ExcludesUnderSustainedContention)
{
    const int kRounds = 20000;
    SimpleLock lock;
    GuardedWork work;
    std::vector<std::thread> contenders;
    for (int index = 0; index < kContenders; ++index)
        contenders.emplace_back([&]() {
            for (int round = 0; round < kRounds; ++round)
            {
                SimpleLock::AutoLock guard(lock);
                work.Enter();
            }
        });
    for (std::thread& contender : contenders)
        contender.join();
    // Three threads of 20000 rounds give 60000; fewer would mean lost increments.
    EXPECT_EQ(kContenders * kRounds, work.entries);
    EXPECT_FALSE(work.overlapped.load());
    EXPECT_EQ(0, lock.GetCount());
}
