/*
 * Runs the game-centre bindings against a scripted GameKit and a managed fixture that records each
 * platform call as text. A test fills GetGameKitScript, makes a request, waits for the GameKit
 * completions and compares Calls(), which at that point holds just the calls made at once. It then
 * runs ExecuteGameCenterCallbacks for the queued ones, one per frame. Callback objects are managed
 * strings, so a recorded trigger names the request it answers. The fixtures differ in whether
 * GameKit is available, and their tear-down resets the process-wide state the tests share.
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
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "Platform/iOS/GameKit.h"
#include "Platform/iOS/HostConfiguration.h"
#include "Platform/iOS/UIView.h"
#include "Platform/iOS/UIViewController.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/Testing/TextureTestDevice.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
// The list is shared and grows in call order; tests clear it between steps to compare one step at
// a time.
std::vector<std::string>& Calls()
{
    return GetManagedModuleFixtureCalls().gameCenterCalls;
}

std::string Utf8(ScriptingStringPtr text)
{
    return ScriptingStringToUTF8(text).c_str();
}

// A managed leaderboard whose property setters record their calls beside the platform's.
struct RecordingLeaderboard : OrvaneObject
{
    void SetScores(OrvaneArray* scores) { Record("SetScores(" + DescribeFixtureScores(scores) + ")"); }
    void SetLocalScore(void* score) { Record("SetLocalScore(" + DescribeFixtureScore(score) + ")"); }
    // The range arrives boxed. Recording the class name beside the number checks its managed type
    // too: 500 must come as UInt32.
    void SetMaxRange(OrvaneObject* range)
    {
        ScriptingObjectPtr boxed = reinterpret_cast<ScriptingObjectPtr>(range);
        Record(std::string("SetMaxRange(") + GetScriptingClassName(GetScriptingObjectClass(boxed)) + " "
            + std::to_string(*static_cast<uint32_t*>(UnboxScriptingValue(boxed))) + ")");
    }
    void SetTitle(OrvaneString* title) { Record("SetTitle(" + std::string(ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(title)).c_str()) + ")"); }

    static void Record(const std::string& call) { GetManagedModuleFixtureCalls().gameCenterCalls.push_back(call); }
};
}

ORVANE_CLASS(RecordingLeaderboard, "GameCenterTests", "RecordingLeaderboard", kTestScriptImage, System::Object)
{
    // These strings are the names under which managed lookup finds the setters, so they have to
    // stay as they are when the C++ methods are renamed.
    ORVANE_METHOD("SetScores", &RecordingLeaderboard::SetScores, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetLocalScore", &RecordingLeaderboard::SetLocalScore, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMaxRange", &RecordingLeaderboard::SetMaxRange, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTitle", &RecordingLeaderboard::SetTitle, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
// Base for all tests here. GameKit is left at the host's default, which the WithoutGameKit tests
// rely on as unavailable.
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
        ForgetGameCenterAchievementCache();
        // The queue outlives a test, so leftovers are delivered now, one per frame and up to 16,
        // instead of turning up in the next test. The managed runtime is still alive, as members
        // are destroyed after TearDown.
        for (int frame = 0; frame < 16; ++frame)
            ExecuteGameCenterCallbacks();
        TextureDeviceTest::TearDown();
    }

    ScopedFixtureMonoManager m_Scripting;
};

// A photoSize of 0 leaves the player without a photo, which is not the same as a photo that fails;
// otherwise the photo is a square of that size, whose width then identifies it in the recorded
// calls.
std::shared_ptr<GKPlayer> ScriptedPlayer(const char* alias, const char* id, int32_t photoSize)
{
    auto player = std::make_shared<GKPlayer>();
    player->alias = alias;
    player->playerID = id;
    if (photoSize > 0)
        player->photo = MakeScriptedPhoto(photoSize, photoSize, 0x3366CCFFu);
    return player;
}

// The element class is taken from the first string, so the list must not be empty. Tests that want
// no ids pass a null array instead.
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
        // The base set-up forgot the instance before the flag was changed, so it has to be
        // forgotten again afterwards.
        GameCenter::GcLocalUser::ForgetInstance();
    }

    // Runs frames until the queue is empty, the photo completions included.
    void DeliverAll()
    {
        // Waiting comes first, because a completion that has not run yet has queued nothing. Eight
        // frames then deliver up to eight calls, and frames that find the queue empty do nothing.
        WaitForGameKitCompletions();
        for (int frame = 0; frame < 8; ++frame)
            ExecuteGameCenterCallbacks();
    }
};

TEST_F(GameKitTest, ThreeFriendsFillTheirRecordsThenPhotosInCompletionOrderThenOneTrigger)
{
    GameKitScript& script = GetGameKitScript();
    // The third friend covers two edge cases: an empty alias, which reaches managed code as null,
    // and a photo that fails, for which the 76 x 76 placeholder size is recorded.
    script.friends = { ScriptedPlayer("Ann", "G:1", 10), ScriptedPlayer("Bo", "G:2", 20), ScriptedPlayer("", "G:3", 0) };
    script.friends[2]->photoFails = true;
    script.holdPhotos = true;
    GameCenterPlatformBindings::LoadFriends(CreateScriptingString("friends"));
    WaitForGameKitCompletions();
    // Photos are released as 2, 0, 1, and the image calls must follow that order while each keeps
    // the index of its own friend.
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
    // The trigger is queued by now but must not have been delivered, since no frame has run.
    EXPECT_EQ(Calls(), filled);
    // The first frame delivers the trigger; the second would show a duplicate if one had been
    // queued.
    ExecuteGameCenterCallbacks();
    ExecuteGameCenterCallbacks();
    std::vector<std::string> delivered = filled;
    delivered.push_back("TriggerFriendsCallbackWrapper(friends, 1)");
    EXPECT_EQ(Calls(), delivered);
}

// Covers the ends where no photo is loaded. A failed player request goes through ProcessUsers with
// nobody and still clears; a failed id request or a null id array finishes in LoadUserIds without
// a Clear call.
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
        // Everything but the trigger is made at once: 2 - 1 = 1 call for the first case and 1 - 1
        // = 0 for the others.
        EXPECT_EQ(Calls().size(), test.expected.size() - 1);
        DeliverAll();
        EXPECT_EQ(Calls(), test.expected);
    }
}

// Ann is in the friend list but her own flag is unset; Cy is the reverse. The two ways of marking
// friends therefore give opposite answers for the same two users, which shows which one was used.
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
        // Records and images keep the order of the requested ids. Ann has no photo and no failure,
        // which is recorded as 0x0, unlike the placeholder a failed photo gives.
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

// Friends wait for three photos and users for two. With a counter shared by both requests, the
// first release of two photos would already reach the users' total of 2 and trigger too early.
TEST_F(GameKitTest, OverlappingRequestsEachTriggerAfterTheirOwnPhotos)
{
    GameKitScript& script = GetGameKitScript();
    script.friends = { ScriptedPlayer("Ann", "G:1", 4), ScriptedPlayer("Bo", "G:2", 4), ScriptedPlayer("Di", "G:3", 4) };
    script.knownPlayers = { ScriptedPlayer("Cy", "G:9", 4), ScriptedPlayer("Ed", "G:8", 4) };
    script.holdPhotos = true;
    // Makes the friends request take the older path through ids, so both requests pass through
    // LoadUserIds.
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
            // rfind with position 0 can match just at the start, so this is a prefix test that
            // leaves out the record and image calls.
            if (call.rfind("Trigger", 0) == 0)
                found.push_back(call);
        }
        return found;
    };
    // One friend photo of three and one user photo of two are done, so neither request may
    // trigger. The indices refer to the original order and do not shift after a release.
    ReleaseHeldPhotos({ 0, 3 });
    DeliverAll();
    EXPECT_TRUE(triggers().empty());
    // Friends stand at 2 of 3 and users at 2 of 2, so the later request is answered first.
    ReleaseHeldPhotos({ 1, 4 });
    DeliverAll();
    EXPECT_EQ(triggers(), std::vector<std::string> { "TriggerUsersCallbackWrapper(users)" });
    // The third friend photo completes the earlier request.
    ReleaseHeldPhotos({ 2 });
    DeliverAll();
    const std::vector<std::string> expected = { "TriggerUsersCallbackWrapper(users)", "TriggerFriendsCallbackWrapper(friends, 1)" };
    EXPECT_EQ(triggers(), expected);
}

// Follows one sign-in from the installed handler through the login view to the stored photo, then
// checks that a second Authenticate takes the short way.
TEST_F(GameKitTest, LoginViewThenSuccessStoresThePhotoBeforeTheQueuedResult)
{
    using namespace GameCenterPlatformBindings;
    GKLocalPlayer& player = *GKLocalPlayerInstance();
    player.player = ScriptedPlayer("Me", "G:0", 30);
    Authenticate();
    EXPECT_EQ(player.authenticateHandlerInstalls, 1);
    // Installing the handler alone does not sign anyone in; the script still has to deliver an
    // outcome.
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
    // The photo has been loaded by now, but the result is just queued, so managed code has heard
    // nothing yet.
    EXPECT_TRUE(Calls().empty());
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(1, null)" });
    EXPECT_TRUE(GetAuthenticated());
    EXPECT_EQ(Utf8(Internal_UserName()), "Me");
    EXPECT_EQ(Utf8(Internal_UserID()), "G:0");

    // The photo is kept and answered again.
    ScriptingObjectPtr image = GetUserImage();
    EXPECT_EQ(GetUserImage(), image);
    // A width of 30 is the scripted photo; the placeholder would be 76 wide.
    EXPECT_EQ(static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(image))->GetDataWidth(), 30);

    // Already authenticated: answered at once, no new handler.
    Calls().clear();
    Authenticate();
    // No frame is run before this check, because this answer does not go through the queue.
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(1, null)" });
    EXPECT_EQ(player.authenticateHandlerInstalls, 1);
    // TearDown does not call this itself, and the key window should not reach the next test.
    ResetUIKit();
}

// A refusal skips the photo load, so one frame is enough to see the result with its error text.
TEST_F(GameKitTest, RefusedLoginQueuesTheErrorAndAuthenticatedWithoutPhotoKeepsOnePlaceholder)
{
    using namespace GameCenterPlatformBindings;
    Authenticate();
    DeliverScriptedAuthentication(false, "The user cancelled.");
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(0, The user cancelled.)" });

    // Set by hand, so the handler does not run and no photo is stored. The first GetUserImage then
    // stores a placeholder, and the second returns that same object.
    GKLocalPlayerInstance()->authenticated = true;
    ScriptingObjectPtr image = GetUserImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(GetUserImage(), image);
    EXPECT_EQ(static_cast<Texture2D*>(GetCachedPtrFromScriptingWrapper(image))->GetDataWidth(), 76);
}

// The refusal is recorded without running a frame, and the text queries give empty strings instead
// of null.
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
    // The local user still refers to the second image, so that reference is dropped before both
    // textures are destroyed by hand.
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

// Queues three calls, two without a callback object and one with it, to check order, pace,
// argument placement and what a managed exception does to the rest of the queue.
TEST_F(GameCenterPlatformTest, QueuedCallbacksArriveOnePerFrameOldestFirstPastAThrowingOne)
{
    ScriptingArguments failed;
    failed.AddInt(0);
    failed.AddString("first");
    // The empty handle means no object is put in front, so the wrapper's first argument is the 0.
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, failed);
    ScriptingGCHandle callback;
    GCHandle::AcquireStrong(callback, CreateScriptingString("users callback"));
    // The queue takes over this handle, so the test does not release it.
    QueueGameCenterCallback("TriggerUsersCallbackWrapper", callback, ScriptingArguments {});
    ScriptingArguments succeeded;
    succeeded.AddInt(1);
    succeeded.AddManagedString(nullptr);
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, succeeded);
    EXPECT_TRUE(Calls().empty());
    // While the calls wait, their managed strings depend on the queue's strong handles. Collecting
    // here would lose the texts expected below if a pin were missing.
    ForceGarbageCollection();

    GetManagedModuleFixtureCalls().gameCenterThrowingMethod = "AuthenticateCallbackWrapper";
    LogRecorder log;
    // The throwing call is still recorded and its exception logged. Its entry leaves the queue all
    // the same, otherwise the next frame would repeat it.
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "AuthenticateCallbackWrapper(0, first)" });
    EXPECT_FALSE(log.OfType(kLogTypeException).empty());
    // Cleared so that the third queued call, which uses the same method, can succeed.
    GetManagedModuleFixtureCalls().gameCenterThrowingMethod.clear();

    // Two calls are left, so the third of these frames runs on an empty queue and must add
    // nothing.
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

// A fresh std::thread is unknown to the managed runtime, so the call works just because
// InvokeGameCenterCallback attaches it first.
TEST_F(GameCenterPlatformTest, RecordFillingCallsFromAPlatformThreadRunAtOnceAttached)
{
    std::thread completion([] {
        ScriptingArguments count;
        count.AddInt(3);
        InvokeGameCenterCallback("ClearUsers", count);
    });
    // Joined before the list is read, so the two threads do not touch it together. No frame runs,
    // which shows the call was not queued.
    completion.join();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ClearUsers(3)" });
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
    // The fraction of .75 is there to be dropped: the managed records below show 1700000000, not
    // 1700000001.
    score->date = 1700000000.75;
    score->formattedValue = std::to_string(value) + " pts";
    score->playerID = playerID;
    return score;
}

// Each step reports one value against the cache left by the step before. Every report gets an
// answer, with 0 when nothing was sent.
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
        const size_t reportsBefore = script.reportedAchievements.size();
        InternalReportProgress(CreateScriptingString(step.identifier), step.progress, CreateScriptingString("progress"));
        // Set after the first report has asked for its load, so that load still succeeds while
        // later ones would fail. The following steps therefore depend on the cache.
        script.achievementsFail = true;
        WaitForGameKitCompletions();
        // Even a refusal that needs no request is queued, so nothing may be recorded before a
        // frame runs.
        EXPECT_TRUE(Calls().empty());
        DeliverAll();
        EXPECT_EQ(Calls(), std::vector<std::string> { "ProgressCallbackWrapper(progress, " + std::to_string(step.success) + ")" });
        // An assertion, because the lines below read the last report and would fail on an empty
        // list.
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
    ShowDefaultAchievementBanner(true);
    // The report is handed to GameKit and refused there, so the answer is 0 although a new entry
    // appears in the reported list.
    script.reportFails = true;
    Calls().clear();
    InternalReportProgress(CreateScriptingString("Other"), 5.0, CreateScriptingString("progress"));
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ProgressCallbackWrapper(progress, 0)" });
    EXPECT_TRUE(script.reportedAchievements.back()[0]->showsCompletionBanner);
}

// This callback is made in the load's completion, without a frame. The same load also fills the
// cache that later progress reports are compared with.
TEST_F(GameKitTest, LoadedAchievementsAnswerAtOnceAndReplaceTheCache)
{
    using namespace GameCenterAchievementBindings;
    GameKitScript& script = GetGameKitScript();
    script.achievements = { ScriptedAchievement("A", 100.0), ScriptedAchievement("B", 12.5) };
    script.achievements[1]->hidden = true;
    script.achievements[1]->lastReportedDate = 1600000000.9;
    InternalLoadAchievements(CreateScriptingString("loaded"));
    WaitForGameKitCompletions();
    // Per achievement the texts give identifier, percentage, completed, hidden and date. A is
    // completed at 100, B is not at 12.5, and B's date of 1600000000.9 is cut to whole seconds,
    // not rounded.
    EXPECT_EQ(Calls(), std::vector<std::string> { "AchievementCallbackWrapper(loaded, [A 100 1 0 0; B 12.5 0 1 1600000000])" });

    // The cache now holds B at 12.5, so 12.5 is refused without another load.
    script.achievementsFail = true;
    Calls().clear();
    InternalReportProgress(CreateScriptingString("B"), 12.5, CreateScriptingString("progress"));
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ProgressCallbackWrapper(progress, 0)" });

    Calls().clear();
    InternalLoadAchievements(CreateScriptingString("failed"));
    WaitForGameKitCompletions();
    // A failed load still answers, with an empty list.
    EXPECT_EQ(Calls(), std::vector<std::string> { "AchievementCallbackWrapper(failed, [])" });
}

// Two loads of the same two descriptions overlap. Each clears and fills again at once, and each
// trigger must wait for its own two images, not for any two.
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
    InternalLoadAchievementDescriptions(CreateScriptingString("early"));
    WaitForGameKitCompletions();
    InternalLoadAchievementDescriptions(CreateScriptingString("late"));
    WaitForGameKitCompletions();
    // The third value is the image, null until its load is done, and the last is the index. B's
    // empty achieved text reaches managed code as null.
    const std::vector<std::string> filled = {
        "ClearAchievementDescriptions(2)",
        "SetAchievementDescription(A, First, null, Did it, Do it, 0, 10, 0)",
        "SetAchievementDescription(B, Second, null, null, Hidden, 1, 20, 1)",
    };
    std::vector<std::string> expected = filled;
    expected.insert(expected.end(), filled.begin(), filled.end());
    EXPECT_EQ(Calls(), expected);

    // Held in request order: the early load's two images, then the late load's. A failed image
    // sets nothing but still counts.
    ReleaseHeldPhotos({ 2, 3, 0 });
    DeliverAll();
    expected.push_back("SetAchievementDescriptionImage(8x8, 0)");
    expected.push_back("SetAchievementDescriptionImage(8x8, 0)");
    expected.push_back("TriggerAchievementDescriptionCallback(late)");
    EXPECT_EQ(Calls(), expected);
    // The early load's second image fails: no image call follows, but the count reaches 2 and the
    // trigger is queued.
    ReleaseHeldPhotos({ 1 });
    DeliverAll();
    expected.push_back("TriggerAchievementDescriptionCallback(early)");
    EXPECT_EQ(Calls(), expected);
}

// Both cases clear and then trigger, but by different routes. With no descriptions the clear call
// is made at once and the trigger alone is queued; after a failure both are queued.
TEST_F(GameKitTest, NoOrFailedDescriptionsClearThenTrigger)
{
    using namespace GameCenterAchievementBindings;
    InternalLoadAchievementDescriptions(CreateScriptingString("none"));
    WaitForGameKitCompletions();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ClearAchievementDescriptions(0)" });
    DeliverAll();
    const std::vector<std::string> none = { "ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback(none)" };
    EXPECT_EQ(Calls(), none);

    Calls().clear();
    GetGameKitScript().descriptionsFail = true;
    InternalLoadAchievementDescriptions(CreateScriptingString("failed"));
    WaitForGameKitCompletions();
    EXPECT_TRUE(Calls().empty());
    // One frame delivers one call, so the clear arrives a frame before the trigger, in the order
    // they were queued.
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ClearAchievementDescriptions(0)" });
    ExecuteGameCenterCallbacks();
    const std::vector<std::string> failed = { "ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback(failed)" };
    EXPECT_EQ(Calls(), failed);
}

// Runs once with success and once with refusal. The two outcomes arrive in the order of the
// requests, and the refused score still shows up among the reported ones.
TEST_F(GameKitTest, ScoreReportsAndResetsQueueTheirOutcome)
{
    GameKitScript& script = GetGameKitScript();
    for (bool fails : { false, true })
    {
        SCOPED_TRACE(fails);
        Calls().clear();
        script.reportFails = fails;
        // The value is 4294967301, which needs more than 32 bits; a narrowed value would arrive as
        // 5.
        GameCenterLeaderboardBindings::InternalReportScore((int64_t(1) << 32) + 5, CreateScriptingString("board"), CreateScriptingString("score"));
        GameCenterAchievementBindings::ResetAllAchievements();
        DeliverAll();
        const std::string success = fails ? "0" : "1";
        const std::vector<std::string> expected = { "ScoreCallbackWrapper(score, " + success + ")", "TriggerResetAchievementCallback(" + success + ")" };
        EXPECT_EQ(Calls(), expected);
        ASSERT_FALSE(script.reportedScores.empty());
        EXPECT_EQ(script.reportedScores.back()[0]->leaderboardIdentifier, "board");
        EXPECT_EQ(script.reportedScores.back()[0]->value, (int64_t(1) << 32) + 5);
    }
    // One reset per turn of the loop; the refused one was asked for as well.
    EXPECT_EQ(script.resets, 2);
}

// Checks the request for the single best score and how a 64-bit value is split for managed code,
// with a large, a negative and a failed example.
TEST_F(GameKitTest, TopScoreLoadAsksRankOneOfAllTimeAndAnswersInItsCompletion)
{
    GameKitScript& script = GetGameKitScript();
    script.scores = { ScriptedScore("board", (int64_t(1) << 32) + 5, 1, "G:1"), ScriptedScore("board", -3, 2, "G:2") };
    script.scores[0]->player = ScriptedPlayer("Ann", "G:7", 0);
    GameCenterLeaderboardBindings::InternalLoadScores(CreateScriptingString("board"), CreateScriptingString("top"));
    WaitForGameKitCompletions();
    // The player's own id wins over the score's.
    EXPECT_EQ(Calls(), std::vector<std::string> { "ScoreLoaderCallbackWrapper(top, [board 5 1 1700000000 4294967301 pts G:7 1])" });
    ASSERT_EQ(script.loadedLeaderboards.size(), 1u);
    // These values pass to GameKit as the time scope and a range of one entry starting at rank 1.
    EXPECT_EQ(script.loadedLeaderboards[0].timeScope, 2);
    EXPECT_EQ(script.loadedLeaderboards[0].range.location, 1);
    EXPECT_EQ(script.loadedLeaderboards[0].range.length, 1);
    DeliverAll();
    // Later frames add nothing, since the answer was not queued.
    EXPECT_EQ(Calls().size(), 1u);

    Calls().clear();
    // Swapping the ranks leaves the negative score as the one at rank 1. As two 32-bit halves, -3
    // is -3 with a high half of -1. This score has no player object, so its own id G:2 is used.
    script.scores[0]->rank = 3;
    script.scores[1]->rank = 1;
    GameCenterLeaderboardBindings::InternalLoadScores(CreateScriptingString("board"), CreateScriptingString("negative"));
    WaitForGameKitCompletions();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ScoreLoaderCallbackWrapper(negative, [board -3 -1 1700000000 -3 pts G:2 1])" });

    Calls().clear();
    script.scoresFail = true;
    GameCenterLeaderboardBindings::InternalLoadScores(CreateScriptingString("board"), CreateScriptingString("failed"));
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "ScoreLoaderCallbackWrapper(failed, [])" });
}

// Loads ranks 11 to 20 into a managed leaderboard through its setters, which run in the
// completion; the callback follows one frame later.
TEST_F(GameKitTest, LeaderboardLoadFillsTheManagedLeaderboardThenQueuesItsCallback)
{
    using namespace GameCenterLeaderboardBindings;
    GameKitScript& script = GetGameKitScript();
    script.knownPlayers = { ScriptedPlayer("Cy", "G:9", 0) };
    // One of the three scores qualifies: rank 11 lies in the range, rank 21 is past its end at 20,
    // and the third belongs to another board.
    script.scores = { ScriptedScore("board", 40, 11, "G:9"), ScriptedScore("board", 30, 21, "G:8"), ScriptedScore("other", 1, 12, "G:9") };
    script.maxRange = 500;
    script.leaderboardTitle = "Fastest";
    ScriptingClassPtr leaderboardClass = GetScriptingClass(kTestScriptImage, "GameCenterTests", "RecordingLeaderboard");
    struct Case
    {
        const char* name;
        bool localScore;
        bool userIDs;
        bool playersFail;
        size_t players;
        std::vector<std::string> expected;
    };
    // The cases vary the optional parts. Without a local score its setter is not called at all.
    // When the named players cannot be found, the load goes on without them, so the request
    // carries 0 players and still answers 1.
    const Case cases[] = {
        { "with a local score", true, false, false, 0,
            { "SetScores([board 40 0 1700000000 40 pts G:9 11])", "SetLocalScore(board 7 0 1700000000 7 pts G:0 15)", "SetMaxRange(UInt32 500)", "SetTitle(Fastest)" } },
        { "for named players", false, true, false, 1,
            { "SetScores([board 40 0 1700000000 40 pts G:9 11])", "SetMaxRange(UInt32 500)", "SetTitle(Fastest)" } },
        { "players not found", false, true, true, 0,
            { "SetScores([board 40 0 1700000000 40 pts G:9 11])", "SetMaxRange(UInt32 500)", "SetTitle(Fastest)" } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Calls().clear();
        script.localPlayerScore = test.localScore ? ScriptedScore("board", 7, 15, "G:0") : nullptr;
        script.loadPlayersFails = test.playersFail;
        ScriptingObjectPtr managed = CreateScriptingObject(leaderboardClass);
        GameCenter::GcLeaderboard* record = GcLeaderboard_LoadScores(managed, CreateScriptingString("board"), 11, 10,
            test.userIDs ? StringArray({ "G:9" }) : nullptr, 1, 0, CreateScriptingString("leaderboard"));
        ASSERT_NE(record, nullptr);
        WaitForGameKitCompletions();
        // Loading has ended as soon as the completion has run, even though the managed callback is
        // still in the queue.
        EXPECT_FALSE(GcLeaderboard_Loading(record));
        EXPECT_EQ(Calls(), test.expected);
        ExecuteGameCenterCallbacks();
        std::vector<std::string> delivered = test.expected;
        delivered.push_back("LeaderboardCallbackWrapper(leaderboard, 1)");
        EXPECT_EQ(Calls(), delivered);
        const GKLeaderboardRequest& request = script.loadedLeaderboards.back();
        // Start, length and both scopes must reach GameKit as they were passed in.
        EXPECT_EQ(request.range.location, 11);
        EXPECT_EQ(request.range.length, 10);
        EXPECT_EQ(request.playerScope, 1);
        EXPECT_EQ(request.timeScope, 0);
        EXPECT_EQ(request.playerCount, test.players);
        // The record belongs to the caller, so each case disposes its own.
        GcLeaderboard_Dispose(record);
    }

    // A failed load answers 0 a frame later; a record disposed before its load completes, or a
    // null one, is no trouble.
    Calls().clear();
    script.scoresFail = true;
    script.holdPhotos = false;
    GameCenter::GcLeaderboard* record = GcLeaderboard_LoadScores(CreateScriptingObject(leaderboardClass), CreateScriptingString("board"), 1, 5,
        StringArray({ "G:9" }), 0, 2, CreateScriptingString("failed"));
    // Disposed before DeliverAll waits for the load, so the completion has to manage without the
    // record and still queue its 0.
    GcLeaderboard_Dispose(record);
    GcLeaderboard_Dispose(nullptr);
    EXPECT_FALSE(GcLeaderboard_Loading(nullptr));
    DeliverAll();
    EXPECT_EQ(Calls(), std::vector<std::string> { "LeaderboardCallbackWrapper(failed, 0)" });
}

// Each case shows one view from the key window's root controller, checks how it was set up, and
// finishes it so that the next case starts with nothing presented.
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
    // An empty identifier and a time scope of -1 are what a view holds when no particular
    // leaderboard was asked for. The calls are wrapped in lambdas so that the managed string is
    // made when the case runs.
    const Case cases[] = {
        { "achievements", [] { GameCenterAchievementBindings::Internal_ShowAchievementsUI(); }, 1, "", -1 },
        { "all leaderboards", [] { GameCenterLeaderboardBindings::Internal_ShowLeaderboardUI(); }, 0, "", -1 },
        { "one leaderboard", [] { GameCenterLeaderboardBindings::ShowSpecificLeaderboardUI(CreateScriptingString("board"), 1); }, 0, "board", 1 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        test.show();
        // The cast checks the type as well: another kind of controller would give null and end the
        // test.
        auto view = std::dynamic_pointer_cast<GKGameCenterViewController>(root->PresentedViewController());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->viewState, test.viewState);
        EXPECT_EQ(view->leaderboardIdentifier, test.leaderboard);
        EXPECT_EQ(view->leaderboardTimeScope, test.timeScope);
        // Calls the finish handler as the user closing the view would, which must dismiss it.
        view->didFinish(*view);
        EXPECT_EQ(root->PresentedViewController(), nullptr);
    }
    ResetUIKit();
}

// Requests made without GameKit are dropped, not answered with a failure, so neither the direct
// nor the queued route may record a call.
TEST_F(GameCenterPlatformTest, WithoutGameKit_AchievementAndScoreRequestsDeliverNothing)
{
    GameCenterAchievementBindings::InternalLoadAchievementDescriptions(CreateScriptingString("callback"));
    GameCenterAchievementBindings::InternalLoadAchievements(CreateScriptingString("callback"));
    GameCenterAchievementBindings::InternalReportProgress(CreateScriptingString("A"), 10.0, CreateScriptingString("callback"));
    GameCenterAchievementBindings::ResetAllAchievements();
    GameCenterLeaderboardBindings::InternalReportScore(5, CreateScriptingString("board"), CreateScriptingString("callback"));
    GameCenterLeaderboardBindings::InternalLoadScores(CreateScriptingString("board"), CreateScriptingString("callback"));
    // Loading and disposing must cope with what this returns when no load could start, even with a
    // null leaderboard object.
    GameCenter::GcLeaderboard* record = GameCenterLeaderboardBindings::GcLeaderboard_LoadScores(nullptr, CreateScriptingString("board"), 1, 1, nullptr, 0, 0, CreateScriptingString("callback"));
    EXPECT_FALSE(GameCenterLeaderboardBindings::GcLeaderboard_Loading(record));
    GameCenterLeaderboardBindings::GcLeaderboard_Dispose(record);
    GameCenterAchievementBindings::Internal_ShowAchievementsUI();
    WaitForGameKitCompletions();
    // Several frames are run so that a call queued by mistake would have time to appear.
    for (int frame = 0; frame < 4; ++frame)
        ExecuteGameCenterCallbacks();
    EXPECT_TRUE(Calls().empty());
}
}
