/*
 * Gives game centre tests a known starting state and a way to run pending callbacks. SetUp
 * registers the bindings and resets the managed statics; a test then makes requests and calls
 * DeliverAll to receive their results. TearDown resets the scripted kit, drains what is still
 * queued and resets the statics again.
 */
#pragma once
// What the game centre tests share: a test with the scripting fixture, the bindings the platform
// needs and its managed statics as a fresh runtime starts them, the scripted game kit reset after.
#include "Modules/GameCenter/GameCenterAchievements.h"
#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameCenterPlatform.h"
#include "Modules/GameCenter/GcLeaderboard.h"
#include "Modules/GameCenter/GcLocalUser.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/iOS/Games/GameKit.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Graphics/Textures/TextureScripting.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "managed/engine-api/social/game-center/GameCenterPlatform.h"

inline void ResetManagedGameCenterPlatform()
{
    using Platform = VorelEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
    // Class initialisation is forced first, since running it later could overwrite the values
    // assigned here.
    OrvaneEnsureClassInitialized(OrvaneClassOf<Platform>());
    Platform::s_AuthenticateCallback = nullptr;
    Platform::s_ResetAchievements = nullptr;
    Platform::m_LocalUser = nullptr;
    // The arrays and the list start empty, not null, so lengths and counts can be read before any
    // request.
    Platform::s_adCache = OrvaneNewArrayOf<VorelEngine::SocialPlatforms::SocialAchievementDescription*>(0);
    Platform::s_friends = OrvaneNewArrayOf<VorelEngine::SocialPlatforms::SocialUserProfile*>(0);
    Platform::s_users = OrvaneNewArrayOf<VorelEngine::SocialPlatforms::SocialUserProfile*>(0);
    Platform::m_GcBoards = System::Collections::Generic::List<VorelEngine::SocialPlatforms::GameCenter::GcLeaderboard*>::New();
}

class GameCenterTestBase : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        RegisterDebugBindings();
        RegisterTextureScriptingBindings();
        RegisterGameCenterPlatformBindings();
        RegisterGameCenterAchievementBindings();
        RegisterGameCenterLeaderboardBindings();
        GameCenter::GcLocalUser::ForgetInstance();
        ResetManagedGameCenterPlatform();
    }

    void TearDown() override
    {
        ResetScriptedGameKit();
        ResetHostConfiguration();
        GameCenter::GcLocalUser::ForgetInstance();
        ForgetGameCenterAchievementCache();
        // Leftover callbacks run while the scripting runtime still exists and before the statics
        // are reset, because they may write to those statics.
        for (int frame = 0; frame < 16; ++frame)
            ExecuteGameCenterCallbacks();
        ResetManagedGameCenterPlatform();
        TextureDeviceTest::TearDown();
    }

    // Waits for the game kit's completions, then runs frames until the queue is empty.
    void DeliverAll()
    {
        // Waiting comes first: a completion that arrived after the frames below would stay
        // undelivered.
        WaitForGameKitCompletions();
        for (int frame = 0; frame < 8; ++frame)
            ExecuteGameCenterCallbacks();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both can use managed
    // objects.
    ScopedFixtureMonoManager m_Scripting;
};
