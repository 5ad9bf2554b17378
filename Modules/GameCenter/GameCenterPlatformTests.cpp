#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameCenterPlatform.h"
#include "Modules/GameCenter/GcLocalUser.h"
#include "Platform/iOS/GameKit.h"
#include "Platform/iOS/HostConfiguration.h"
#include "Platform/iOS/UIView.h"
#include "Platform/iOS/UIViewController.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/TextureTestDevice.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
std::vector<std::string>& Calls()
{
    return GetManagedModuleFixtureCalls().gameCenterCalls;
}

std::string Utf8(ScriptingStringPtr text)
{
    return ScriptingStringToUTF8(text).c_str();
}

class GameCenterPlatformTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        GameCenter::GcLocalUser::ForgetInstance();
    }

    void TearDown() override
    {
        ResetScriptedGameKit();
        ResetHostConfiguration();
        GameCenter::GcLocalUser::ForgetInstance();
        for (int frame = 0; frame < 16; ++frame)
            ExecuteGameCenterCallbacks();
        TextureDeviceTest::TearDown();
    }

    ScopedFixtureMonoManager m_Scripting;
};

std::shared_ptr<GKPlayer> ScriptedPlayer(const char* alias, const char* id, int32_t photoSize)
{
    auto player = std::make_shared<GKPlayer>();
    player->alias = alias;
    player->playerID = id;
    if (photoSize > 0)
        player->photo = MakeScriptedPhoto(photoSize, photoSize, 0x3366CCFFu);
    return player;
}

ScriptingArrayPtr StringArray(std::initializer_list<const char*> texts)
{
    std::vector<ScriptingObjectPtr> strings;
    for (const char* text : texts)
        strings.push_back(reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(text)));
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingObjectClass(strings.front()), sizeof(void*), static_cast<int32_t>(strings.size()));
    for (size_t index = 0; index < strings.size(); ++index)
        SetScriptingArrayElementPointer(array, static_cast<int32_t>(index), strings[index]);
    return array;
}

// The scripted framework is present and the local user looks again.
class GameKitTest : public GameCenterPlatformTest
{
protected:
    void SetUp() override
    {
        GameCenterPlatformTest::SetUp();
        GetHostConfiguration().gameKitAvailable = true;
        GameCenter::GcLocalUser::ForgetInstance();
    }

    // Runs frames until the queue is empty, the photo completions included.
    void DeliverAll()
    {
        WaitForGameKitCompletions();
        for (int frame = 0; frame < 8; ++frame)
            ExecuteGameCenterCallbacks();
    }
};

TEST_F(GameKitTest, ThreeFriendsFillTheirRecordsThenPhotosInCompletionOrderThenOneTrigger)
{
    GameKitScript& script = GetGameKitScript();
    script.friends = { ScriptedPlayer("Ann", "G:1", 10), ScriptedPlayer("Bo", "G:2", 20), ScriptedPlayer("", "G:3", 0) };
    script.friends[2]->photoFails = true;
    script.holdPhotos = true;
    GameCenterPlatformBindings::LoadFriends(CreateScriptingString("friends"));
    WaitForGameKitCompletions();
    ReleaseHeldPhotos({ 2, 0, 1 });
    WaitForGameKitCompletions();
    const std::vector<std::string> filled = {
        "ClearFriends(3)",
        "SetFriends(Ann, G:1, 1, 76x76, 0)",
        "SetFriends(Bo, G:2, 1, 76x76, 1)",
        "SetFriends(null, G:3, 1, 76x76, 2)",
        "SetFriendImage(76x76, 2)",
        "SetFriendImage(10x10, 0)",
        "SetFriendImage(20x20, 1)",
    };
    EXPECT_EQ(Calls(), filled);
    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    std::vector<std::string> delivered = filled;
    delivered.push_back("TriggerFriendsCallbackWrapper(friends, 1)");
    EXPECT_EQ(Calls(), delivered);
}

