/*
 * Checks the atomic operations in two ways: eight threads hammering shared counters, where a lost
 * update would change the totals, and single-threaded calls that pin down return values,
 * wrap-around and reference exchange.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Interlocked.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using System::Threading::Interlocked;

TEST(ManagedInterlocked, CountsExactlyUnderContention)
{
    StartTestRuntime();
    int32_t counter = 0;
    int64_t wide = 0;
    int32_t maximum = 0;
    std::vector<std::thread> threads;
    // The thread bodies capture the counters by reference, so the joins below must finish before
    // these locals are read or destroyed.
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i)
            {
                const int32_t value = Interlocked::Increment(counter);
                // Adding 2 and then taking 1 away nets +1 per pass, so wide ends equal to counter
                // while both 64-bit operations are exercised.
                Interlocked::Add64(wide, 2);
                Interlocked::Decrement64(wide);
                // A compare-and-exchange loop keeps the largest value seen.
                int32_t seen = __atomic_load_n(&maximum, __ATOMIC_RELAXED);
                // The loop ends when the stored maximum is already at least value, or when the
                // exchange answers seen, meaning it stored value. Otherwise another thread got in
                // between and the maximum is read afresh.
                while (value > seen && Interlocked::CompareExchange(maximum, value, seen) != seen)
                    seen = __atomic_load_n(&maximum, __ATOMIC_RELAXED);
            }
            (void)t;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 8 * 20000);
    EXPECT_EQ(wide, 8 * 20000);
    // Increment answers each number from 1 to 160000 to exactly one thread, so the last one must
    // end up as the maximum.
    EXPECT_EQ(maximum, 8 * 20000);
}

TEST(ManagedInterlocked, ExchangesAnswerThePreviousValue)
{
    StartTestRuntime();
    int32_t value = 5;
    EXPECT_EQ(Interlocked::Exchange(value, 7), 5);
    EXPECT_EQ(Interlocked::CompareExchange(value, 9, 5), 7);        // no match: unchanged
    EXPECT_EQ(value, 7);
    int32_t top = INT32_MAX;
    EXPECT_EQ(Interlocked::Increment(top), INT32_MIN);               // wraps as managed code does
    float single = 1.5f;
    // 1.5 is exact in binary, so the bitwise comparison matches.
    EXPECT_EQ(Interlocked::CompareExchangeSingle(single, 2.5f, 1.5f), 1.5f);
    EXPECT_EQ(single, 2.5f);
    OrvaneObject* a = OrvaneNew<OrvaneObject>();
    OrvaneObject* b = OrvaneNew<OrvaneObject>();
    OrvaneObject* slot = a;
    EXPECT_EQ(Interlocked::CompareExchangeObject(slot, b, a), a);
    EXPECT_EQ(slot, b);
    EXPECT_EQ(Interlocked::ExchangeReference<OrvaneObject>(slot, nullptr), b);
    EXPECT_EQ(slot, nullptr);
}
}
