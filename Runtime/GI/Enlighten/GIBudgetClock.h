/*
 * Measures elapsed time from mach_absolute_time, converting ticks to nanoseconds at each reading.
 */
#pragma once

#include <cstdint>

#include "Platform/iOS/System/MachTime.h"

// Time since construction on the platform's high-resolution clock.
class GIBudgetClock
{
public:
    GIBudgetClock() : m_Start(Nanoseconds()) {}
    uint64_t ElapsedNanoseconds() const { return Nanoseconds() - m_Start; }
    // Whole milliseconds, truncated.
    int64_t ElapsedMilliseconds() const { return int64_t(ElapsedNanoseconds() / 1000000u); }

private:
    static uint64_t Nanoseconds()
    {
        mach_timebase_info_data_t timebase { 1, 1 };
        mach_timebase_info(&timebase);
        // Multiplying before dividing keeps the fraction: at 125/3, 24 ticks give 1000
        // nanoseconds. A zero denominator counts as 1.
        return mach_absolute_time() * timebase.numer / (timebase.denom != 0 ? timebase.denom : 1);
    }
    uint64_t m_Start;
};
