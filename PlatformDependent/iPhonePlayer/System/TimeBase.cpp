/*
 * Turns wall-clock readings in whole microseconds into uptime in seconds. Read keeps the previous
 * reading, the boot time and the largest answer in atomics shared by its callers, and
 * SecondsSinceStart counts from the first uptime stored in m_Start. The free functions all go
 * through one process-wide clock.
 */
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"

#include "Platform/iOS/System/Uptime.h"

namespace
{
const int64_t kBootTimeRereadMicroseconds = 33001;

int64_t ToMicroseconds(const TimeValue& time)
{
    return time.seconds * 1000000 + time.microseconds;
}

UptimeClock s_Uptime(ReadTimeOfDay, ReadBootTime);
}

UptimeClock::UptimeClock(ReadClock readTimeOfDay, ReadClock readBootTime)
    : m_ReadTimeOfDay(readTimeOfDay)
    , m_ReadBootTime(readBootTime)
{
}

double UptimeClock::Read()
{
    const int64_t now = ToMicroseconds(m_ReadTimeOfDay());
    const int64_t previous = m_LastReading.exchange(now, std::memory_order_relaxed);
    // Taken as unsigned, a clock that went back counts as a long time.
    if (previous == 0 || static_cast<uint64_t>(now - previous) >= static_cast<uint64_t>(kBootTimeRereadMicroseconds))
        m_Boot.store(ToMicroseconds(m_ReadBootTime()), std::memory_order_relaxed);

    int64_t uptime = now - m_Boot.load(std::memory_order_relaxed);
    int64_t answered = m_LastAnswer.load(std::memory_order_relaxed);
    // A failed exchange reloads answered, so the loop ends once this uptime is stored or a larger
    // one from another thread is seen.
    while (uptime > answered && !m_LastAnswer.compare_exchange_weak(answered, uptime, std::memory_order_relaxed))
    {
    }
    if (uptime < answered)
        uptime = answered;
    // Whole seconds and the rest are converted apart: 5100200 µs gives 5 + 0.1002.
    return static_cast<double>(uptime / 1000000) + static_cast<double>(uptime % 1000000) * 1e-6;
}

double UptimeClock::SecondsSinceStart()
{
    const double now = Read();
    double start = m_Start.load(std::memory_order_acquire);
    // When another thread set the zero first, the failed exchange leaves that thread's value in
    // start.
    if (start < 0.0 && m_Start.compare_exchange_strong(start, now, std::memory_order_acq_rel))
        return 0.0;
    // A caller that lost the race to set the zero may have read its uptime just before it.
    return now > start ? now - start : 0.0;
}

double GetUptimeSeconds()
{
    return s_Uptime.Read();
}

double GetSecondsSinceStart()
{
    return s_Uptime.SecondsSinceStart();
}
