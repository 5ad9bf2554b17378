/*
 * Checks that the mutex is recursive, counts its locks and is released by scope exit. Whether it
 * is free is asked from a second thread, since the holder's own TryLock would succeed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
bool TryLockFromAnotherThread(Mutex& mutex)
{
    bool taken = false;
    std::thread other([&]() {
        taken = mutex.TryLock();
        // The probe must undo its lock on the thread that took it, or the mutex would stay held
        // after that thread ends.
        if (taken)
            mutex.Unlock();
    });
    other.join();
    return taken;
}

void LockTwiceAndThrow(Mutex& mutex, bool& heldInside)
{
    ScopedMutexLock outer(mutex);
    ScopedMutexLock inner(mutex);  // recursive: does not wait
    heldInside = !TryLockFromAnotherThread(mutex);
    throw std::runtime_error("leaving the scope");
}
}

TEST(Mutex, ScopedLockIsReleasedWhenTheScopeIsLeftByAnException)
{
    Mutex mutex;
    bool heldInside = false;
    EXPECT_THROW(LockTwiceAndThrow(mutex, heldInside), std::runtime_error);
    EXPECT_TRUE(heldInside);
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(Mutex, IsFreeOnlyAfterAsManyUnlocksAsLocks)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Lock();
    mutex.Unlock();
    mutex.Unlock();
    // Three locks, one of them by TryLock, less two unlocks leave one held.
    EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(Mutex, WaitUnlockedReturnsOnceTheHolderHasReleased)
{
    Mutex mutex;
    Semaphore held;
    Semaphore release;
    std::atomic<bool> unlocked = false;
    std::thread holder([&]() {
        mutex.Lock();
        held.Signal();
        release.Wait();
        // Set before the unlock, so WaitUnlocked cannot return properly without the flag being
        // visible.
        unlocked = true;
        mutex.Unlock();
    });
    held.Wait();
    EXPECT_FALSE(mutex.TryLock());
    release.Signal();
    mutex.WaitUnlocked();
    EXPECT_TRUE(unlocked.load());
    holder.join();
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}
