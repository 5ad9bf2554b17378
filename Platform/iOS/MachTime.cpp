/*
 * Reports monotonic time in nanoseconds, with a timebase of 1/1 so that ticks convert to
 * nanoseconds unchanged.
 */
#include "Platform/iOS/MachTime.h"

#include <ctime>

uint64_t mach_absolute_time()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

int mach_timebase_info(mach_timebase_info_data_t* info)
{
    if (info == nullptr)
        return 1;
    info->numer = 1;
    info->denom = 1;
    return 0;
}
