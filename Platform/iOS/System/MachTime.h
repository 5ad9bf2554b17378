#pragma once

#include <cstdint>

// The platform's absolute-time tick counter and its timebase. Here a tick is one nanosecond of
// the monotonic clock, so the timebase is 1/1.
struct mach_timebase_info_data_t
{
    uint32_t numer;
    uint32_t denom;
};

uint64_t mach_absolute_time();
// Fills info and answers 0 (success); a null info answers 1.
int mach_timebase_info(mach_timebase_info_data_t* info);

// Test control of the clock, for tests that spend a time budget: while held, mach_absolute_time
// answers the held ticks, which move only by AdvanceHeldAbsoluteTime, so a budget is spent exactly
// however busy the machine is. Releasing resumes from the held value, so the clock never steps back.
void HoldAbsoluteTime();
void AdvanceHeldAbsoluteTime(uint64_t ticks);
void ReleaseAbsoluteTime();
