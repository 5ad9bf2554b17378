#pragma once

#include <atomic>
#include <cstdint>

struct TimeValue;

// Seconds since the kernel's boot time: the wall clock less the boot time, which is re-read
// only when at least 33001 µs passed since the previous reading (or the wall clock went back),
// so most readings cost no kernel query. Any thread; the answers never step back.
class UptimeClock
{
public:
    typedef TimeValue (*ReadClock)();
    UptimeClock(ReadClock readTimeOfDay, ReadClock readBootTime);

    double Read();
    // Seconds since this clock's first call of it, which answers exactly 0; concurrent first
    // calls share one zero.
    double SecondsSinceStart();

private:
    ReadClock m_ReadTimeOfDay;
    ReadClock m_ReadBootTime;
    std::atomic<int64_t> m_LastReading { 0 };  // wall clock of the previous call, µs; 0 before the first
    std::atomic<int64_t> m_Boot { 0 };         // boot time, µs
    std::atomic<int64_t> m_LastAnswer { 0 };   // the largest uptime answered, µs
    std::atomic<double> m_Start { -1.0 };       // uptime at the first SecondsSinceStart; below 0 before
};

// The process's uptime clock over the platform's wall clock and boot time.
double GetUptimeSeconds();

// The engine's real-time clock: the process uptime clock's seconds since start. Any thread.
double GetSecondsSinceStart();
