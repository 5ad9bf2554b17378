#pragma once
// The part of a leaderboard a query asks for: the first rank and the number of entries.
#include <cstdint>

namespace VorelEngine::SocialPlatforms
{
struct SocialRange
{
    int32_t from;
    int32_t count;
};
}
