/*
 * Adds the seconds to an epoch of unspecified kind, with no time zone applied: 86400 gives
 * 1970-01-02 00:00:00, and negative values fall before 1970.
 */
#pragma once
// The platform delivers dates as whole seconds since 1970-01-01 00:00:00.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Time/DateTime.h"

namespace VorelEngine::SocialPlatforms::GameCenter
{
inline System::DateTime DateFromPlatformSeconds(int32_t seconds)
{
    System::DateTime epoch;
    epoch.ctorFull(1970, 1, 1, 0, 0, 0, 0, System::DateTimeKind::Unspecified);
    return epoch.AddSeconds(static_cast<double>(seconds));
}
}