TEST_F(GameKitTest, FriendAndUserLoadsThatFailOrFindNobodyStillTrigger)
{
    struct Case
    {
        const char* name;
        bool friendPlayers;  // the newer friend request exists
        bool friendsFail;
        bool loadUsers;      // ask for users instead of friends
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "friend players fail", true, true, false, { "ClearFriends(0)", "TriggerFriendsCallbackWrapper(callback, 1)" } },
        { "friend ids fail", false, true, false, { "TriggerFriendsCallbackWrapper(callback, 1)" } },
        { "no user ids", true, false, true, { "TriggerUsersCallbackWrapper(callback)" } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Calls().clear();
        GKLocalPlayerInstance()->respondsToLoadFriendPlayers = test.friendPlayers;
        GetGameKitScript().friendPlayersFail = test.friendsFail;
        GetGameKitScript().friendIdentifiersFail = test.friendsFail;
        if (test.loadUsers)
            GameCenterPlatformBindings::Internal_LoadUsers(nullptr, CreateScriptingString("callback"));
        else
            GameCenterPlatformBindings::LoadFriends(CreateScriptingString("callback"));
        WaitForGameKitCompletions();
        EXPECT_EQ(Calls().size(), test.expected.size() - 1);
        DeliverAll();
        EXPECT_EQ(Calls(), test.expected);
    }
}

TEST_F(GameKitTest, UsersAreMarkedFriendsByTheFriendListOrByTheirOwnTest)
{
    GameKitScript& script = GetGameKitScript();
    script.friends = { ScriptedPlayer("Ann", "G:1", 0) };
    script.knownPlayers = { ScriptedPlayer("Cy", "G:9", 12) };
    script.knownPlayers[0]->isFriend = true;
    for (bool friendPlayers : { true, false })
    {
        SCOPED_TRACE(friendPlayers);
        Calls().clear();
        GKLocalPlayerInstance()->respondsToLoadFriendPlayers = friendPlayers;
        ScriptingArrayPtr ids = StringArray({ "G:1", "G:9" });
        GameCenterPlatformBindings::Internal_LoadUsers(ids, CreateScriptingString("users"));
        DeliverAll();
        // The friend list knows Ann only; the older per-player test says Cy is a friend.
        const std::string annIsFriend = friendPlayers ? "1" : "0";
        const std::string cyIsFriend = friendPlayers ? "0" : "1";
        const std::vector<std::string> expected = {
            "ClearUsers(2)",
            "SetUser(Ann, G:1, " + annIsFriend + ", 76x76, 0)",
            "SetUser(Cy, G:9, " + cyIsFriend + ", 76x76, 1)",
            "SetUserImage(0x0, 0)",
            "SetUserImage(12x12, 1)",
            "TriggerUsersCallbackWrapper(users)",
        };
        EXPECT_EQ(Calls(), expected);
    }
}

TEST_F(GameKitTest, OverlappingRequestsEachTriggerAfterTheirOwnPhotos)
{
    GameKitScript& script = GetGameKitScript();
    script.friends = { ScriptedPlayer("Ann", "G:1", 4), ScriptedPlayer("Bo", "G:2", 4), ScriptedPlayer("Di", "G:3", 4) };
    script.knownPlayers = { ScriptedPlayer("Cy", "G:9", 4), ScriptedPlayer("Ed", "G:8", 4) };
    script.holdPhotos = true;
    GKLocalPlayerInstance()->respondsToLoadFriendPlayers = false;
    GameCenterPlatformBindings::LoadFriends(CreateScriptingString("friends"));
    WaitForGameKitCompletions();
    ScriptingArrayPtr ids = StringArray({ "G:9", "G:8" });
    GameCenterPlatformBindings::Internal_LoadUsers(ids, CreateScriptingString("users"));
    WaitForGameKitCompletions();

    // Held in request order: the three friends' photos, then the two users'.
    auto triggers = [] {
        std::vector<std::string> found;
        for (const std::string& call : Calls())
        {
            if (call.rfind("Trigger", 0) == 0)
                found.push_back(call);
        }
        return found;
    };
    ReleaseHeldPhotos({ 0, 3 });
    DeliverAll();
    EXPECT_TRUE(triggers().empty());
    ReleaseHeldPhotos({ 1, 4 });
    DeliverAll();
    EXPECT_EQ(triggers(), std::vector<std::string> { "TriggerUsersCallbackWrapper(users)" });
    ReleaseHeldPhotos({ 2 });
    DeliverAll();
    const std::vector<std::string> expected = { "TriggerUsersCallbackWrapper(users)", "TriggerFriendsCallbackWrapper(friends, 1)" };
    EXPECT_EQ(triggers(), expected);
}

