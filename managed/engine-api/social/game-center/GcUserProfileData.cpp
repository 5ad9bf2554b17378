/*
 * Converts a player record into a user profile and can store it in a caller's array, then
 * registers the record with the managed runtime as a value type.
 */
#include "managed/engine-api/social/game-center/GcUserProfileData.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/engine-api/social/SocialUserProfile.h"

namespace VorelEngine::SocialPlatforms::GameCenter
{
SocialUserProfile* GcUserProfileData::ToUserProfile()
{
    SocialUserProfile* profile = OrvaneNew<SocialUserProfile>();
    // Only 1 marks a friend; a value of 2 gives false. The 3 is the same for every profile and
    // does not come from the record.
    profile->ctor(userName, userID, isFriend == 1, 3, image);
    return profile;
}

void GcUserProfileData::AddToArray(OrvaneArrayOf<SocialUserProfile*>** array, int32_t number)
{
    // A missing array raises, whereas a bad index is only logged.
    if (*array == nullptr)
        OrvaneRaiseNullReference();
    // For an array of length 3, indices 0 to 2 are stored and -1 or 3 is refused, before any
    // profile is created.
    if (number < 0 || number >= (*array)->Length())
    {
        Debug::Log(OrvaneNewString(SocialTexts::kIndexOutOfRange));
        return;
    }
    (**array)[number] = ToUserProfile();
}
}

ORVANE_CLASS(VorelEngine::SocialPlatforms::GameCenter::GcUserProfileData, "VorelEngine.SocialPlatforms.GameCenter", "GcUserProfileData",
    kGameCenterModule, System::ValueType)
{
    using VorelEngine::SocialPlatforms::GameCenter::GcUserProfileData;
    ORVANE_FIELD(userName, kOrvaneFieldPublic);
    ORVANE_FIELD(userID, kOrvaneFieldPublic);
    ORVANE_FIELD(isFriend, kOrvaneFieldPublic);
    ORVANE_FIELD(image, kOrvaneFieldPublic);
    ORVANE_METHOD("ToUserProfile", &GcUserProfileData::ToUserProfile, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddToArray", &GcUserProfileData::AddToArray, kOrvaneInstance, kOrvaneNotVirtual);
}
