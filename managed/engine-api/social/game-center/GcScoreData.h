#pragma once
// A leaderboard score as the platform delivers it.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::SocialPlatforms
{
struct SocialScore;
}

namespace VorelEngine::SocialPlatforms::GameCenter
{
struct GcScoreData
{
    OrvaneString* m_Category;  // the leaderboard id
    int64_t m_Value;
    int32_t m_Date;            // seconds since 1970
    OrvaneString* m_FormattedValue;
    OrvaneString* m_PlayerID;
    int32_t m_Rank;

    SocialScore* ToScore();
};
static_assert(sizeof(GcScoreData) == 48, "the engine's 48-byte record");
}
