#pragma once
// A player as the platform delivers them.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Texture2D;
}

namespace VorelEngine::SocialPlatforms
{
struct SocialUserProfile;
}

namespace VorelEngine::SocialPlatforms::GameCenter
{
struct GcUserProfileData
{
    OrvaneString* userName;
    OrvaneString* userID;
    int32_t isFriend;  // 1 = friend
    Texture2D* image;  // may be null

    SocialUserProfile* ToUserProfile();
    // Stores the profile at `number` when it lies inside the array; otherwise logs and stores nothing.
    void AddToArray(OrvaneArrayOf<SocialUserProfile*>** array, int32_t number);
};
static_assert(sizeof(GcUserProfileData) == 32, "the engine's 32-byte record");
}
