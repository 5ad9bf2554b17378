#include "Classes/ProcessEntry.h"

#include "PlatformDependent/iPhonePlayer/TimeBase.h"

namespace
{
bool s_GyroscopeUpdates = false;
bool s_PreciseStylusLocations = false;
}

void MarkProcessStartTime()
{
    GetSecondsSinceStart();
}

void ResetShellFeatureFlags()
{
    s_GyroscopeUpdates = false;
    s_PreciseStylusLocations = false;
}

bool IsGyroscopeUpdateEnabled()
{
    return s_GyroscopeUpdates;
}

bool IsPreciseStylusLocationEnabled()
{
    return s_PreciseStylusLocations;
}
