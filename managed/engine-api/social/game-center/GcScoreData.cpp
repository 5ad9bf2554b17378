/*
 * Turns one score record from the platform into the score object that scripts receive, and
 * registers the record with the managed runtime as a value type.
 */
#include "managed/engine-api/social/game-center/GcScoreData.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/social/SocialScore.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/social/game-center/GcDates.h"

namespace VorelEngine::SocialPlatforms::GameCenter
{
SocialScore* GcScoreData::ToScore()
{
    SocialScore* score = OrvaneNew<SocialScore>();
    // The constructor's order differs from the record's: player id and date come before the
    // formatted value. Player id and formatted value are both strings, so exchanging them would
    // compile unnoticed.
    score->ctor(m_Category, m_Value, m_PlayerID, DateFromPlatformSeconds(m_Date), m_FormattedValue, m_Rank);
    return score;
}
}

ORVANE_CLASS(VorelEngine::SocialPlatforms::GameCenter::GcScoreData, "VorelEngine.SocialPlatforms.GameCenter", "GcScoreData", kGameCenterModule,
    System::ValueType)
{
    using VorelEngine::SocialPlatforms::GameCenter::GcScoreData;
    ORVANE_FIELD(m_Category, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Value, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Date, kOrvaneFieldPublic);
    ORVANE_FIELD(m_FormattedValue, kOrvaneFieldPublic);
    ORVANE_FIELD(m_PlayerID, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Rank, kOrvaneFieldPublic);
    ORVANE_METHOD("ToScore", &GcScoreData::ToScore, kOrvaneInstance, kOrvaneNotVirtual);
}
