#pragma once
// The social platform over the platform's game centre: scripts authenticate, load and report
// achievements and scores, load users and friends and show the service's screens; the engine
// hands each result back by calling the static members below by name, on the main thread.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "managed/engine-api/social/game-center/GcAchievementData.h"
#include "managed/engine-api/social/game-center/GcAchievementDescriptionData.h"
#include "managed/engine-api/social/game-center/GcScoreData.h"
#include "managed/engine-api/social/game-center/GcUserProfileData.h"

namespace System::Collections::Generic
{
template<class T>
struct List;
}

namespace VorelEngine
{
struct Texture2D;
}

namespace VorelEngine::SocialPlatforms
{
struct SocialAchievement;
struct SocialAchievementDescription;
struct SocialLeaderboard;
struct SocialLocalUser;
struct SocialScore;
struct SocialUserProfile;
}

namespace VorelEngine::SocialPlatforms::GameCenter
{
struct GcLeaderboard;

struct GameCenterPlatform : OrvaneObject
{
    using AuthenticateCallback = System::Action2<bool, OrvaneString*>;
    using SuccessCallback = System::Action1<bool>;
    using DescriptionsCallback = System::Action1<OrvaneArrayOf<SocialAchievementDescription*>*>;
    using AchievementsCallback = System::Action1<OrvaneArrayOf<SocialAchievement*>*>;
    using ScoresCallback = System::Action1<OrvaneArrayOf<SocialScore*>*>;
    using UsersCallback = System::Action1<OrvaneArrayOf<SocialUserProfile*>*>;
    using ProfileArray = OrvaneArrayOf<SocialUserProfile*>;

    static AuthenticateCallback* s_AuthenticateCallback;  // from a request until its result; may be null
    static OrvaneArrayOf<SocialAchievementDescription*>* s_adCache;
    static ProfileArray* s_friends;
    static ProfileArray* s_users;
    static SuccessCallback* s_ResetAchievements;  // stays set after use; may be null
    static SocialLocalUser* m_LocalUser;          // made on first use
    // Queries of script leaderboards that may still fill them; finished ones of a leaderboard
    // are disposed and dropped when it starts another.
    static System::Collections::Generic::List<GcLeaderboard*>* m_GcBoards;

    // Script-facing operations. Those that need an authenticated local user log and answer
    // false or an empty array through their callback when there is none; a null callback is
    // not called.
    SocialLocalUser* get_localUser();
    void Authenticate(SocialLocalUser* user, AuthenticateCallback* callback);
    void Authenticate(SocialLocalUser* user, SuccessCallback* callback);
    void LoadFriends(SocialLocalUser* user, SuccessCallback* callback);
    void LoadAchievementDescriptions(DescriptionsCallback* callback);
    void ReportProgress(OrvaneString* id, double progress, SuccessCallback* callback);
    void LoadAchievements(AchievementsCallback* callback);
    void ReportScore(int64_t score, OrvaneString* board, SuccessCallback* callback);
    void LoadScores(OrvaneString* category, ScoresCallback* callback);
    // The leaderboard must be a SocialLeaderboard (InvalidCastException otherwise).
    void LoadScores(OrvaneObject* board, SuccessCallback* callback);
    // Whether the first live query of the leaderboard is loading.
    bool GetLoading(OrvaneObject* board);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void LoadUsers(OrvaneArrayOf<OrvaneString*>* userIds, UsersCallback* callback);
    SocialLeaderboard* CreateLeaderboard();
    SocialAchievement* CreateAchievement();
    void ResetAllAchievements(SuccessCallback* callback);
    void ShowDefaultAchievementCompletionBanner(bool value);
    void ShowLeaderboardUI(OrvaneString* leaderboardID, int32_t timeScope);

    // Called by the engine with the platform's results.
    static void AuthenticateCallbackWrapper(int32_t result, OrvaneString* error);
    static void PopulateLocalUser();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback(OrvaneObject* callback);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetFriendImage(Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(OrvaneObject* callback, int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetUserImage(Texture2D* texture, int32_t number);
    static void TriggerUsersCallbackWrapper(OrvaneObject* callback);
    static void SafeSetUserImage(ProfileArray** array, Texture2D* texture, int32_t number);
    static void AchievementCallbackWrapper(OrvaneObject* callback, OrvaneArrayOf<GcAchievementData>* result);
    static void ScoreLoaderCallbackWrapper(OrvaneObject* callback, OrvaneArrayOf<GcScoreData>* result);
    static void ProgressCallbackWrapper(OrvaneObject* callback, bool success);
    static void ScoreCallbackWrapper(OrvaneObject* callback, bool success);
    static void LeaderboardCallbackWrapper(OrvaneObject* callback, bool success);
    static void TriggerResetAchievementCallback(bool result);

    // Internal calls.
    static void Internal_Authenticate();
    static bool GetAuthenticated();
    static OrvaneString* Internal_UserName();
    static OrvaneString* Internal_UserID();
    static bool GetIsUnderage();
    static Texture2D* GetUserImage();
    static void Internal_LoadFriends(OrvaneObject* callback);
    static void InternalLoadAchievementDescriptions(OrvaneObject* callback);
    static void InternalLoadAchievements(OrvaneObject* callback);
    static void InternalReportProgress(OrvaneString* id, double progress, OrvaneObject* callback);
    static void InternalReportScore(int64_t score, OrvaneString* category, OrvaneObject* callback);
    static void InternalLoadScores(OrvaneString* category, OrvaneObject* callback);
    static void Internal_ShowAchievementsUI();
    static void Internal_ShowLeaderboardUI();
    static void Internal_LoadUsers(OrvaneArrayOf<OrvaneString*>* userIds, OrvaneObject* callback);
    static void Internal_ResetAllAchievements();
    static void ShowDefaultAchievementBanner(bool value);
    static void ShowSpecificLeaderboardUI(OrvaneString* leaderboardID, int32_t timeScope);
};
}
