/*
 * Starts the local user as signed out and without friends, on top of the default user profile, and
 * registers the class as derived from that profile.
 */
#include "managed/engine-api/social/SocialLocalUser.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/textures/Texture2D.h"

namespace VorelEngine::SocialPlatforms
{
void SocialLocalUser::ctor()
{
    // The qualified name is needed: a bare ctor() would call this method again without end. It
    // fills in the default name, id, state and image.
    SocialUserProfile::ctor();
    m_Friends = OrvaneNewArrayOf<SocialUserProfile*>(0);
    m_Authenticated = false;
    m_Underage = false;
}
}

// The last argument names the profile as base class, so the name, id and image getters are
// registered there and not repeated here.
ORVANE_CLASS(VorelEngine::SocialPlatforms::SocialLocalUser, "VorelEngine.SocialPlatforms", "SocialLocalUser", kGameCenterModule,
    VorelEngine::SocialPlatforms::SocialUserProfile)
{
    using VorelEngine::SocialPlatforms::SocialLocalUser;
    ORVANE_FIELD(m_Friends, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Authenticated, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Underage, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &SocialLocalUser::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_friends", &SocialLocalUser::get_friends, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_authenticated", &SocialLocalUser::get_authenticated, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_underage", &SocialLocalUser::get_underage, kOrvaneInstance, kOrvaneNotVirtual);
}
