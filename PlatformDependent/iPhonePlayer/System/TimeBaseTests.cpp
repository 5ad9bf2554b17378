#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Platform/iOS/System/Uptime.h"

namespace
{
// Clocks the test sets by hand; each boot-time read is counted.
TimeValue s_Now;
TimeValue s_Boot;
int s_BootReads = 0;

TimeValue FakeTimeOfDay()
{
    return s_Now;
}

TimeValue FakeBootTime()
{
    ++s_BootReads;
    return s_Boot;
}

class UptimeClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = TimeValue { 10, 200 };
        s_Boot = TimeValue { 4, 900000 };
        s_BootReads = 0;
    }

    UptimeClock m_Clock { FakeTimeOfDay, FakeBootTime };
};

TEST_F(UptimeClockTest, UptimeIsTheWallClockLessTheBootTimeWithABorrowedSecond)
{
    EXPECT_DOUBLE_EQ(m_Clock.Read(), 5.1002);
    EXPECT_EQ(s_BootReads, 1);
}

TEST_F(UptimeClockTest, BootTimeIsReReadOnlyAfter33001MicrosecondsOrWhenTheClockGoesBack)
{
    struct Step
    {
        TimeValue now;
        bool rereads;
    };
    const Step steps[] = {
        { { 10, 200 }, true },        // the first reading always reads the boot time
        { { 10, 33200 }, false },     // 33000 µs later
        { { 10, 66201 }, true },      // 33001 µs after the previous reading
        { { 10, 66300 }, false },
        { { 10, 66000 }, true },      // the wall clock went back
        { { 11, 0 }, true },
    };
    int expectedReads = 0;
    for (const Step& step : steps)
    {
        s_Now = step.now;
        // A moved boot time shows whether it was read again.
        s_Boot.microseconds = (s_Boot.microseconds + 1) % 1000000;
        m_Clock.Read();
        expectedReads += step.rereads ? 1 : 0;
        EXPECT_EQ(s_BootReads, expectedReads) << step.now.seconds << "s " << step.now.microseconds << "µs";
    }
}

TEST_F(UptimeClockTest, AnswersNeverStepBackWhenTheWallClockDoes)
{
    const double first = m_Clock.Read();
    s_Now = TimeValue { 9, 0 };
    EXPECT_DOUBLE_EQ(m_Clock.Read(), first);
    s_Now = TimeValue { 12, 0 };
    EXPECT_DOUBLE_EQ(m_Clock.Read(), 12.0 - 4.9);
}

TEST_F(UptimeClockTest, FirstSecondsSinceStartIsZeroAndLaterOnesCountFromIt)
{
    EXPECT_EQ(m_Clock.SecondsSinceStart(), 0.0);
    s_Now = TimeValue { 10, 500200 };
    EXPECT_DOUBLE_EQ(m_Clock.SecondsSinceStart(), 0.5);
}

// Threads reading the clock concurrently from the start share one zero: one of them answers 0
// and none answers below it.
TEST(UptimeClock, ConcurrentFirstCallsShareOneZero)
{
    UptimeClock clock(ReadTimeOfDay, ReadBootTime);
    const int kThreads = 4;
    std::vector<double> answers(kThreads, -1.0);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
        threads.emplace_back([&clock, &answers, index] { answers[index] = clock.SecondsSinceStart(); });
    for (std::thread& thread : threads)
        thread.join();
    int zeros = 0;
    for (double answer : answers)
    {
        EXPECT_GE(answer, 0.0);
        zeros += answer == 0.0 ? 1 : 0;
    }
    EXPECT_GE(zeros, 1);
    EXPECT_GE(clock.SecondsSinceStart(), 0.0);
}
}
