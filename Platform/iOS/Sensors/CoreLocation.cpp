/*
 * Keeps one process-wide flag for heading support, true until a caller changes it.
 */
#include "Platform/iOS/Sensors/CoreLocation.h"

namespace
{
bool s_HeadingAvailable = true;
}

bool CLLocationManagerHeadingAvailable()
{
    return s_HeadingAvailable;
}

void SetScriptedHeadingAvailable(bool available)
{
    s_HeadingAvailable = available;
}
