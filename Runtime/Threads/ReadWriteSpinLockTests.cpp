/*
 * Checks the spin lock's word directly on one thread, then its exclusion under load on four. The
 * first test relies on the word being 0 when free, the reader count while read and a fixed mark
 * while written. The second mixes reads and writes of a pair of plain integers, where a missed
 * exclusion shows as a torn read or a lost increment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Threads/ReadWriteSpinLock.h"

TEST(ReadWriteSpinLock, WordCountsReadersAndMarksTheWriter)
{
    ReadWriteSpinLock lock;
    lock.ReadLock();
    lock.ReadLock();
    EXPECT_EQ(lock.GetWord(), 2u);
    lock.ReadUnlock();
    lock.ReadUnlock();
    EXPECT_EQ(lock.GetWord(), 0u);
    lock.WriteLock();
    EXPECT_EQ(lock.GetWord(), 0xFFFFFFF1u);
    lock.WriteUnlock();
    EXPECT_EQ(lock.GetWord(), 0u);
}

TEST(ReadWriteSpinLock, WritersExcludeReadersAndEachOther)
{
    ReadWriteSpinLock lock;
    int64_t first = 0;   // plain on purpose: only the lock keeps the pair consistent
    int64_t second = 0;
    std::atomic<int> tornReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i)
            {
                // Each thread writes in a quarter of its rounds, 5000 of 20000, so four threads
                // make 20000 increments. Adding t shifts the pattern, so that threads on the same
                // round do different things.
                if ((i + t) % 4 == 0)
                {
                    ReadWriteSpinLock::AutoWriteLock held(lock);
                    first = first + 1;
                    second = second + 1;
                }
                else
                {
                    ReadWriteSpinLock::AutoReadLock held(lock);
                    // The two values are equal whenever no writer is between its two additions.
                    if (first != second)
                        tornReads.fetch_add(1);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(first, 20000);
    EXPECT_EQ(second, 20000);
    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_EQ(lock.GetWord(), 0u);
}
