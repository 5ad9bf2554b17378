/*
 * Builds score records, gives them a text form and registers the class with the managed runtime. A
 * score made from a leaderboard and a value gets its other fields by default, while the
 * six-argument constructor takes them all and does the storing for both.
 */
#include "managed/engine-api/social/SocialScore.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/social/SocialTextForm.h"
#include "managed/engine-api/social/SocialTexts.h"

namespace VorelEngine::SocialPlatforms
{
void SocialScore::ctor(OrvaneString* leaderboard, int64_t scoreValue)
{
    // The date is read from the clock on each call, so two scores made this way can differ in date
    // and in text. Rank -1 marks a score without a place, since the ranks asked for start at 1.
    ctor(leaderboard, scoreValue, OrvaneNewString(SocialTexts::kInitialUserId), System::DateTime::get_Now(), OrvaneNewString(""), -1);
}

// Stores the arguments as they are; the strings are shared with the caller, and rank and value are
// not checked.
void SocialScore::ctor(OrvaneString* leaderboard, int64_t scoreValue, OrvaneString* userId, System::DateTime date, OrvaneString* formattedValue, int32_t rank)
{
    leaderboardID = leaderboard;
    value = scoreValue;
    m_UserID = userId;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

OrvaneString* SocialScore::ToString()
{
    // Score 5 on "board" from the short constructor gives Rank: '-1' Value: '5' Category: 'board'
    // PlayerID: '0' and then the date. The formatted value is not part of the text.
    return JoinParts({ TextPart(SocialTexts::kRankLabel), BoxedPart(m_Rank), TextPart(SocialTexts::kValueLabel), BoxedPart(value),
        TextPart(SocialTexts::kCategoryLabel), leaderboardID, TextPart(SocialTexts::kPlayerLabel), m_UserID, TextPart(SocialTexts::kDateLabel),
        BoxedPart(m_Date), TextPart(SocialTexts::kLabelEnd) });
}
}

ORVANE_CLASS(VorelEngine::SocialPlatforms::SocialScore, "VorelEngine.SocialPlatforms", "SocialScore", kGameCenterModule, System::Object)
{
    using VorelEngine::SocialPlatforms::SocialScore;
    ORVANE_FIELD(m_Date, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FormattedValue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_UserID, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Rank, kOrvaneFieldPrivate);
    ORVANE_FIELD(leaderboardID, kOrvaneFieldPrivate);
    ORVANE_FIELD(value, kOrvaneFieldPrivate);
    // Selects the two-argument overload; the six-argument one is not in this table. Of the fields,
    // only the leaderboard id and the value have registered setters.
    ORVANE_METHOD(".ctor", static_cast<void (SocialScore::*)(OrvaneString*, int64_t)>(&SocialScore::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &SocialScore::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_leaderboardID", &SocialScore::get_leaderboardID, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_leaderboardID", &SocialScore::set_leaderboardID, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_value", &SocialScore::get_value, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_value", &SocialScore::set_value, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_date", &SocialScore::get_date, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_formattedValue", &SocialScore::get_formattedValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_userID", &SocialScore::get_userID, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_rank", &SocialScore::get_rank, kOrvaneInstance, kOrvaneNotVirtual);
}
