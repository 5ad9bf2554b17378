/*
 * Checks the conversion from seconds to a timespec against a table, without sleeping, then that a
 * zero sleep returns and that only the recorded main thread passes for it. The last test needs the
 * tests to run on the thread that loaded the program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Runtime/Threads/ThreadUtility.h"

namespace
{
struct SleepCase
{
    double seconds;
    time_t wholeSeconds;
    long nanoseconds;
};

// For 1.5 the whole part is 1 and 0.5 * 1000000 = 500000 microseconds, times 1000, gives
// 500000000.
const SleepCase kSleepCases[] = {
    { 1.5, 1, 500000000 },
    { 0.0, 0, 0 },
    { 2.0, 2, 0 },
    { 0.25, 0, 250000000 },
    { 0.1, 0, 100000000 },       // 0.1 in single precision is a hair above 0.1
    { 0.0000005, 0, 0 },         // below a microsecond
    { 0.0000015, 0, 1000 },      // whole microseconds only
    { -1.0, 0, 0 },
    { NAN, 0, 0 },
    { 1.0e30, 1000000000, 0 },   // capped at kMaxSleepSeconds
};
}

TEST(ThreadUtility, SleepDurationIsWholeSecondsPlusWholeMicrosecondsOfTheFraction)
{
    for (const SleepCase& sleepCase : kSleepCases)
    {
        timespec duration = SleepDurationFromSeconds(sleepCase.seconds);
        EXPECT_EQ(sleepCase.wholeSeconds, duration.tv_sec) << sleepCase.seconds;
        EXPECT_EQ(sleepCase.nanoseconds, duration.tv_nsec) << sleepCase.seconds;
    }
}

TEST(ThreadUtility, SleepOfZeroReturns)
{
    SleepForSeconds(0.0);
}

TEST(ThreadUtility, MainThreadIsRecognisedOnlyOnTheMainThread)
{
    EXPECT_TRUE(IsMainThread());
    // Both start as true, so the checks fail unless the other thread really ran.
    bool otherIsMain = true;
    bool otherHasMainID = true;
    std::thread other([&]() {
        otherIsMain = IsMainThread();
        otherHasMainID = pthread_equal(GetCurrentThreadID(), GetMainThreadID()) != 0;
    });
    other.join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_FALSE(otherHasMainID);
}
