/*
 * Counts seconds from the uptime read at the first call, kept in a function-local static.
 */
#include "PlatformDependent/iPhonePlayer/TimeBase.h"

#include "Platform/iOS/Uptime.h"

double GetSecondsSinceStart()
{
    static double s_StartUptime = -1.0;
    double now = GetUptimeSeconds();
    if (s_StartUptime < 0.0)
        s_StartUptime = now;
    return now - s_StartUptime;
}
