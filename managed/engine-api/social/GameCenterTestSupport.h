/*
 * Puts the static state of the game centre platform class back to empty values, so that callbacks,
 * users or friends left by one test are not seen by the next.
 */
#pragma once
// What the game centre tests share: the platform's statics as a fresh runtime starts them.
#include "Platform/ManagedRuntime/ClassLibrary/List.h"
#include "Platform/ManagedRuntime/OrvaneClass.h"
#include "managed/engine-api/social/GameCenterPlatform.h"

inline void ResetManagedGameCenterPlatform()
{
    using Platform = VorelEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
    // Comes before the assignments, so that class initialization cannot run later and replace
    // them.
    OrvaneEnsureClassInitialized(OrvaneClassOf<Platform>());
    Platform::s_AuthenticateCallback = nullptr;
    Platform::s_ResetAchievements = nullptr;
    Platform::m_LocalUser = nullptr;
    // Empty arrays, not null, so a length can be read before anything is loaded.
    Platform::s_adCache = OrvaneNewArrayOf<VorelEngine::SocialPlatforms::SocialAchievementDescription*>(0);
    Platform::s_friends = OrvaneNewArrayOf<VorelEngine::SocialPlatforms::SocialUserProfile*>(0);
    Platform::s_users = OrvaneNewArrayOf<VorelEngine::SocialPlatforms::SocialUserProfile*>(0);
    Platform::m_GcBoards = System::Collections::Generic::List<VorelEngine::SocialPlatforms::GameCenter::GcLeaderboard*>::New();
}
