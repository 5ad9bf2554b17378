/*
 * Answers the uptime through a clock that reads the kernel until it is held.
 */
#include "Platform/iOS/Uptime.h"

#include <ctime>

#include "Platform/iOS/HeldClock.h"

namespace
{
double KernelUptimeSeconds()
{
    timespec now;
    // On Linux this clock goes on counting while the system is suspended, unlike CLOCK_MONOTONIC.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

HeldClock<double, KernelUptimeSeconds> s_Clock;
}

double GetUptimeSeconds()
{
    return s_Clock.Read();
}

void HoldUptime()
{
    s_Clock.Hold();
}

void AdvanceHeldUptime(double seconds)
{
    s_Clock.Advance(seconds);
}

void ReleaseUptime()
{
    s_Clock.Release();
}
