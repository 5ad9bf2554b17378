/*
 * Builds user profiles, prints them and registers the class with the managed runtime. The
 * parameterless constructor gives a placeholder user with an image of its own; the other takes
 * every field from the caller. SocialLocalUser builds on the placeholder form and is registered
 * with this class as its base.
 */
#include "managed/engine-api/social/SocialUserProfile.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/social/SocialTextForm.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/textures/Texture2D.h"

namespace VorelEngine::SocialPlatforms
{
void SocialUserProfile::ctor()
{
    m_UserName = OrvaneNewString(SocialTexts::kDefaultUserName);
    m_ID = OrvaneNewString(SocialTexts::kInitialUserId);
    m_IsFriend = false;
    m_State = 3;
    // Each default profile allocates its own 32 by 32 texture, so get_image is not null for it.
    Texture2D* image = OrvaneNew<Texture2D>();
    image->ctor(32, 32);
    m_Image = image;
}

// Stores the image as given, so a null image stays null and gets no placeholder.
void SocialUserProfile::ctor(OrvaneString* name, OrvaneString* id, bool isFriend, int32_t state, Texture2D* image)
{
    m_UserName = name;
    m_ID = id;
    m_IsFriend = isFriend;
    m_State = state;
    m_Image = image;
}

OrvaneString* SocialUserProfile::ToString()
{
    // A default profile reads 0 - Uninitialized - False - 3. The state shows as a bare number
    // because it is boxed as an int32_t, and the image is left out.
    return JoinParts({ m_ID, TextPart(SocialTexts::kSeparator), m_UserName, TextPart(SocialTexts::kSeparator), BoxedPart(m_IsFriend),
        TextPart(SocialTexts::kSeparator), BoxedPart(m_State) });
}
}

ORVANE_CLASS(VorelEngine::SocialPlatforms::SocialUserProfile, "VorelEngine.SocialPlatforms", "SocialUserProfile", kGameCenterModule, System::Object)
{
    using VorelEngine::SocialPlatforms::SocialUserProfile;
    ORVANE_FIELD(m_UserName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ID, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IsFriend, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_State, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Image, kOrvaneFieldPrivate);
    // The cast chooses the parameterless overload, the one of the two that is registered.
    ORVANE_METHOD(".ctor", static_cast<void (SocialUserProfile::*)()>(&SocialUserProfile::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &SocialUserProfile::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_userName", &SocialUserProfile::get_userName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_id", &SocialUserProfile::get_id, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isFriend", &SocialUserProfile::get_isFriend, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_state", &SocialUserProfile::get_state, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_image", &SocialUserProfile::get_image, kOrvaneInstance, kOrvaneNotVirtual);
}
