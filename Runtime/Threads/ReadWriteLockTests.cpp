/*
 * Drives the lock through its hand-over paths with real threads and checks who gets in, in what
 * order. The tests use the lock's own counts to learn that a thread has queued, so they go on only
 * once the wanted line-up exists, instead of relying on sleeps. EventLog records the order of
 * entry, and a last ExpectCounts of zeros shows that every lock was paired with an unlock. The
 * contention test drops the scripted order and looks for broken exclusion instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
// What the threads did, in the order they did it.
class EventLog
{
public:
    void Add(const char* event)
    {
        ScopedMutexLock guard(m_Mutex);
        m_Events.push_back(event);
    }
    // Returns a copy made under the mutex, so the caller can compare it while threads still add
    // events.
    std::vector<std::string> Events()
    {
        ScopedMutexLock guard(m_Mutex);
        return m_Events;
    }

private:
    Mutex m_Mutex;
    std::vector<std::string> m_Events;
};

// The three counts are loaded one after the other, so call this only while no thread can change
// the state.
void ExpectCounts(ReadWriteLock& lock, uint32_t activeReaders, uint32_t waitingReaders, uint32_t writers)
{
    EXPECT_EQ(activeReaders, lock.GetActiveReaderCount());
    EXPECT_EQ(waitingReaders, lock.GetWaitingReaderCount());
    EXPECT_EQ(writers, lock.GetWriterCount());
}
}

TEST(ReadWriteLock, ReaderArrivingBehindAWaitingWriterWaitsForIt)
{
    ReadWriteLock lock;
    EventLog log;
    // A plain int: the lock alone orders the writer's store before the reader's load.
    int sharedValue = 0;

    // Two readers hold the lock.
    lock.ReadLock();
    lock.ReadLock();
    ExpectCounts(lock, 2, 0, 0);

    std::thread writer([&]() {
        ReadWriteLock::AutoWriteLock guard(lock);
        sharedValue = 42;
        log.Add("writer");
    });
    // The writer must be counted before the reader starts, or the reader would simply join the two
    // active ones.
    ASSERT_TRUE(WaitUntil([&]() { return lock.GetWriterCount() == 1; }));

    int valueSeenByReader = 0;
    std::thread reader([&]() {
        ReadWriteLock::AutoReadLock guard(lock);
        valueSeenByReader = sharedValue;
        log.Add("reader");
    });
    ASSERT_TRUE(WaitUntil([&]() { return lock.GetWaitingReaderCount() == 1; }));
    ExpectCounts(lock, 2, 1, 1);
    // Two held read locks keep the writer out, and the writer in turn keeps the new reader out.
    EXPECT_TRUE(log.Events().empty());

    lock.ReadUnlock();
    // This second unlock takes the active count from 1 to 0 and so wakes the writer; the first one
    // wakes nobody.
    lock.ReadUnlock();
    ASSERT_TRUE(WaitUntil([&]() { return log.Events().size() == 2; }));
    // Events are logged inside the guards, so both unlocks are certain to have happened only after
    // the joins, as the final counts need.
    writer.join();
    reader.join();

    EXPECT_EQ((std::vector<std::string>{ "writer", "reader" }), log.Events());
    EXPECT_EQ(42, valueSeenByReader);
    ExpectCounts(lock, 0, 0, 0);
}

TEST(ReadWriteLock, WriteUnlockReleasesWaitingReadersBeforeTheNextWriter)
{
    const int kReaders = 2;
    ReadWriteLock lock;
    EventLog log;
    std::atomic<int> readersInside = 0;
    // One semaphore per reader lets the test choose which reader leaves and when.
    Semaphore releaseReader[kReaders];

    lock.WriteLock();
    std::vector<std::thread> readers;
    for (int index = 0; index < kReaders; ++index)
        readers.emplace_back([&, index]() {
            lock.ReadLock();
            log.Add("reader in");
            readersInside++;
            releaseReader[index].Wait();
            log.Add("reader out");
            lock.ReadUnlock();
        });
    // Both readers queue before the second writer does, and 340 checks the full line-up: none
    // active, two waiting, two writers.
    ASSERT_TRUE(WaitUntil([&]() { return lock.GetWaitingReaderCount() == kReaders; }));

    std::thread secondWriter([&]() {
        ReadWriteLock::AutoWriteLock guard(lock);
        log.Add("writer");
    });
    ASSERT_TRUE(WaitUntil([&]() { return lock.GetWriterCount() == 2; }));
    ExpectCounts(lock, 0, kReaders, 2);

    lock.WriteUnlock();
    ASSERT_TRUE(WaitUntil([&]() { return readersInside.load() == kReaders; }));
    // The readers hold the lock together while the remaining writer still waits.
    ExpectCounts(lock, kReaders, 0, 1);

    releaseReader[0].Signal();
    // One reader is left, so the writer count below must still be 1: a writer is let in only by
    // the last reader.
    ASSERT_TRUE(WaitUntil([&]() { return lock.GetActiveReaderCount() == 1; }));
    EXPECT_EQ(1u, lock.GetWriterCount());
    releaseReader[1].Signal();
    secondWriter.join();
    for (std::thread& reader : readers)
        reader.join();

    // Neither reader can log its exit before both are inside, because the signals come after
    // readersInside has reached 2. That makes the order of the five events fixed, whichever reader
    // runs first.
    EXPECT_EQ((std::vector<std::string>{ "reader in", "reader in", "reader out", "reader out", "writer" }), log.Events());
    ExpectCounts(lock, 0, 0, 0);
}

TEST(ReadWriteLock, WriteUnlockHandsTheLockToTheNextWaitingWriter)
{
    ReadWriteLock lock;
    std::atomic<bool> secondWriterDone = false;
    lock.WriteLock();
    std::thread secondWriter([&]() {
        ReadWriteLock::AutoWriteLock guard(lock);
        secondWriterDone = true;
    });
    ASSERT_TRUE(WaitUntil([&]() { return lock.GetWriterCount() == 2; }));
    // The flag is set inside the write lock, so it must stay false while this thread holds it.
    EXPECT_FALSE(secondWriterDone.load());

    // With no reader waiting, the unlock takes its other branch and signals the next writer
    // directly.
    lock.WriteUnlock();
    ASSERT_TRUE(WaitUntil([&]() { return secondWriterDone.load(); }));
    secondWriter.join();
    ExpectCounts(lock, 0, 0, 0);
}

TEST(ReadWriteLock, ReadersNeverSeeAWriteInProgressUnderContention)
{
    const int kRounds = 5000;
    ReadWriteLock lock;
    // Writers keep the two halves equal; a reader that sees them differ saw a write in progress.
    int firstHalf = 0;
    int secondHalf = 0;
    std::atomic<int> writersInside = 0;
    std::atomic<bool> faultSeen = false;

    auto write = [&]() {
        for (int round = 0; round < kRounds; ++round)
        {
            ReadWriteLock::AutoWriteLock guard(lock);
            // fetch_add returns the count before it, so anything but 0 means another writer is
            // inside.
            if (writersInside.fetch_add(1) != 0)
                faultSeen = true;
            ++firstHalf;
            ++secondHalf;
            writersInside.fetch_sub(1);
        }
    };
    auto read = [&]() {
        for (int round = 0; round < kRounds; ++round)
        {
            ReadWriteLock::AutoReadLock guard(lock);
            if (firstHalf != secondHalf || writersInside.load() != 0)
                faultSeen = true;
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(write);
    threads.emplace_back(write);
    threads.emplace_back(read);
    threads.emplace_back(read);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(faultSeen.load());
    // Two writers of 5000 rounds each make 10000; a lost increment would leave less.
    EXPECT_EQ(2 * kRounds, firstHalf);
    ExpectCounts(lock, 0, 0, 0);
}
