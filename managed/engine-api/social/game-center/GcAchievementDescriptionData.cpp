/*
 * Converts the platform's description record into the object that scripts read, and registers the
 * record, its fields and the conversion with the managed runtime as a value type.
 */
#include "managed/engine-api/social/game-center/GcAchievementDescriptionData.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/social/SocialAchievementDescription.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/textures/Texture2D.h"

namespace VorelEngine::SocialPlatforms::GameCenter
{
SocialAchievementDescription* GcAchievementDescriptionData::ToAchievementDescription()
{
    SocialAchievementDescription* description = OrvaneNew<SocialAchievementDescription>();
    // A null m_Image is passed on as it is. The achieved text goes before the unachieved one; both
    // are strings, so swapping them would still compile. m_Hidden becomes a bool, so 1 and 2 both
    // mean hidden, while m_Points stays a number.
    description->ctor(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden != 0, m_Points);
    return description;
}
}

ORVANE_CLASS(VorelEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData, "VorelEngine.SocialPlatforms.GameCenter",
    "GcAchievementDescriptionData", kGameCenterModule, System::ValueType)
{
    using VorelEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData;
    ORVANE_FIELD(m_Identifier, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Title, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Image, kOrvaneFieldPublic);
    ORVANE_FIELD(m_AchievedDescription, kOrvaneFieldPublic);
    ORVANE_FIELD(m_UnachievedDescription, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Hidden, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Points, kOrvaneFieldPublic);
    ORVANE_METHOD("ToAchievementDescription", &GcAchievementDescriptionData::ToAchievementDescription, kOrvaneInstance, kOrvaneNotVirtual);
}
