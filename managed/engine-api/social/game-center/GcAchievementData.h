#pragma once
// A player's achievement progress as the platform delivers it.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::SocialPlatforms
{
struct SocialAchievement;
}

namespace VorelEngine::SocialPlatforms::GameCenter
{
struct GcAchievementData
{
    OrvaneString* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;     // non-zero = completed
    int32_t m_Hidden;        // non-zero = hidden
    int32_t m_LastReportedDate;  // seconds since 1970

    SocialAchievement* ToAchievement();
};
static_assert(sizeof(GcAchievementData) == 32, "the engine's 32-byte record");
}
