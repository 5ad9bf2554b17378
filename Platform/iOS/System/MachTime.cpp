/*
 * Serves the tick counter from the monotonic clock through one HeldClock shared by the whole
 * process, so the test controls and mach_absolute_time act on the same held state.
 */
#include "Platform/iOS/System/MachTime.h"

#include <ctime>

#include "Platform/iOS/System/HeldClock.h"

namespace
{
uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

HeldClock<uint64_t, MonotonicNanoseconds> s_Clock;
}

uint64_t mach_absolute_time()
{
    return s_Clock.Read();
}

int mach_timebase_info(mach_timebase_info_data_t* info)
{
    if (info == nullptr)
        return 1;
    info->numer = 1;
    info->denom = 1;
    return 0;
}

void HoldAbsoluteTime()
{
    s_Clock.Hold();
}

void AdvanceHeldAbsoluteTime(uint64_t ticks)
{
    s_Clock.Advance(ticks);
}

void ReleaseAbsoluteTime()
{
    s_Clock.Release();
}
