/*
 * Converts the platform's achievement record into the achievement object that scripts receive, and
 * registers the record with the managed runtime as a value type.
 */
#include "managed/engine-api/social/game-center/GcAchievementData.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/social/SocialAchievement.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/social/game-center/GcDates.h"

namespace VorelEngine::SocialPlatforms::GameCenter
{
SocialAchievement* GcAchievementData::ToAchievement()
{
    SocialAchievement* achievement = OrvaneNew<SocialAchievement>();
    // The completed flag comes from m_Completed alone, not from the percentage: a record with 100
    // percent and m_Completed 0 gives an achievement that is not completed. Any non-zero flag,
    // negative ones included, counts as true.
    achievement->ctor(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0, DateFromPlatformSeconds(m_LastReportedDate));
    return achievement;
}
}

ORVANE_CLASS(VorelEngine::SocialPlatforms::GameCenter::GcAchievementData, "VorelEngine.SocialPlatforms.GameCenter", "GcAchievementData",
    kGameCenterModule, System::ValueType)
{
    using VorelEngine::SocialPlatforms::GameCenter::GcAchievementData;
    ORVANE_FIELD(m_Identifier, kOrvaneFieldPublic);
    ORVANE_FIELD(m_PercentCompleted, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Completed, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Hidden, kOrvaneFieldPublic);
    ORVANE_FIELD(m_LastReportedDate, kOrvaneFieldPublic);
    ORVANE_METHOD("ToAchievement", &GcAchievementData::ToAchievement, kOrvaneInstance, kOrvaneNotVirtual);
}
