/*
 * Sets up a leaderboard query with its defaults, prints its state and registers both the
 * leaderboard and its range type with the managed runtime. One object carries the question (id,
 * scopes, range, user filter) and the answer (scores, local user's score, title, largest range).
 * The constructor gives the arrays and the local score real objects, so they can be read before
 * any scores have arrived.
 */
#include "managed/engine-api/social/SocialLeaderboard.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/social/SocialScore.h"
#include "managed/engine-api/social/SocialTextForm.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/textures/Texture2D.h"

namespace VorelEngine::SocialPlatforms
{
void SocialLeaderboard::ctor()
{
    // Set first, because the local user's score below is built with this id.
    id = OrvaneNewString(SocialTexts::kDefaultLeaderboardId);
    // Starts at rank 1 and takes 10 entries, so it covers ranks 1 to 10.
    range = SocialRange { 1, 10 };
    userScope = 0;
    timeScope = 2;
    m_Loading = false;
    SocialScore* localScore = OrvaneNew<SocialScore>();
    // The score shares the id string as it is now. A later set_id on the leaderboard does not
    // reach it, so its leaderboardID would still be the default one.
    localScore->ctor(id, 0);
    m_LocalUserScore = localScore;
    m_MaxRange = 0;
    // An empty array, so that callers can take its length without a null check.
    m_Scores = OrvaneNewArrayOf<SocialScore*>(0);
    m_Title = OrvaneNewString(SocialTexts::kDefaultLeaderboardId);
    m_UserIDs = OrvaneNewArrayOf<OrvaneString*>(0);
}

OrvaneString* SocialLeaderboard::ToString()
{
    // The labels carry the quotes and brackets, so each value must follow its own label. The range
    // prints its start and count, not its last rank: { 11, 10 } covers ranks 11 to 20 and prints
    // as [11,10]. The two arrays appear as lengths, and a null one counts as 0.
    return JoinParts({ TextPart(SocialTexts::kLeaderboardIdLabel), id, TextPart(SocialTexts::kTitleLabel), m_Title,
        TextPart(SocialTexts::kLoadingLabel), BoxedPart(m_Loading), TextPart(SocialTexts::kRangeLabel), BoxedPart(range.from),
        TextPart(SocialTexts::kRangeSeparator), BoxedPart(range.count), TextPart(SocialTexts::kMaxRangeLabel), BoxedPart(m_MaxRange),
        TextPart(SocialTexts::kScoreCountLabel), BoxedPart(m_Scores != nullptr ? m_Scores->Length() : 0), TextPart(SocialTexts::kUserScopeLabel),
        BoxedPart(userScope), TextPart(SocialTexts::kTimeScopeLabel), BoxedPart(timeScope), TextPart(SocialTexts::kFilterCountLabel),
        BoxedPart(m_UserIDs != nullptr ? m_UserIDs->Length() : 0), TextPart(SocialTexts::kLabelEnd) });
}
}

// Registered as a value type, so get_range hands out a copy; to change the range, pass a whole new
// one to set_range.
ORVANE_CLASS(VorelEngine::SocialPlatforms::SocialRange, "VorelEngine.SocialPlatforms", "SocialRange", kGameCenterModule, System::ValueType)
{
    ORVANE_FIELD(from, kOrvaneFieldPublic);
    ORVANE_FIELD(count, kOrvaneFieldPublic);
}

// Scripts can set the id, scopes and range through this table. The result setters and
// SetUserFilter are not in it and are called from C++.
ORVANE_CLASS(VorelEngine::SocialPlatforms::SocialLeaderboard, "VorelEngine.SocialPlatforms", "SocialLeaderboard", kGameCenterModule, System::Object)
{
    using VorelEngine::SocialPlatforms::SocialLeaderboard;
    ORVANE_FIELD(m_Loading, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LocalUserScore, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MaxRange, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Scores, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Title, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_UserIDs, kOrvaneFieldPrivate);
    ORVANE_FIELD(id, kOrvaneFieldPrivate);
    ORVANE_FIELD(userScope, kOrvaneFieldPrivate);
    ORVANE_FIELD(range, kOrvaneFieldPrivate);
    ORVANE_FIELD(timeScope, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &SocialLeaderboard::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &SocialLeaderboard::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_id", &SocialLeaderboard::get_id, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_id", &SocialLeaderboard::set_id, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_userScope", &SocialLeaderboard::get_userScope, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_userScope", &SocialLeaderboard::set_userScope, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_range", &SocialLeaderboard::get_range, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_range", &SocialLeaderboard::set_range, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_timeScope", &SocialLeaderboard::get_timeScope, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_timeScope", &SocialLeaderboard::set_timeScope, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_loading", &SocialLeaderboard::get_loading, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_localUserScore", &SocialLeaderboard::get_localUserScore, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_maxRange", &SocialLeaderboard::get_maxRange, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_scores", &SocialLeaderboard::get_scores, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_title", &SocialLeaderboard::get_title, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetUserFilter", &SocialLeaderboard::GetUserFilter, kOrvaneInstance, kOrvaneNotVirtual);
}
