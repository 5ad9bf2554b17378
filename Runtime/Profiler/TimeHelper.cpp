/*
 * Reads the Mach tick counter and turns ticks into nanoseconds with a timebase ratio fetched once
 * during static initialisation.
 */
#include "Runtime/Profiler/TimeHelper.h"

#include "Platform/iOS/System/MachTime.h"

namespace
{
mach_timebase_info_data_t ReadTimebase()
{
    mach_timebase_info_data_t timebase = { 0, 0 };
    // A zero denominator stands for a failed read and makes the conversion return 0.
    if (mach_timebase_info(&timebase) != 0)
        return { 0, 0 };
    return timebase;
}

// Zero until this unit's static initialisation has run.
const mach_timebase_info_data_t s_Timebase = ReadTimebase();
}

uint64_t GetHighResolutionTicks()
{
    return mach_absolute_time();
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    return ConvertTicksToNanoseconds(ticks, s_Timebase.numer, s_Timebase.denom);
}

uint64_t ConvertTicksToNanoseconds(uint64_t ticks, uint32_t numerator, uint32_t denominator)
{
    if (denominator == 0)
        return 0;
    // Multiplying first keeps the fraction: 125 / 3 alone would truncate to 41.
    return ticks * numerator / denominator;
}
