/*
 * Runs the managed Game Center bindings against a scripted GameKit and checks what scripts get
 * back. A test loads its answers into GetGameKitScript(), calls a binding with a named recording
 * delegate, lets the framework finish with WaitForGameKitCompletions, and then steps frames with
 * ExecuteGameCenterCallbacks or DeliverAll. The recorders turn what arrives into one line of text
 * in s_Calls, and the expectations compare those lines. Where a check sits between these steps
 * matters: a line seen before a frame was delivered straight from the completion, a later one came
 * through the queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Modules/GameCenter/GameCenterAchievements.h"
#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameCenterPlatform.h"
#include "Modules/GameCenter/GcLeaderboard.h"
#include "Modules/GameCenter/GcLocalUser.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/iOS/Games/GameKit.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "Platform/iOS/UIKit/UIViewController.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Graphics/Textures/TextureScripting.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "managed/engine-api/social/game-center/GameCenterPlatform.h"
#include "managed/engine-api/social/game-center/GameCenterTestSupport.h"
#include "managed/engine-api/social/game-center/GcLeaderboard.h"
#include "managed/engine-api/social/SocialAchievement.h"
#include "managed/engine-api/social/SocialAchievementDescription.h"
#include "managed/engine-api/social/SocialLeaderboard.h"
#include "managed/engine-api/social/SocialLocalUser.h"
#include "managed/engine-api/social/SocialScore.h"
#include "managed/engine-api/social/SocialTexts.h"

namespace
{
using Platform = VorelEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using VorelEngine::SocialPlatforms::SocialAchievement;
using VorelEngine::SocialPlatforms::SocialAchievementDescription;
using VorelEngine::SocialPlatforms::SocialLeaderboard;
using VorelEngine::SocialPlatforms::SocialLocalUser;
using VorelEngine::SocialPlatforms::SocialScore;
using VorelEngine::SocialPlatforms::SocialUserProfile;
using LeaderboardQuery = VorelEngine::SocialPlatforms::GameCenter::GcLeaderboard;

// What the managed callbacks handed to the platform received, one line each.
std::vector<std::string> s_Calls;
// The list is global and outlives a test, so the fixture empties it in SetUp and tests with
// several cases empty it again between them.
std::vector<std::string>& Calls() { return s_Calls; }

// Goes through c_str to get a std::string whatever string type the conversion returns, so the text
// ends at the first zero byte.
std::string Utf8(ScriptingStringPtr text)
{
    return ScriptingStringToUTF8(text).c_str();
}

// Null gets its own text so that it can be told from an empty string. The friend scripted with an
// empty alias, for instance, is expected as "null".
std::string Text(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : "null"; }

// An image as its size, "null" when absent.
std::string ImageText(VorelEngine::Texture2D* image)
{
    if (image == nullptr)
        return "null";
    // The managed image is only a wrapper; its size is read from the native texture it points to.
    // A wrapper without a native texture reads as "object", which keeps it apart from a null
    // image.
    const Texture2D* texture = static_cast<const Texture2D*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(image)));
    return texture != nullptr ? std::to_string(texture->GetDataWidth()) + "x" + std::to_string(texture->GetDataHeight()) : "object";
}

// A tick is 100 ns, so 10,000,000 of them make a second. The integer division drops any fraction
// of a second.
int64_t Seconds(System::DateTime date) { return (date.get_Ticks() - System::DateTime::kUnixEpochTicks) / 10000000; }

std::string Number(double value)
{
    // std::to_string writes six decimals, so 12.5 starts as "12.500000" and ends as "12.5". For
    // 100 the zeros are stripped only back to the point, giving "100.", and the point is then
    // removed; without it in the way the zeros of 100 itself would go too.
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Joins the described elements with "; " inside brackets. A null array gives "null", an empty one
// "[]" and a null element "-", so an expectation can tell a cleared array from one with unfilled
// slots.
template<class Element, class Describe>
std::string ArrayText(OrvaneArrayOf<Element*>* array, Describe describe)
{
    if (array == nullptr)
        return "null";
    std::string text = "[";
    for (int32_t index = 0; index < array->Length(); ++index)
    {
        Element* element = array->Elements()[index];
        text += (index > 0 ? "; " : "") + (element != nullptr ? describe(*element) : std::string("-"));
    }
    return text + "]";
}

// Each profile reads as name, id, friend flag and image size, as in "Ann G:1 1 10x10". The state
// is left out, so these expectations do not cover it.
std::string Profiles(OrvaneArrayOf<SocialUserProfile*>* profiles)
{
    return ArrayText(profiles, [](SocialUserProfile& profile) {
        return Text(profile.get_userName()) + " " + Text(profile.get_id()) + " " + (profile.get_isFriend() ? "1" : "0") + " " + ImageText(profile.get_image());
    });
}

// The order is id, title, image, achieved text, unachieved text, hidden flag, points, as in "A
// First 8x8 Did it Do it 0 10".
std::string Descriptions(OrvaneArrayOf<SocialAchievementDescription*>* descriptions)
{
    return ArrayText(descriptions, [](SocialAchievementDescription& description) {
        return Text(description.get_id()) + " " + Text(description.get_title()) + " " + ImageText(description.get_image()) + " "
            + Text(description.get_achievedDescription()) + " " + Text(description.get_unachievedDescription()) + " "
            + (description.get_hidden() ? "1" : "0") + " " + std::to_string(description.get_points());
    });
}

// The order is id, percent, completed flag, hidden flag and last report in Unix seconds. "B 12.5 0
// 1 1600000000" is a hidden achievement at 12.5 percent that is not completed.
std::string Achievements(OrvaneArrayOf<SocialAchievement*>* achievements)
{
    return ArrayText(achievements, [](SocialAchievement& achievement) {
        return Text(achievement.get_id()) + " " + Number(achievement.get_percentCompleted()) + " " + (achievement.get_completed() ? "1" : "0") + " "
            + (achievement.get_hidden() ? "1" : "0") + " " + std::to_string(Seconds(achievement.get_lastReportedDate()));
    });
}

// The order is leaderboard id, value, date in Unix seconds, formatted value, user id, rank. Kept
// apart from Scores because the leaderboard test also prints the local user's single score with
// it.
std::string ScoreText(SocialScore& score)
{
    return Text(score.get_leaderboardID()) + " " + std::to_string(score.get_value()) + " " + std::to_string(Seconds(score.get_date())) + " "
        + Text(score.get_formattedValue()) + " " + Text(score.get_userID()) + " " + std::to_string(score.get_rank());
}

std::string Scores(OrvaneArrayOf<SocialScore*>* scores) { return ArrayText(scores, ScoreText); }

// The callbacks: each delegate's target is its name.
void RecordSuccess(OrvaneString* name, bool success) { s_Calls.push_back(Text(name) + "(" + (success ? "1" : "0") + ")"); }
// A null error is printed as well, so a successful login reads "auth(1, null)".
void RecordAuthentication(OrvaneString* name, bool success, OrvaneString* error)
{
    s_Calls.push_back(Text(name) + "(" + (success ? "1" : "0") + ", " + Text(error) + ")");
}
// The array is turned into text while the callback runs, so later changes to the shared array
// cannot alter a line already recorded. The other array recorders work the same way.
void RecordUsers(OrvaneString* name, OrvaneArrayOf<SocialUserProfile*>* users) { s_Calls.push_back(Text(name) + "(" + Profiles(users) + ")"); }
void RecordDescriptions(OrvaneString* name, OrvaneArrayOf<SocialAchievementDescription*>* descriptions)
{
    s_Calls.push_back(Text(name) + "(" + Descriptions(descriptions) + ")");
}
void RecordAchievements(OrvaneString* name, OrvaneArrayOf<SocialAchievement*>* achievements)
{
    s_Calls.push_back(Text(name) + "(" + Achievements(achievements) + ")");
}
void RecordScores(OrvaneString* name, OrvaneArrayOf<SocialScore*>* scores) { s_Calls.push_back(Text(name) + "(" + Scores(scores) + ")"); }
// Records its name before raising, so a test can see that it was reached even though it never
// returns normally.
void ThrowOnAuthentication(OrvaneString* name, bool, OrvaneString*)
{
    s_Calls.push_back(Text(name));
    System::RaiseNew<System::InvalidOperationException>("callback failed");
}

// The name is created as a managed string and bound as the delegate's target, which the recorder
// then receives as its first parameter. The factories below do the same for their own delegate
// types.
Platform::SuccessCallback* Success(const char* name) { return OrvaneNewDelegate<Platform::SuccessCallback>(OrvaneNewString(name), &RecordSuccess); }
Platform::AuthenticateCallback* Authentication(const char* name)
{
    return OrvaneNewDelegate<Platform::AuthenticateCallback>(OrvaneNewString(name), &RecordAuthentication);
}
Platform::UsersCallback* Users(const char* name) { return OrvaneNewDelegate<Platform::UsersCallback>(OrvaneNewString(name), &RecordUsers); }
Platform::DescriptionsCallback* DescriptionsTo(const char* name)
{
    return OrvaneNewDelegate<Platform::DescriptionsCallback>(OrvaneNewString(name), &RecordDescriptions);
}
Platform::AchievementsCallback* AchievementsTo(const char* name)
{
    return OrvaneNewDelegate<Platform::AchievementsCallback>(OrvaneNewString(name), &RecordAchievements);
}
Platform::ScoresCallback* ScoresTo(const char* name) { return OrvaneNewDelegate<Platform::ScoresCallback>(OrvaneNewString(name), &RecordScores); }
// The bindings take a ScriptingObjectPtr while the class library uses OrvaneObject; both name the
// same object, so only the pointer type changes.
ScriptingObjectPtr Object(OrvaneObject* object) { return reinterpret_cast<ScriptingObjectPtr>(object); }

// Base for the tests that run without GameKit; GameKitTest derives from it and switches the
// scripted framework on.
class GameCenterPlatformTest : public GameCenterTestBase
{
protected:
    void SetUp() override
    {
        GameCenterTestBase::SetUp();
        Calls().clear();
    }

    Platform* NewPlatform() { return OrvaneNew<Platform>(); }
};

// A size of 0 leaves the player without a photo. Photos are square and tests often give each
// player a different size, so the size alone shows whose photo ended up in which record.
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
    // The element class is taken from the first string, so the list must hold at least one text.
    // Tests that want no ids pass a null array instead.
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
        // Has to follow the flag, so that the next local user instance is created while GameKit is
        // reported as available.
        GameCenter::GcLocalUser::ForgetInstance();
    }
};

// Follows one friend request through its stages: records with placeholder images as soon as the
// list arrives, then each photo in its own record, then a single queued callback once the last
// photo is answered.
TEST_F(GameKitTest, FriendsFillTheirRecordsAtOnceThenTheirPhotosThenOneTrigger)
{
    GameKitScript& script = GetGameKitScript();
    // The photo sizes differ so that a photo landing in the wrong record would show. The third
    // player's photo fails and the alias is empty, which covers both gaps in one record.
    script.friends = { ScriptedPlayer("Ann", "G:1", 10), ScriptedPlayer("Bo", "G:2", 20), ScriptedPlayer("", "G:3", 0) };
    script.friends[2]->photoFails = true;
    script.holdPhotos = true;
    GameCenterPlatformBindings::LoadFriends(Object(Success("friends")));
    WaitForGameKitCompletions();
    EXPECT_EQ(Profiles(Platform::s_friends), "[Ann G:1 1 76x76; Bo G:2 1 76x76; null G:3 1 76x76]");
    // Answered out of order, the failing photo first. The failure leaves the 76x76 placeholder in
    // place but still counts as an answer, otherwise the callback would never be triggered.
    ReleaseHeldPhotos({ 2, 0, 1 });
    WaitForGameKitCompletions();
    EXPECT_EQ(Profiles(Platform::s_friends), "[Ann G:1 1 10x10; Bo G:2 1 20x20; null G:3 1 76x76]");
    // Even with every photo answered the callback is only queued; it takes a frame to reach the
    // script.
    EXPECT_TRUE(Calls().empty());
    ExecuteGameCenterCallbacks();
    // A second frame would expose a second trigger, which could otherwise stay unnoticed in the
    // queue.
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "friends(1)" });
    // Compares pointers: the local user shares the platform's friends array and does not hold a
    // copy.
    EXPECT_EQ(Platform::m_LocalUser->get_friends(), Platform::s_friends);
}

// A script waiting for an answer must get one even when there is nothing to deliver. A failed
// friend request is still reported as callback(1), so success here does not mean that friends were
// found.
TEST_F(GameKitTest, FriendAndUserLoadsThatFailOrFindNobodyStillTrigger)
{
    struct Case
    {
        const char* name;
        bool friendPlayers;  // the newer friend request exists
        bool friendsFail;
        bool loadUsers;      // ask for users instead of friends
        const char* expected;
        int32_t friendCount;  // the friends array after the answer
    };
    // The two friend rows differ in what happens to the old array: a failed friend-player request
    // empties it, from 2 to 0, while a failed request for friend ids leaves its 2 slots alone.
    const Case cases[] = {
        { "friend players fail", true, true, false, "callback(1)", 0 },
        { "friend ids fail", false, true, false, "callback(1)", 2 },
        { "no user ids", true, false, true, "users([])", 2 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Calls().clear();
        // Two empty slots serve as a marker, so that the length afterwards shows whether the array
        // was cleared or left untouched.
        Platform::s_friends = OrvaneNewArrayOf<SocialUserProfile*>(2);
        GKLocalPlayerInstance()->respondsToLoadFriendPlayers = test.friendPlayers;
        // Both failures are set together, so whichever kind of request the case selects is the one
        // that fails.
        GetGameKitScript().friendPlayersFail = test.friendsFail;
        GetGameKitScript().friendIdentifiersFail = test.friendsFail;
        if (test.loadUsers)
            GameCenterPlatformBindings::Internal_LoadUsers(nullptr, Object(Users("users")));
        else
            GameCenterPlatformBindings::LoadFriends(Object(Success("callback")));
        WaitForGameKitCompletions();
        EXPECT_TRUE(Calls().empty());
        DeliverAll();
        EXPECT_EQ(Calls(), std::vector<std::string> { test.expected });
        EXPECT_EQ(Platform::s_friends->Length(), test.friendCount);
    }
}

// The same two players are loaded twice, once for each way of deciding who is a friend. Ann is
// only in the friend list and Cy only carries the flag on the player, so the two ways give
// opposite answers.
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
        GameCenterPlatformBindings::Internal_LoadUsers(StringArray({ "G:1", "G:9" }), Object(Users("users")));
        DeliverAll();
        // The friend list knows Ann only; the older per-player test says Cy is a friend.
        const std::string annIsFriend = friendPlayers ? "1" : "0";
        const std::string cyIsFriend = friendPlayers ? "0" : "1";
        // Ann has no photo but still gets an image object, of size 0x0. This differs from the
        // friends array, where a missing photo shows as a 76x76 placeholder.
        EXPECT_EQ(Calls(), std::vector<std::string> { "users([Ann G:1 " + annIsFriend + " 0x0; Cy G:9 " + cyIsFriend + " 12x12])" });
    }
}

// Two requests are open at once and each must count its own photos. With one shared count, photos
// of the user request could complete the friend request or the other way round.
TEST_F(GameKitTest, OverlappingRequestsEachTriggerAfterTheirOwnPhotos)
{
    GameKitScript& script = GetGameKitScript();
    script.friends = { ScriptedPlayer("Ann", "G:1", 4), ScriptedPlayer("Bo", "G:2", 4), ScriptedPlayer("Di", "G:3", 4) };
    script.knownPlayers = { ScriptedPlayer("Cy", "G:9", 4), ScriptedPlayer("Ed", "G:8", 4) };
    script.holdPhotos = true;
    GKLocalPlayerInstance()->respondsToLoadFriendPlayers = false;
    GameCenterPlatformBindings::LoadFriends(Object(Success("friends")));
    // The friend request has to get as far as asking for its photos before the users are
    // requested, since the indices released below depend on that order.
    WaitForGameKitCompletions();
    GameCenterPlatformBindings::Internal_LoadUsers(StringArray({ "G:9", "G:8" }), Object(Users("users")));
    WaitForGameKitCompletions();

    // Held in request order: the three friends' photos, then the two users'.
    ReleaseHeldPhotos({ 0, 3 });
    DeliverAll();
    EXPECT_TRUE(Calls().empty());
    // Indices still refer to the original order after a release. The friends now have photos 0 and
    // 1 of their three, the users both 3 and 4, so only the users are answered although they were
    // requested second.
    ReleaseHeldPhotos({ 1, 4 });
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "users([Cy G:9 0 4x4; Ed G:8 0 4x4])" });
    ReleaseHeldPhotos({ 2 });
    DeliverAll();
    const std::vector<std::string> expected = { "users([Cy G:9 0 4x4; Ed G:8 0 4x4])", "friends(1)" };
    EXPECT_EQ(Calls(), expected);
}

// Walks through a whole login: handler installed, login view shown, success delivered, local user
// filled, script called. It then checks that a second Authenticate skips all of this.
TEST_F(GameKitTest, LoginViewThenSuccessFillsTheLocalUserBeforeTheScriptsCallback)
{
    using namespace GameCenterPlatformBindings;
    GKLocalPlayer& player = *GKLocalPlayerInstance();
    player.player = ScriptedPlayer("Me", "G:0", 30);
    Platform* platform = NewPlatform();
    platform->Authenticate(platform->get_localUser(), Authentication("auth"));
    // Authenticate only installs the handler. Nothing is known about the player until GameKit
    // calls it, so both authenticated flags are still false.
    EXPECT_EQ(player.authenticateHandlerInstalls, 1);
    EXPECT_FALSE(GetAuthenticated());
    EXPECT_FALSE(Platform::m_LocalUser->get_authenticated());

    // The login view is presented from the key window's root controller.
    auto window = std::make_shared<UIWindow>(CGRect { { 0, 0 }, { 375, 667 } });
    auto root = std::make_shared<UIViewController>();
    window->SetRootViewController(root);
    window->MakeKeyAndVisible();
    std::shared_ptr<UIViewController> loginView = DeliverScriptedLoginView();
    // The view on screen must be the very controller that GameKit handed over, not one made by the
    // platform.
    EXPECT_EQ(root->PresentedViewController(), loginView);
    EXPECT_EQ(ScriptedLoginViews().size(), 1u);
    DeliverScriptedAuthentication(true, nullptr);
    WaitForGameKitCompletions();
    // Success and photo have both arrived by now, yet the script hears nothing until a frame runs.
    // That gap is what allows the callback to be swapped below.
    EXPECT_TRUE(Calls().empty());

    // The callback sees the local user already filled.
    Platform::s_AuthenticateCallback = OrvaneNewDelegate<Platform::AuthenticateCallback>(OrvaneNewString("auth"),
        +[](OrvaneString* name, bool success, OrvaneString* error) {
            // The user is read inside the callback, so the second recorded line shows what a
            // script would find at that moment and not what is filled in afterwards.
            SocialLocalUser* user = Platform::m_LocalUser;
            RecordAuthentication(name, success, error);
            Calls().push_back(std::string("user ") + (user->get_authenticated() ? "1 " : "0 ") + Text(user->get_userName()) + " " + Text(user->get_id())
                + " " + ImageText(user->get_image()));
        });
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), (std::vector<std::string> { "auth(1, null)", "user 1 Me G:0 30x30" }));
    // The stored login callback is dropped once it has run, so one Authenticate call gives one
    // answer.
    EXPECT_EQ(Platform::s_AuthenticateCallback, nullptr);
    EXPECT_TRUE(GetAuthenticated());
    EXPECT_EQ(Utf8(Internal_UserName()), "Me");

    // The photo is kept and answered again.
    ScriptingObjectPtr image = GetUserImage();
    // Asking twice must return the same object; a new texture for each call would pile up in
    // scripts that read the image every frame.
    EXPECT_EQ(GetUserImage(), image);
    EXPECT_EQ(static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(image))->GetDataWidth(), 30);

    // Already authenticated: answered at once through the one-argument form, no new handler.
    Calls().clear();
    // The answer is recorded before any frame runs, so it comes from inside Authenticate. The
    // handler count staying at 1 shows that GameKit was not asked again.
    platform->Authenticate(platform->get_localUser(), Success("again"));
    EXPECT_EQ(Calls(), std::vector<std::string> { "again(1)" });
    EXPECT_EQ(player.authenticateHandlerInstalls, 1);
    // The key window and its root controller are shared UIKit state, so they are reset before
    // another test can present views on them.
    ResetUIKit();
}

TEST_F(GameKitTest, RefusedLoginQueuesTheErrorAndAuthenticatedWithoutPhotoKeepsOnePlaceholder)
{
    using namespace GameCenterPlatformBindings;
    Platform* platform = NewPlatform();
    // The user argument may be null: the callback still arrives and the platform's own local user
    // is the one checked afterwards.
    platform->Authenticate(nullptr, Authentication("auth"));
    DeliverScriptedAuthentication(false, "The user cancelled.");
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "auth(0, The user cancelled.)" });
    EXPECT_FALSE(Platform::m_LocalUser->get_authenticated());

    // Sets the flag on the player directly, without a login, to reach the state of an
    // authenticated player who has no photo. The 76-wide placeholder must then be kept and
    // returned again, just as a real photo is.
    GKLocalPlayerInstance()->authenticated = true;
    ScriptingObjectPtr image = GetUserImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(GetUserImage(), image);
    EXPECT_EQ(static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(image))->GetDataWidth(), 76);
}

TEST_F(GameCenterPlatformTest, WithoutGameKit_AuthenticateAnswersNotSupportedAtOnceAndQueriesAnswerEmpty)
{
    using namespace GameCenterPlatformBindings;
    NewPlatform()->Authenticate(nullptr, Authentication("auth"));
    // No frame has run, so the refusal came from inside Authenticate and not through the queue.
    EXPECT_EQ(Calls(), std::vector<std::string> { "auth(0, GameCenter is not supported)" });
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
    // The local user is a shared instance, so its image is cleared here and not left behind for
    // the next test.
    GameCenter::GcLocalUser::GetInstance().SetImage(nullptr);

    // Other requests deliver nothing, now or in later frames.
    Calls().clear();
    LoadFriends(Object(Success("friends")));
    Internal_LoadUsers(nullptr, Object(Users("users")));
    // One queued callback is delivered per frame, so two frames give both of the requests above
    // their chance to show up.
    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    EXPECT_TRUE(Calls().empty());
}

// Queues three callbacks by hand to pin down the delivery rules: one per frame, in queue order,
// and an exception in one must not block those behind it.
TEST_F(GameCenterPlatformTest, QueuedCallbacksArriveOnePerFrameOldestFirstPastAThrowingOne)
{
    ScriptingArguments failed;
    failed.AddInt(0);
    failed.AddString("first");
    // Login callbacks are queued with an empty handle because the wrapper takes its delegate from
    // Platform::s_AuthenticateCallback when it runs. That is why the test can set the delegate
    // after queueing, and change it between frames.
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, failed);
    ScriptingGCHandle callback;
    // The queue entry is given a strong handle because nothing else refers to this delegate. The
    // collection forced below would otherwise be free to reclaim it before its frame comes.
    GCHandle::AcquireStrong(callback, Object(Users("users")));
    QueueGameCenterCallback("TriggerUsersCallbackWrapper", callback, ScriptingArguments {});
    ScriptingArguments succeeded;
    succeeded.AddInt(1);
    succeeded.AddManagedString(nullptr);
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, succeeded);
    EXPECT_TRUE(Calls().empty());
    ForceGarbageCollection();

    Platform::s_AuthenticateCallback = OrvaneNewDelegate<Platform::AuthenticateCallback>(OrvaneNewString("throws"), &ThrowOnAuthentication);
    LogRecorder log;
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "throws" });
    // The exception ends up in the log and does not escape from the frame call, so the test simply
    // carries on.
    EXPECT_FALSE(log.OfType(kLogTypeException).empty());

    Platform::s_AuthenticateCallback = Authentication("auth");
    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    // One call more than there are entries: the queue is empty by now and a further frame must add
    // nothing.
    ExecuteGameCenterCallbacks();
    const std::vector<std::string> expected = { "throws", "users([])", "auth(1, null)" };
    EXPECT_EQ(Calls(), expected);
}

// GameKit completions can arrive on threads the managed runtime does not know. A call made
// directly, without the queue, has to attach such a thread first and be finished when it returns.
TEST_F(GameCenterPlatformTest, RecordFillingCallsFromAPlatformThreadRunAtOnceAttached)
{
    std::thread completion([] {
        ScriptingArguments count;
        count.AddInt(3);
        InvokeGameCenterCallback("ClearUsers", count);
    });
    // No frame is run after the join, so a length of 3 can only come from the call having run on
    // the thread itself. The join also makes it safe to read the array here.
    completion.join();
    EXPECT_EQ(Platform::s_users->Length(), 3);
}

std::shared_ptr<GKAchievement> ScriptedAchievement(const char* identifier, double percent)
{
    auto achievement = std::make_shared<GKAchievement>();
    achievement->identifier = identifier;
    achievement->percentComplete = percent;
    return achievement;
}

std::shared_ptr<GKScore> ScriptedScore(const char* board, int64_t value, int32_t rank, const char* playerID)
{
    auto score = std::make_shared<GKScore>();
    score->leaderboardIdentifier = board;
    score->value = value;
    score->rank = rank;
    score->date = 1700000000.75;
    score->formattedValue = std::to_string(value) + " pts";
    score->playerID = playerID;
    return score;
}

// Reports are compared with a cache of known progress. A value that does not raise it is answered
// with 0 and never reaches GameKit; one that does is sent and becomes the new cached value.
TEST_F(GameKitTest, ProgressIsSentOnlyWhenItRaisesTheCachedValue)
{
    using namespace GameCenterAchievementBindings;
    GameKitScript& script = GetGameKitScript();
    script.achievements = { ScriptedAchievement("A", 50.0), ScriptedAchievement("Done", 100.0) };
    struct Step
    {
        const char* identifier;
        double progress;
        int32_t success;
        bool sent;
    };
    // The first report loads and caches the achievements; the later ones never load again.
    const Step steps[] = {
        { "A", 50.0, 0, false },
        { "A", 60.0, 1, true },
        { "A", 55.0, 0, false },
        { "Done", 150.0, 0, false },
        { "New", 10.0, 1, true },
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.identifier) + " " + std::to_string(step.progress));
        Calls().clear();
        // The script keeps the reports of all steps, so each step is judged by how far the list
        // grows.
        const size_t reportsBefore = script.reportedAchievements.size();
        InternalReportProgress(CreateScriptingString(step.identifier), step.progress, Object(Success("progress")));
        // Set once the first report has started its load. If a later step tried to load the
        // achievements again, that load would fail.
        script.achievementsFail = true;
        WaitForGameKitCompletions();
        EXPECT_TRUE(Calls().empty());
        DeliverAll();
        EXPECT_EQ(Calls(), std::vector<std::string> { "progress(" + std::to_string(step.success) + ")" });
        ASSERT_EQ(script.reportedAchievements.size(), reportsBefore + (step.sent ? 1 : 0));
        if (step.sent)
        {
            ASSERT_EQ(script.reportedAchievements.back().size(), 1u);
            EXPECT_EQ(script.reportedAchievements.back()[0]->identifier, step.identifier);
            EXPECT_EQ(script.reportedAchievements.back()[0]->percentComplete, step.progress);
            EXPECT_FALSE(script.reportedAchievements.back()[0]->showsCompletionBanner);
        }
    }

    // An unknown achievement goes out with the banner flag as it stands; a refused send fails.
    NewPlatform()->ShowDefaultAchievementCompletionBanner(true);
    // The send itself now fails. The report still reaches the script's list, so the banner flag
    // can be checked, but the callback gets 0.
    script.reportFails = true;
    Calls().clear();
    InternalReportProgress(CreateScriptingString("Other"), 5.0, Object(Success("progress")));
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "progress(0)" });
    EXPECT_TRUE(script.reportedAchievements.back()[0]->showsCompletionBanner);
}

TEST_F(GameKitTest, LoadedAchievementsAnswerAtOnceAndReplaceTheCache)
{
    using namespace GameCenterAchievementBindings;
    GameKitScript& script = GetGameKitScript();
    script.achievements = { ScriptedAchievement("A", 100.0), ScriptedAchievement("B", 12.5) };
    script.achievements[1]->hidden = true;
    // The fraction .9 tells truncation from rounding: the expected 1600000000 would be 1600000001
    // if rounded.
    script.achievements[1]->lastReportedDate = 1600000000.9;
    InternalLoadAchievements(Object(AchievementsTo("loaded")));
    WaitForGameKitCompletions();
    // Recorded without running a frame: loaded achievements are handed over in the completion
    // itself, unlike progress reports, which are queued.
    EXPECT_EQ(Calls(), std::vector<std::string> { "loaded([A 100 1 0 0; B 12.5 0 1 1600000000])" });

    // The cache now holds B at 12.5, so 12.5 is refused without another load.
    script.achievementsFail = true;
    Calls().clear();
    InternalReportProgress(CreateScriptingString("B"), 12.5, Object(Success("progress")));
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "progress(0)" });

    Calls().clear();
    LogRecorder log;
    InternalLoadAchievements(Object(AchievementsTo("failed")));
    WaitForGameKitCompletions();
    // A failed load answers with an empty array, not null, so a script can loop over the result
    // without checking it. The failure itself is only visible in the log.
    EXPECT_EQ(Calls(), std::vector<std::string> { "failed([])" });
    EXPECT_EQ(log.WithPrefix(SocialTexts::kNoAchievements).size(), 1u);
}

// Two loads of the same descriptions overlap. They share one cache but count their images
// separately, so the later request may be answered before the earlier one.
TEST_F(GameKitTest, DescriptionsFillAtOnceAndEachLoadTriggersAfterItsOwnImages)
{
    using namespace GameCenterAchievementBindings;
    GameKitScript& script = GetGameKitScript();
    auto first = std::make_shared<GKAchievementDescription>();
    *first = { "A", "First", "Did it", "Do it", false, 10, MakeScriptedPhoto(8, 8, 0xFF0000FFu), false };
    auto second = std::make_shared<GKAchievementDescription>();
    *second = { "B", "Second", "", "Hidden", true, 20, nullptr, true };
    script.descriptions = { first, second };
    script.holdPhotos = true;
    InternalLoadAchievementDescriptions(Object(DescriptionsTo("early")));
    WaitForGameKitCompletions();
    // Remembers the array object so that the second load can be shown to refill it. A replaced
    // array would leave the first load's pending images filling records nobody reads.
    OrvaneArrayOf<SocialAchievementDescription*>* cache = Platform::s_adCache;
    InternalLoadAchievementDescriptions(Object(DescriptionsTo("late")));
    WaitForGameKitCompletions();
    // The second load of the same size refills the same cache.
    EXPECT_EQ(Platform::s_adCache, cache);
    // The texts are there before any image has been answered, hence the null images. The empty
    // achieved text of B is read as null.
    EXPECT_EQ(Descriptions(Platform::s_adCache), "[A First null Did it Do it 0 10; B Second null null Hidden 1 20]");
    EXPECT_TRUE(Calls().empty());

    // Held in request order: the early load's two images, then the late load's. A failed image
    // sets nothing but still counts.
    ReleaseHeldPhotos({ 2, 3, 0 });
    DeliverAll();
    // Both callbacks are expected with the same text because both receive the shared cache, which
    // is already full when the first of them runs.
    const std::string loaded = "([A First 8x8 Did it Do it 0 10; B Second null null Hidden 1 20])";
    EXPECT_EQ(Calls(), std::vector<std::string> { "late" + loaded });
    ReleaseHeldPhotos({ 1 });
    DeliverAll();
    const std::vector<std::string> expected = { "late" + loaded, "early" + loaded };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(GameKitTest, NoOrFailedDescriptionsClearThenTrigger)
{
    using namespace GameCenterAchievementBindings;
    // Two empty slots make the clearing visible, since an array that was empty from the start
    // would prove nothing.
    Platform::s_adCache = OrvaneNewArrayOf<SocialAchievementDescription*>(2);
    LogRecorder log;
    InternalLoadAchievementDescriptions(Object(DescriptionsTo("none")));
    WaitForGameKitCompletions();
    // With no descriptions to load the cache is already empty before a frame has run; only the
    // callback waits for one.
    EXPECT_EQ(Platform::s_adCache->Length(), 0);
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "none([])" });
    EXPECT_EQ(log.WithPrefix(SocialTexts::kNoAchievementDescriptions).size(), 1u);

    Calls().clear();
    Platform::s_adCache = OrvaneNewArrayOf<SocialAchievementDescription*>(2);
    GetGameKitScript().descriptionsFail = true;
    InternalLoadAchievementDescriptions(Object(DescriptionsTo("failed")));
    WaitForGameKitCompletions();
    // A failed load needs two frames. After the first the cache is empty and no callback has run;
    // the second delivers the callback with the empty array.
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Platform::s_adCache->Length(), 0);
    EXPECT_TRUE(Calls().empty());
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "failed([])" });
}

// Sends a score and a reset in the same frame, once with success and once with failure, and
// expects both answers in the order of the requests.
TEST_F(GameKitTest, ScoreReportsAndResetsQueueTheirOutcome)
{
    GameKitScript& script = GetGameKitScript();
    Platform* platform = NewPlatform();
    for (bool fails : { false, true })
    {
        SCOPED_TRACE(fails);
        Calls().clear();
        script.reportFails = fails;
        // The value is 4294967301, which needs more than 32 bits. Cut to 32 bits it would arrive
        // as 5, so the check below would catch a narrowing on the way.
        GameCenterLeaderboardBindings::InternalReportScore((int64_t(1) << 32) + 5, CreateScriptingString("board"), Object(Success("score")));
        platform->ResetAllAchievements(Success("reset"));
        DeliverAll();
        const std::string success = fails ? "0" : "1";
        const std::vector<std::string> expected = { "score(" + success + ")", "reset(" + success + ")" };
        EXPECT_EQ(Calls(), expected);
        ASSERT_FALSE(script.reportedScores.empty());
        EXPECT_EQ(script.reportedScores.back()[0]->leaderboardIdentifier, "board");
        EXPECT_EQ(script.reportedScores.back()[0]->value, (int64_t(1) << 32) + 5);
    }
    // One reset per pass: the failing pass also reaches GameKit and only its answer differs.
    EXPECT_EQ(script.resets, 2);
}

TEST_F(GameKitTest, TopScoreLoadAsksRankOneOfAllTimeAndAnswersInItsCompletion)
{
    GameKitScript& script = GetGameKitScript();
    script.scores = { ScriptedScore("board", (int64_t(1) << 32) + 5, 1, "G:1"), ScriptedScore("board", -3, 2, "G:2") };
    // Gives the first score a player whose id, G:7, differs from the score's own G:1, so the
    // expected text shows which of the two is used.
    script.scores[0]->player = ScriptedPlayer("Ann", "G:7", 0);
    GameCenterLeaderboardBindings::InternalLoadScores(CreateScriptingString("board"), Object(ScoresTo("top")));
    WaitForGameKitCompletions();
    // The player's own id wins over the score's.
    EXPECT_EQ(Calls(), std::vector<std::string> { "top([board 4294967301 1700000000 4294967301 pts G:7 1])" });
    ASSERT_EQ(script.loadedLeaderboards.size(), 1u);
    EXPECT_EQ(script.loadedLeaderboards[0].timeScope, 2);
    EXPECT_EQ(script.loadedLeaderboards[0].range.location, 1);
    // Only one rank is asked for, which is why just one of the two scripted scores is returned.
    EXPECT_EQ(script.loadedLeaderboards[0].range.length, 1);
    DeliverAll();
    // The answer already came in the completion, so delivering the queue afterwards must not bring
    // it a second time.
    EXPECT_EQ(Calls().size(), 1u);

    Calls().clear();
    // Swapping the ranks makes the score of -3 the top one. It checks that the sign survives and,
    // as this score has no player object, that the id falls back to the score's own G:2.
    script.scores[0]->rank = 3;
    script.scores[1]->rank = 1;
    GameCenterLeaderboardBindings::InternalLoadScores(CreateScriptingString("board"), Object(ScoresTo("negative")));
    WaitForGameKitCompletions();
    EXPECT_EQ(Calls(), std::vector<std::string> { "negative([board -3 1700000000 -3 pts G:2 1])" });

    Calls().clear();
    script.scoresFail = true;
    GameCenterLeaderboardBindings::InternalLoadScores(CreateScriptingString("board"), Object(ScoresTo("failed")));
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "failed([])" });
}

// Loads a leaderboard into the script's object in three variants. Scores, local score, title and
// range must all be in place before the callback runs, since a script reads them from there.
TEST_F(GameKitTest, LeaderboardLoadFillsTheScriptLeaderboardThenQueuesItsCallback)
{
    using namespace GameCenterLeaderboardBindings;
    GameKitScript& script = GetGameKitScript();
    script.knownPlayers = { ScriptedPlayer("Cy", "G:9", 0) };
    // The request covers 10 ranks from 11, that is 11 to 20. Rank 21 falls outside and rank 12
    // belongs to another board, so only the score of 40 is expected.
    script.scores = { ScriptedScore("board", 40, 11, "G:9"), ScriptedScore("board", 30, 21, "G:8"), ScriptedScore("other", 1, 12, "G:9") };
    script.maxRange = 500;
    script.leaderboardTitle = "Fastest";
    struct Case
    {
        const char* name;
        bool localScore;
        bool userIDs;
        bool playersFail;
        size_t players;
        const char* localScoreText;
    };
    const Case cases[] = {
        { "with a local score", true, false, false, 0, "board 7 1700000000 7 pts G:0 15" },
        { "for named players", false, true, false, 1, "unknown 0" },
        { "players not found", false, true, true, 0, "unknown 0" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Calls().clear();
        script.localPlayerScore = test.localScore ? ScriptedScore("board", 7, 15, "G:0") : nullptr;
        script.loadPlayersFails = test.playersFail;
        SocialLeaderboard* board = OrvaneNew<SocialLeaderboard>();
        board->ctor();
        board->set_id(OrvaneNewString("board"));
        LeaderboardQuery* query = OrvaneNew<LeaderboardQuery>();
        query->ctor(board);
        GameCenter::GcLeaderboard* record = GcLeaderboard_LoadScores(Object(query), CreateScriptingString("board"), 11, 10,
            test.userIDs ? StringArray({ "G:9" }) : nullptr, 1, 0, Object(Success("leaderboard")));
        ASSERT_NE(record, nullptr);
        WaitForGameKitCompletions();
        EXPECT_FALSE(GcLeaderboard_Loading(record));
        EXPECT_EQ(Scores(board->get_scores()), "[board 40 1700000000 40 pts G:9 11]");
        // rfind with position 0 tests whether the text starts with the expected one. Only the
        // start is compared, so the date and the other fields of the default "unknown 0" score do
        // not matter.
        EXPECT_EQ(ScoreText(*board->get_localUserScore()).rfind(test.localScoreText, 0), 0u) << ScoreText(*board->get_localUserScore());
        EXPECT_EQ(board->get_maxRange(), 500u);
        EXPECT_EQ(Text(board->get_title()), "Fastest");
        // The script leaderboard is already filled at this point, while the callback still waits
        // for its frame.
        EXPECT_TRUE(Calls().empty());
        ExecuteGameCenterCallbacks();
        EXPECT_EQ(Calls(), std::vector<std::string> { "leaderboard(1)" });
        const GKLeaderboardRequest& request = script.loadedLeaderboards.back();
        EXPECT_EQ(request.range.location, 11);
        EXPECT_EQ(request.range.length, 10);
        EXPECT_EQ(request.playerScope, 1);
        EXPECT_EQ(request.timeScope, 0);
        // The number of players named in the request: none without ids, one when G:9 is found, and
        // none when the lookup fails. In that last case the scores are still requested and the
        // load succeeds.
        EXPECT_EQ(request.playerCount, test.players);
        // The test owns the record returned by the load and disposes it once it has read
        // everything it needs.
        GcLeaderboard_Dispose(record);
    }

    // A failed load answers 0 a frame later; a record disposed before its load completes, or a
    // null one, is no trouble.
    Calls().clear();
    script.scoresFail = true;
    script.holdPhotos = false;
    LeaderboardQuery* query = OrvaneNew<LeaderboardQuery>();
    // This query has no script leaderboard behind it, so the load has nothing to fill and only the
    // callback remains to be checked.
    query->ctor(nullptr);
    GameCenter::GcLeaderboard* record = GcLeaderboard_LoadScores(Object(query), CreateScriptingString("board"), 1, 5, StringArray({ "G:9" }), 0, 2,
        Object(Success("failed")));
    // Disposed before the framework has had a chance to answer. The load must not depend on the
    // caller keeping the record, and its callback still arrives as failed(0).
    GcLeaderboard_Dispose(record);
    GcLeaderboard_Dispose(nullptr);
    EXPECT_FALSE(GcLeaderboard_Loading(nullptr));
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "failed(0)" });
}

// Each of the three ways to open a Game Center view must present one from the key window's root
// controller, set up as asked, and remove it when the view reports that it is finished.
TEST_F(GameKitTest, GameCenterViewsArePresentedAndDismissedWithFocusChanges)
{
    auto window = std::make_shared<UIWindow>(CGRect { { 0, 0 }, { 375, 667 } });
    auto root = std::make_shared<UIViewController>();
    window->SetRootViewController(root);
    window->MakeKeyAndVisible();
    struct Case
    {
        const char* name;
        std::function<void()> show;
        int64_t viewState;
        const char* leaderboard;
        int64_t timeScope;
    };
    // Only the call for a single leaderboard passes a board and a time scope. The other two must
    // leave the view's values as they were, an empty board and -1.
    const Case cases[] = {
        { "achievements", [] { GameCenterAchievementBindings::Internal_ShowAchievementsUI(); }, 1, "", -1 },
        { "all leaderboards", [] { GameCenterLeaderboardBindings::Internal_ShowLeaderboardUI(); }, 0, "", -1 },
        { "one leaderboard", [] { GameCenterLeaderboardBindings::ShowSpecificLeaderboardUI(CreateScriptingString("board"), 1); }, 0, "board", 1 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        test.show();
        // The cast gives null both when nothing is presented and when the controller is of another
        // kind, so the assertion after it covers the two cases.
        auto view = std::dynamic_pointer_cast<GKGameCenterViewController>(root->PresentedViewController());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->viewState, test.viewState);
        EXPECT_EQ(view->leaderboardIdentifier, test.leaderboard);
        EXPECT_EQ(view->leaderboardTimeScope, test.timeScope);
        // Plays the part of the player closing the view by calling the handler the platform
        // installed, which has to dismiss it.
        view->didFinish(*view);
        EXPECT_EQ(root->PresentedViewController(), nullptr);
    }
    ResetUIKit();
}

// Without GameKit these requests are dropped silently, unlike Authenticate, which answers that it
// is not supported. A script must not rely on getting a callback from them.
TEST_F(GameCenterPlatformTest, WithoutGameKit_AchievementAndScoreRequestsDeliverNothing)
{
    GameCenterAchievementBindings::InternalLoadAchievementDescriptions(Object(DescriptionsTo("descriptions")));
    GameCenterAchievementBindings::InternalLoadAchievements(Object(AchievementsTo("achievements")));
    GameCenterAchievementBindings::InternalReportProgress(CreateScriptingString("A"), 10.0, Object(Success("progress")));
    GameCenterAchievementBindings::ResetAllAchievements();
    GameCenterLeaderboardBindings::InternalReportScore(5, CreateScriptingString("board"), Object(Success("score")));
    GameCenterLeaderboardBindings::InternalLoadScores(CreateScriptingString("board"), Object(ScoresTo("scores")));
    // The script leaderboard and the user ids are both null here, and the record returned must
    // still be accepted by the loading query and by the dispose call below.
    GameCenter::GcLeaderboard* record = GameCenterLeaderboardBindings::GcLeaderboard_LoadScores(nullptr, CreateScriptingString("board"), 1, 1, nullptr, 0, 0,
        Object(Success("leaderboard")));
    EXPECT_FALSE(GameCenterLeaderboardBindings::GcLeaderboard_Loading(record));
    GameCenterLeaderboardBindings::GcLeaderboard_Dispose(record);
    GameCenterAchievementBindings::Internal_ShowAchievementsUI();
    WaitForGameKitCompletions();
    for (int frame = 0; frame < 4; ++frame)
        ExecuteGameCenterCallbacks();
    EXPECT_TRUE(Calls().empty());
}
}