TEST_F(GameKitTest, LoginViewThenSuccessStoresThePhotoBeforeTheQueuedResult)
{
    using namespace GameCenterPlatformBindings;
    GKLocalPlayer& player = *GKLocalPlayerInstance();
    player.player = ScriptedPlayer("Me", "G:0", 30);
    Authenticate();
    EXPECT_EQ(player.authenticateHandlerInstalls, 1);
    EXPECT_FALSE(GetAuthenticated());

    // The login view is presented from the key window's root controller.
    auto window = std::make_shared<UIWindow>(CGRect { { 0, 0 }, { 375, 667 } });
    auto root = std::make_shared<UIViewController>();
    window->SetRootViewController(root);
    window->MakeKeyAndVisible();
    std::shared_ptr<UIViewController> loginView = DeliverScriptedLoginView();
    EXPECT_EQ(root->PresentedViewController(), loginView);
    EXPECT_EQ(ScriptedLoginViews().size(), 1u);
    DeliverScriptedAuthentication(true, nullptr);
    WaitForGameKitCompletions();
    EXPECT_TRUE(Calls().empty());
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(1, null)" });
    EXPECT_TRUE(GetAuthenticated());
    EXPECT_EQ(Utf8(Internal_UserName()), "Me");
    EXPECT_EQ(Utf8(Internal_UserID()), "G:0");

    // The photo is kept and answered again.
    ScriptingObjectPtr image = GetUserImage();
    EXPECT_EQ(GetUserImage(), image);
    EXPECT_EQ(static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(image))->GetDataWidth(), 30);

    // Already authenticated: answered at once, no new handler.
    Calls().clear();
    Authenticate();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(1, null)" });
    EXPECT_EQ(player.authenticateHandlerInstalls, 1);
    ResetUIKit();
}

TEST_F(GameKitTest, RefusedLoginQueuesTheErrorAndAuthenticatedWithoutPhotoKeepsOnePlaceholder)
{
    using namespace GameCenterPlatformBindings;
    Authenticate();
    DeliverScriptedAuthentication(false, "The user cancelled.");
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(0, The user cancelled.)" });

    GKLocalPlayerInstance()->authenticated = true;
    ScriptingObjectPtr image = GetUserImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(GetUserImage(), image);
    EXPECT_EQ(static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(image))->GetDataWidth(), 76);
}

TEST_F(GameCenterPlatformTest, WithoutGameKit_AuthenticateAnswersNotSupportedAtOnceAndQueriesAnswerEmpty)
{
    using namespace GameCenterPlatformBindings;
    Authenticate();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(0, GameCenter is not supported)" });
    EXPECT_FALSE(GetAuthenticated());
    EXPECT_FALSE(GetIsUnderage());
    EXPECT_EQ(Utf8(Internal_UserName()), "");
    EXPECT_EQ(Utf8(Internal_UserID()), "");

    // Each call makes a new blank 76 x 76 texture.
    ScriptingObjectPtr first = GetUserImage();
    ScriptingObjectPtr second = GetUserImage();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    Texture2D* texture = static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(second));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 76);
    EXPECT_EQ(texture->GetDataHeight(), 76);
    GameCenter::GcLocalUser::GetInstance().SetImage(nullptr);
    for (ScriptingObjectPtr image : { first, second })
        Object::DestroySingleObject(static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(image)));

    // Other requests deliver nothing, now or in later frames.
    Calls().clear();
    LoadFriends(CreateScriptingString("friends"));
    Internal_LoadUsers(nullptr, CreateScriptingString("users"));
    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameCenterPlatformTest, QueuedCallbacksArriveOnePerFrameOldestFirstPastAThrowingOne)
{
    ScriptingArguments failed;
    failed.AddInt(0);
    failed.AddString("first");
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, failed);
    ScriptingGCHandle callback;
    GCHandle::AcquireStrong(callback, CreateScriptingString("users callback"));
    QueueGameCenterCallback("TriggerUsersCallbackWrapper", callback, ScriptingArguments {});
    ScriptingArguments succeeded;
    succeeded.AddInt(1);
    succeeded.AddManagedString(nullptr);
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, succeeded);
    EXPECT_TRUE(Calls().empty());
    ForceGarbageCollection();

    GetManagedModuleFixtureCalls().gameCenterThrowingMethod = "AuthenticateCallbackWrapper";
    LogRecorder log;
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(0, first)" });
    EXPECT_FALSE(log.OfType(kLogTypeException).empty());
    GetManagedModuleFixtureCalls().gameCenterThrowingMethod.clear();

    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    const std::vector<std::string> expected = {
        "AuthenticateCallbackWrapper(0, first)",
        "TriggerUsersCallbackWrapper(users callback)",
        "AuthenticateCallbackWrapper(1, null)",
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(GameCenterPlatformTest, RecordFillingCallsFromAPlatformThreadRunAtOnceAttached)
{
    std::thread completion([] {
        ScriptingArguments count;
        count.AddInt(3);
        InvokeGameCenterCallback("ClearUsers", count);
    });
    completion.join();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ClearUsers(3)" });
}
}
