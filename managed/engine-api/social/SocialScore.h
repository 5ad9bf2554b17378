/*
 * Keeps a score's number beside its display text, with its owner, date and rank. Only the number
 * and the leaderboard id can be changed after construction.
 */
#pragma once
// One score on a leaderboard.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Time/DateTime.h"

namespace VorelEngine::SocialPlatforms
{
struct SocialScore : OrvaneObject
{
    System::DateTime m_Date;
    OrvaneString* m_FormattedValue;
    OrvaneString* m_UserID;
    int32_t m_Rank;
    OrvaneString* leaderboardID;
    // 64 bits wide, so keep that width in conversions. set_value does not update m_FormattedValue,
    // which goes on showing the earlier text.
    int64_t value;

    // By the initial user id, now, no formatted value, rank -1.
    void ctor(OrvaneString* leaderboard, int64_t scoreValue);
    // Sets every field; the conversion from platform data needs this one to carry over date, user
    // and rank.
    void ctor(OrvaneString* leaderboard, int64_t scoreValue, OrvaneString* userId, System::DateTime date, OrvaneString* formattedValue, int32_t rank);
    OrvaneString* ToString();

    OrvaneString* get_leaderboardID() { return leaderboardID; }
    void set_leaderboardID(OrvaneString* id) { leaderboardID = id; }
    int64_t get_value() { return value; }
    void set_value(int64_t scoreValue) { value = scoreValue; }
    System::DateTime get_date() { return m_Date; }
    OrvaneString* get_formattedValue() { return m_FormattedValue; }
    OrvaneString* get_userID() { return m_UserID; }
    int32_t get_rank() { return m_Rank; }
};
}
