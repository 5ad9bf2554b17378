/*
 * Connects the social API that scripts call to the engine's Game Center functions. A typical
 * request first checks that the local user is authenticated, then passes its callback to the
 * engine as a plain object; the engine later enters through the static wrapper methods, which cast
 * the object back and invoke it. Descriptions, friends and users arrive piecewise: a Clear call
 * sizes a static array, Set calls fill its slots, and a Trigger call delivers it. Authentication
 * and achievement resets keep their callback in a static field instead. The class descriptions at
 * the end register these types and methods by their managed names.
 */
#include "managed/engine-api/social/game-center/GameCenterPlatform.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/social/SocialAchievement.h"
#include "managed/engine-api/social/SocialAchievementDescription.h"
#include "managed/engine-api/social/SocialLeaderboard.h"
#include "managed/engine-api/social/SocialLocalUser.h"
#include "managed/engine-api/social/SocialScore.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/social/game-center/GcLeaderboard.h"
#include "managed/engine-api/textures/Texture2D.h"

namespace
{
using namespace VorelEngine::SocialPlatforms;
using VorelEngine::Debug;
using VorelEngine::Texture2D;
using VorelEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using VorelEngine::SocialPlatforms::GameCenter::GcLeaderboard;
using LeaderboardList = System::Collections::Generic::List<GcLeaderboard*>;

// One slot per engine function, null at first. GAME_CENTER_CALL hands a slot to OrvaneInternalCall
// together with the function's managed signature and calls the result, so each pointer type here
// must agree with the arguments its wrapper passes.
void (*s_Authenticate)() = nullptr;
bool (*s_GetAuthenticated)() = nullptr;
OrvaneString* (*s_UserName)() = nullptr;
OrvaneString* (*s_UserID)() = nullptr;
bool (*s_GetIsUnderage)() = nullptr;
Texture2D* (*s_GetUserImage)() = nullptr;
void (*s_LoadFriends)(OrvaneObject*) = nullptr;
void (*s_LoadAchievementDescriptions)(OrvaneObject*) = nullptr;
void (*s_LoadAchievements)(OrvaneObject*) = nullptr;
void (*s_ReportProgress)(OrvaneString*, double, OrvaneObject*) = nullptr;
void (*s_ReportScore)(int64_t, OrvaneString*, OrvaneObject*) = nullptr;
void (*s_LoadScores)(OrvaneString*, OrvaneObject*) = nullptr;
void (*s_ShowAchievementsUI)() = nullptr;
void (*s_ShowLeaderboardUI)() = nullptr;
void (*s_LoadUsers)(OrvaneArrayOf<OrvaneString*>*, OrvaneObject*) = nullptr;
void (*s_ResetAllAchievements)() = nullptr;
// The flag travels as a 32-bit integer, although the managed signature names System.Boolean;
// ShowDefaultAchievementBanner converts it to 1 or 0.
void (*s_ShowDefaultAchievementBanner)(int32_t) = nullptr;
void (*s_ShowSpecificLeaderboardUI)(OrvaneString*, int32_t) = nullptr;

// Registered as the class's static constructor. It gives the three caches empty arrays and creates
// the query list, so code that runs after it can take lengths and counts without meeting a null.
// The local user and the two stored callbacks are not set here: the user is made on demand, and a
// null callback means that nobody is waiting.
void GameCenterPlatform_cctor()
{
    GameCenterPlatform::s_adCache = OrvaneNewArrayOf<SocialAchievementDescription*>(0);
    GameCenterPlatform::s_friends = OrvaneNewArrayOf<SocialUserProfile*>(0);
    GameCenterPlatform::s_users = OrvaneNewArrayOf<SocialUserProfile*>(0);
    GameCenterPlatform::m_GcBoards = LeaderboardList::New();
}

// Needed before a cache or the query list is touched. If a cache were filled first and the static
// constructor ran later, the constructor would replace the filled array with an empty one.
void EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<GameCenterPlatform>()); }

// A static of the platform, after its static constructor has run.
template<class T>
T& Initialized(T& staticField)
{
    EnsureStatics();
    return staticField;
}

// Creates the shared user on first use and returns that same object afterwards. It does not ask
// the engine for anything, which lets PopulateLocalUser use it without going back through
// get_localUser.
SocialLocalUser* LocalUser()
{
    EnsureStatics();
    if (GameCenterPlatform::m_LocalUser == nullptr)
    {
        SocialLocalUser* user = OrvaneNew<SocialLocalUser>();
        user->ctor();
        // Stored only after ctor() has returned, so the static field does not refer to a user
        // whose construction is still under way.
        GameCenterPlatform::m_LocalUser = user;
    }
    return GameCenterPlatform::m_LocalUser;
}

// The engine hands callbacks back as plain objects; a null one is not called.
template<class Callback>
Callback* CallbackAs(OrvaneObject* callback)
{
    // The null test comes before the cast, so a request made without a callback yields null here
    // and the wrappers can treat it as nothing to call.
    return callback != nullptr ? OrvaneCast<Callback>(callback) : nullptr;
}

// The gate in front of most requests. It asks through get_localUser, which may first fill in the
// user from the engine, so a login the engine already knows about counts even if the user object
// still has its initial ID. On failure it logs a message and leaves it to the caller to answer the
// callback.
bool VerifyAuthentication(GameCenterPlatform* platform)
{
    if (platform->get_localUser()->get_authenticated())
        return true;
    Debug::Log(OrvaneNewString(SocialTexts::kNotAuthenticated));
    return false;
}

// Answers a refused array request at once with an array of length 0 rather than null, so the
// receiver can loop over it without a separate failure case. A null callback is skipped.
template<class Element>
void AnswerEmpty(System::Action1<OrvaneArrayOf<Element*>*>* callback)
{
    if (callback != nullptr)
        callback->Invoke(OrvaneNewArrayOf<Element*>(0));
}

// The counterpart of AnswerEmpty for requests that report only success. The callback runs before
// the request method returns, not later from the engine.
void AnswerFalse(GameCenterPlatform::SuccessCallback* callback)
{
    if (callback != nullptr)
        callback->Invoke(false);
}

// The one-argument authenticate callback behind the two-argument form.
void DropErrorText(GameCenterPlatform::SuccessCallback* callback, bool success, OrvaneString*) { callback->Invoke(success); }

// Keeps the array when it already has the size, else replaces it with a new one of that size.
template<class Element>
void ResizeCache(OrvaneArrayOf<Element*>*& cache, int32_t size)
{
    // A kept array also keeps its old elements. With a length of 3, a request for 3 leaves the
    // three entries in place until they are overwritten, while a request for 5 allocates a new
    // array and leaves the old one to whoever still holds it.
    if (cache == nullptr || cache->Length() != size)
        cache = OrvaneNewArrayOf<Element*>(size);
}

// Shared tail of the wrappers whose answer is a single bool. A null callback object ends here
// without a call.
void SuccessTo(OrvaneObject* callback, bool success)
{
    if (GameCenterPlatform::SuccessCallback* typed = CallbackAs<GameCenterPlatform::SuccessCallback>(callback))
        typed->Invoke(success);
}
}

namespace VorelEngine::SocialPlatforms::GameCenter
{
// Holds the callback of the pending login, because the engine's authenticate call takes no
// callback argument. There is one slot, so a later Authenticate call replaces what an earlier one
// stored.
GameCenterPlatform::AuthenticateCallback* GameCenterPlatform::s_AuthenticateCallback = nullptr;
// Achievement descriptions being gathered; the index is the number the engine passes to the two
// setters.
OrvaneArrayOf<SocialAchievementDescription*>* GameCenterPlatform::s_adCache = nullptr;
// Friend profiles, handed to the local user when the friends callback is triggered.
GameCenterPlatform::ProfileArray* GameCenterPlatform::s_friends = nullptr;
// Profiles gathered for LoadUsers, kept apart from the friends so that the two loads do not
// overwrite each other's slots.
GameCenterPlatform::ProfileArray* GameCenterPlatform::s_users = nullptr;
// Plays the same part for achievement resets as s_AuthenticateCallback does for logins, since that
// engine call takes no argument either.
GameCenterPlatform::SuccessCallback* GameCenterPlatform::s_ResetAchievements = nullptr;
// The single local user, created by LocalUser() and updated in place, so references that scripts
// already hold see the new values.
SocialLocalUser* GameCenterPlatform::m_LocalUser = nullptr;
// Score queries started for leaderboard objects. LoadScores adds and prunes them, and GetLoading
// searches them.
System::Collections::Generic::List<GcLeaderboard*>* GameCenterPlatform::m_GcBoards = nullptr;

// Refreshes the user only when the engine reports a login while the object still carries its
// initial ID. Once PopulateLocalUser has stored a different ID, later reads skip the refresh and
// cost one engine query plus a string comparison. The pointer fetched at the start remains the
// right one to return, because the refresh changes that same object.
SocialLocalUser* GameCenterPlatform::get_localUser()
{
    SocialLocalUser* user = LocalUser();
    if (GetAuthenticated() && System::String_Equals(user->get_id(), OrvaneNewString(SocialTexts::kInitialUserId)))
        PopulateLocalUser();
    return user;
}

void GameCenterPlatform::Authenticate(SocialLocalUser*, AuthenticateCallback* callback)
{
    EnsureStatics();
    // Stored before the engine call, so the callback is already in place if the engine answers
    // during that call.
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

void GameCenterPlatform::Authenticate(SocialLocalUser* user, SuccessCallback* callback)
{
    // A null callback must stay null here: DropErrorText invokes its target without a test, so a
    // delegate wrapped around null would fail when the login result arrives.
    Authenticate(user, callback != nullptr ? OrvaneNewDelegate<AuthenticateCallback>(callback, &DropErrorText) : nullptr);
}

// When authenticated, the answer comes through TriggerFriendsCallbackWrapper, after the engine has
// filled s_friends. Otherwise the callback gets false straight away and the engine is not asked.
void GameCenterPlatform::LoadFriends(SocialLocalUser*, SuccessCallback* callback)
{
    if (!VerifyAuthentication(this))
        return AnswerFalse(callback);
    Internal_LoadFriends(callback);
}

// The result is delivered by TriggerAchievementDescriptionCallback from s_adCache; a refused
// request gets an empty array instead and leaves the cache as it was.
void GameCenterPlatform::LoadAchievementDescriptions(DescriptionsCallback* callback)
{
    if (!VerifyAuthentication(this))
        return AnswerEmpty(callback);
    InternalLoadAchievementDescriptions(callback);
}

// The ID and the progress value go to the engine unchanged, with no range check on the way.
// ProgressCallbackWrapper turns the engine's answer into the callback's bool.
void GameCenterPlatform::ReportProgress(OrvaneString* id, double progress, SuccessCallback* callback)
{
    if (!VerifyAuthentication(this))
        return AnswerFalse(callback);
    InternalReportProgress(id, progress, callback);
}

// Unlike descriptions, achievements come back in one array, which AchievementCallbackWrapper
// converts, so no static cache takes part.
void GameCenterPlatform::LoadAchievements(AchievementsCallback* callback)
{
    if (!VerifyAuthentication(this))
        return AnswerEmpty(callback);
    InternalLoadAchievements(callback);
}

// The board string is what InternalReportScore calls the category. ScoreCallbackWrapper delivers
// the outcome.
void GameCenterPlatform::ReportScore(int64_t score, OrvaneString* board, SuccessCallback* callback)
{
    if (!VerifyAuthentication(this))
        return AnswerFalse(callback);
    InternalReportScore(score, board, callback);
}

// Loads scores by category string and returns them as an array through ScoreLoaderCallbackWrapper.
// No GcLeaderboard query is created, so GetLoading knows nothing of this request.
void GameCenterPlatform::LoadScores(OrvaneString* category, ScoresCallback* callback)
{
    if (!VerifyAuthentication(this))
        return AnswerEmpty(callback);
    InternalLoadScores(category, callback);
}

// Loads scores for a leaderboard object, with its own range, user filter and scopes, through a
// GcLeaderboard query that stays in m_GcBoards so GetLoading can find it. The callback reports
// success only. m_GcBoards can be used without a further EnsureStatics because the authentication
// check passes through LocalUser(), which has already called it.
void GameCenterPlatform::LoadScores(OrvaneObject* board, SuccessCallback* callback)
{
    if (!VerifyAuthentication(this))
        return AnswerFalse(callback);
    // Checked before the list is changed, so a null leaderboard raises without ending any query.
    SocialLeaderboard* leaderboard = OrvaneCast<SocialLeaderboard>(board);
    if (leaderboard == nullptr)
        OrvaneRaiseNullReference();
    // Finished queries of this leaderboard have nothing more to fill: end them, so that the list
    // and the engine's queries stay bounded and the loading test finds the live one.
    for (int32_t index = m_GcBoards->get_Count() - 1; index >= 0; --index)
    {
        // The loop runs from the end because RemoveAt moves later entries down. With entries 0, 1
        // and 2, removing 1 puts the old entry 2 at index 1, which has already been examined; the
        // next step is 0, so nothing is skipped.
        GcLeaderboard* query = m_GcBoards->get_Item(index);
        // Queries of other leaderboards stay, and so does one of this leaderboard that is still
        // loading.
        if (!query->Contains(leaderboard) || query->Loading())
            continue;
        // Disposed while the list still refers to it; after RemoveAt the list would no longer lead
        // to this query.
        query->Dispose();
        m_GcBoards->RemoveAt(index);
    }
    GcLeaderboard* query = OrvaneNew<GcLeaderboard>();
    query->ctor(leaderboard);
    // Added before the load starts, so the query is already in the list if GetLoading is asked
    // while the engine call is under way.
    m_GcBoards->Add(query);
    OrvaneArrayOf<OrvaneString*>* filter = leaderboard->GetUserFilter();
    // An empty filter is passed as null, so a leaderboard with no user IDs set and one with an
    // empty ID array make the same request. A filter with one or more IDs goes through unchanged.
    if (filter != nullptr && filter->length == 0)
        filter = nullptr;
    const SocialRange range = leaderboard->get_range();
    query->Internal_LoadScores(leaderboard->get_id(), range.from, range.count, filter, leaderboard->get_userScope(), leaderboard->get_timeScope(),
        callback);
}

// Answers from the first query in the list that contains the board. A board without a query counts
// as not loading, and so does every board while the user is not authenticated.
bool GameCenterPlatform::GetLoading(OrvaneObject* board)
{
    if (!VerifyAuthentication(this))
        return false;
    for (int32_t index = 0; index < m_GcBoards->get_Count(); ++index)
    {
        GcLeaderboard* query = m_GcBoards->get_Item(index);
        if (query->Contains(static_cast<SocialLeaderboard*>(board)))
            return query->Loading();
    }
    return false;
}

// There is no callback to answer, so a refused call shows nothing and leaves only the log message
// from the check.
void GameCenterPlatform::ShowAchievementsUI()
{
    if (VerifyAuthentication(this))
        Internal_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    if (VerifyAuthentication(this))
        Internal_ShowLeaderboardUI();
}

// The profiles come back through s_users and TriggerUsersCallbackWrapper. The ID array is passed
// on as it is, without a test for null or empty.
void GameCenterPlatform::LoadUsers(OrvaneArrayOf<OrvaneString*>* userIds, UsersCallback* callback)
{
    if (!VerifyAuthentication(this))
        return AnswerEmpty(callback);
    Internal_LoadUsers(userIds, callback);
}

// Creation takes two steps: OrvaneNew supplies the object and ctor() runs its constructor. No
// login is needed, so a script can set up a leaderboard before authenticating and pass it to
// LoadScores later.
SocialLeaderboard* GameCenterPlatform::CreateLeaderboard()
{
    SocialLeaderboard* leaderboard = OrvaneNew<SocialLeaderboard>();
    leaderboard->ctor();
    return leaderboard;
}

// Follows the same two steps as CreateLeaderboard and likewise contacts neither the engine nor the
// user.
SocialAchievement* GameCenterPlatform::CreateAchievement()
{
    SocialAchievement* achievement = OrvaneNew<SocialAchievement>();
    achievement->ctor();
    return achievement;
}

// Makes no authentication check of its own. The callback is stored before the engine call and is
// invoked by TriggerResetAchievementCallback.
void GameCenterPlatform::ResetAllAchievements(SuccessCallback* callback)
{
    EnsureStatics();
    s_ResetAchievements = callback;
    Internal_ResetAllAchievements();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value) { ShowDefaultAchievementBanner(value); }

// This overload opens one given leaderboard and goes directly to the engine, whereas the overload
// without arguments checks authentication first.
void GameCenterPlatform::ShowLeaderboardUI(OrvaneString* leaderboardID, int32_t timeScope) { ShowSpecificLeaderboardUI(leaderboardID, timeScope); }

// Entry point for the engine's login result. The user is refreshed first, so a callback that reads
// the local user sees the new state, and this happens even when no callback is stored or the login
// failed. Only a result of 1 counts as success: 0 or 2 reaches the callback as false, together
// with the error text.
void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, OrvaneString* error)
{
    PopulateLocalUser();
    if (s_AuthenticateCallback != nullptr)
    {
        s_AuthenticateCallback->Invoke(result == 1, error);
        // Dropping the delegate makes it answer for one login only. A further result from the
        // engine still refreshes the user but finds nothing to call.
        s_AuthenticateCallback = nullptr;
    }
}

// Copies the engine's current login state, name, ID, underage flag and image into the shared user.
// It must use LocalUser() rather than get_localUser(), which calls this method and could recurse
// while the ID still has its initial value.
void GameCenterPlatform::PopulateLocalUser()
{
    SocialLocalUser* user = LocalUser();
    user->SetAuthenticated(GetAuthenticated());
    user->SetUserName(Internal_UserName());
    user->SetUserID(Internal_UserID());
    user->SetUnderage(GetIsUnderage());
    user->SetImage(GetUserImage());
}

// Despite the name, this only sets the size: if the length already matches, earlier descriptions
// remain until SetAchievementDescription replaces them.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size) { ResizeCache(Initialized(s_adCache), size); }

// Stores one converted description. The number must lie inside the array sized by
// ClearAchievementDescriptions, so that call comes first: after a size of 3, the slots are 0 to 2.
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    EnsureStatics();
    if (s_adCache == nullptr)
        OrvaneRaiseNullReference();
    (*s_adCache)[number] = data.ToAchievementDescription();
}

// Attaches an image to a description that has already been stored. An index outside the cache is
// logged and ignored, so with 3 descriptions both -1 and 3 are dropped.
void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t number)
{
    EnsureStatics();
    if (s_adCache == nullptr)
        OrvaneRaiseNullReference();
    if (number < 0 || number >= s_adCache->Length())
    {
        Debug::Log(OrvaneNewString(SocialTexts::kDescriptionImageOutOfRange));
        return;
    }
    // An index in range can still name an unfilled slot, and that raises.
    // SetAchievementDescription therefore has to run for a number before its image is set.
    SocialAchievementDescription* description = (*s_adCache)[number];
    if (description == nullptr)
        OrvaneRaiseNullReference();
    description->SetImage(texture);
}

// Ends the description load by handing over the cache array itself, not a copy. An empty cache is
// logged, yet the callback still runs with the empty array, so the requester gets an answer.
void GameCenterPlatform::TriggerAchievementDescriptionCallback(OrvaneObject* callback)
{
    EnsureStatics();
    DescriptionsCallback* typed = CallbackAs<DescriptionsCallback>(callback);
    if (typed == nullptr || s_adCache == nullptr)
        return;
    if (s_adCache->length == 0)
        Debug::Log(OrvaneNewString(SocialTexts::kNoAchievementDescriptions));
    typed->Invoke(s_adCache);
}

// The friend load runs in this order: ClearFriends sets the size, SetFriends fills a slot,
// SetFriendImage adds to a filled slot, and TriggerFriendsCallbackWrapper publishes the array.
// Initialized() makes sure that the static constructor cannot replace the array halfway through.
void GameCenterPlatform::ClearFriends(int32_t size) { ResizeCache(Initialized(s_friends), size); }
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number) { data.AddToArray(&Initialized(s_friends), number); }
void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t number) { SafeSetUserImage(&Initialized(s_friends), texture, number); }

// The local user receives the friends before the callback runs, so the callback can read them from
// there; it gets only a bool itself. The friends are stored whatever the result is, and even when
// there is no callback.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(OrvaneObject* callback, int32_t result)
{
    SocialLocalUser* user = LocalUser();
    if (s_friends != nullptr)
        user->SetFriends(s_friends);
    SuccessTo(callback, result == 1);
}

// The same sequence as for friends, on s_users. The difference is at the end, where the array goes
// to the callback and not to the local user.
void GameCenterPlatform::ClearUsers(int32_t size) { ResizeCache(Initialized(s_users), size); }
void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number) { data.AddToArray(&Initialized(s_users), number); }
void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t number) { SafeSetUserImage(&Initialized(s_users), texture, number); }

// There is no result code, so the callback cannot be told of a failure separately; it receives
// whatever s_users holds at that moment, possibly an empty array.
void GameCenterPlatform::TriggerUsersCallbackWrapper(OrvaneObject* callback)
{
    EnsureStatics();
    if (UsersCallback* typed = CallbackAs<UsersCallback>(callback))
        typed->Invoke(s_users);
}

// An index outside the array drops the image; no placeholder is made for it.
void GameCenterPlatform::SafeSetUserImage(ProfileArray** array, Texture2D* texture, int32_t number)
{
    // Tested before the length is read. The caller passes the address of the static field, and
    // this method reads the array through it without replacing it.
    if (*array == nullptr)
        OrvaneRaiseNullReference();
    // With a length of 2, numbers 0 and 1 pass, while -1 and 2 log both messages and return.
    if (number < 0 || number >= (*array)->Length())
    {
        Debug::Log(OrvaneNewString(SocialTexts::kUserImageOutOfRange));
        Debug::Log(OrvaneNewString(SocialTexts::kUserImageDropped));
        return;
    }
    // The profile must already have been stored by SetFriends or SetUser; an empty slot raises
    // instead of being skipped.
    SocialUserProfile* profile = (**array)[number];
    if (profile == nullptr)
        OrvaneRaiseNullReference();
    profile->SetImage(texture);
}

// Converts the engine's achievement records into script objects. Without a callback it stops
// before allocating or logging anything.
void GameCenterPlatform::AchievementCallbackWrapper(OrvaneObject* callback, OrvaneArrayOf<GcAchievementData>* result)
{
    AchievementsCallback* typed = CallbackAs<AchievementsCallback>(callback);
    if (typed == nullptr)
        return;
    // A null result is treated like an empty one, so the callback receives an array of length 0,
    // not null. The same count sizes the new array and bounds the loop, which keeps the index
    // inside both arrays.
    const int32_t count = result != nullptr ? result->Length() : 0;
    if (count == 0)
        Debug::Log(OrvaneNewString(SocialTexts::kNoAchievements));
    OrvaneArrayOf<SocialAchievement*>* achievements = OrvaneNewArrayOf<SocialAchievement*>(count);
    for (int32_t index = 0; index < count; ++index)
        achievements->Elements()[index] = result->Elements()[index].ToAchievement();
    typed->Invoke(achievements);
}

// Works like AchievementCallbackWrapper for the scores of the category overload of LoadScores,
// except that an empty result is not logged.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(OrvaneObject* callback, OrvaneArrayOf<GcScoreData>* result)
{
    ScoresCallback* typed = CallbackAs<ScoresCallback>(callback);
    if (typed == nullptr)
        return;
    const int32_t count = result != nullptr ? result->Length() : 0;
    OrvaneArrayOf<SocialScore*>* scores = OrvaneNewArrayOf<SocialScore*>(count);
    for (int32_t index = 0; index < count; ++index)
        scores->Elements()[index] = result->Elements()[index].ToScore();
    typed->Invoke(scores);
}

// These three wrappers do the same work but stay separate because each is registered under its own
// name for its own kind of request.
void GameCenterPlatform::ProgressCallbackWrapper(OrvaneObject* callback, bool success) { SuccessTo(callback, success); }
void GameCenterPlatform::ScoreCallbackWrapper(OrvaneObject* callback, bool success) { SuccessTo(callback, success); }
void GameCenterPlatform::LeaderboardCallbackWrapper(OrvaneObject* callback, bool success) { SuccessTo(callback, success); }

// Delivers the outcome to the callback stored by ResetAllAchievements. The field is left set
// afterwards, so it holds that delegate until the next reset request overwrites it.
void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    EnsureStatics();
    if (s_ResetAchievements != nullptr)
        s_ResetAchievements->Invoke(result);
}

// Joins the class prefix and the member text at compile time, so member must be a string literal.
// "GetAuthenticated()" becomes
// "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetAuthenticated()". The second pair
// of parentheses at each use makes the actual call.
#define GAME_CENTER_CALL(slot, member) OrvaneInternalCall(slot, "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" member)

// The managed name differs from the C++ name here: the engine function is "Authenticate()", while
// Authenticate in C++ is the pair of public overloads. Internal_LoadFriends and
// Internal_ResetAllAchievements differ in the same way, so renaming a C++ method must not alter
// its string.
void GameCenterPlatform::Internal_Authenticate() { GAME_CENTER_CALL(s_Authenticate, "Authenticate()")(); }
bool GameCenterPlatform::GetAuthenticated() { return GAME_CENTER_CALL(s_GetAuthenticated, "GetAuthenticated()")(); }
OrvaneString* GameCenterPlatform::Internal_UserName() { return GAME_CENTER_CALL(s_UserName, "Internal_UserName()")(); }
OrvaneString* GameCenterPlatform::Internal_UserID() { return GAME_CENTER_CALL(s_UserID, "Internal_UserID()")(); }
bool GameCenterPlatform::GetIsUnderage() { return GAME_CENTER_CALL(s_GetIsUnderage, "GetIsUnderage()")(); }
Texture2D* GameCenterPlatform::GetUserImage() { return GAME_CENTER_CALL(s_GetUserImage, "GetUserImage()")(); }
void GameCenterPlatform::Internal_LoadFriends(OrvaneObject* callback) { GAME_CENTER_CALL(s_LoadFriends, "LoadFriends(System.Object)")(callback); }

void GameCenterPlatform::InternalLoadAchievementDescriptions(OrvaneObject* callback)
{
    GAME_CENTER_CALL(s_LoadAchievementDescriptions, "InternalLoadAchievementDescriptions(System.Object)")(callback);
}

void GameCenterPlatform::InternalLoadAchievements(OrvaneObject* callback)
{
    GAME_CENTER_CALL(s_LoadAchievements, "InternalLoadAchievements(System.Object)")(callback);
}

// The parameter types in the string follow the managed signature in order, so a change to the
// argument list has to be made in the slot's type, in this string and in the call.
void GameCenterPlatform::InternalReportProgress(OrvaneString* id, double progress, OrvaneObject* callback)
{
    GAME_CENTER_CALL(s_ReportProgress, "InternalReportProgress(System.String,System.Double,System.Object)")(id, progress, callback);
}

void GameCenterPlatform::InternalReportScore(int64_t score, OrvaneString* category, OrvaneObject* callback)
{
    GAME_CENTER_CALL(s_ReportScore, "InternalReportScore(System.Int64,System.String,System.Object)")(score, category, callback);
}

void GameCenterPlatform::InternalLoadScores(OrvaneString* category, OrvaneObject* callback)
{
    GAME_CENTER_CALL(s_LoadScores, "InternalLoadScores(System.String,System.Object)")(category, callback);
}

void GameCenterPlatform::Internal_ShowAchievementsUI() { GAME_CENTER_CALL(s_ShowAchievementsUI, "Internal_ShowAchievementsUI()")(); }
void GameCenterPlatform::Internal_ShowLeaderboardUI() { GAME_CENTER_CALL(s_ShowLeaderboardUI, "Internal_ShowLeaderboardUI()")(); }

void GameCenterPlatform::Internal_LoadUsers(OrvaneArrayOf<OrvaneString*>* userIds, OrvaneObject* callback)
{
    GAME_CENTER_CALL(s_LoadUsers, "Internal_LoadUsers(System.String[],System.Object)")(userIds, callback);
}

void GameCenterPlatform::Internal_ResetAllAchievements() { GAME_CENTER_CALL(s_ResetAllAchievements, "ResetAllAchievements()")(); }

void GameCenterPlatform::ShowDefaultAchievementBanner(bool value)
{
    GAME_CENTER_CALL(s_ShowDefaultAchievementBanner, "ShowDefaultAchievementBanner(System.Boolean)")(value ? 1 : 0);
}

void GameCenterPlatform::ShowSpecificLeaderboardUI(OrvaneString* leaderboardID, int32_t timeScope)
{
    GAME_CENTER_CALL(s_ShowSpecificLeaderboardUI, "ShowSpecificLeaderboardUI(System.String,System.Int32)")(leaderboardID, timeScope);
}

#undef GAME_CENTER_CALL
}

using VorelEngine::SocialPlatforms::GameCenter::GameCenterPlatform;

// Describes the closed two-argument delegate. The 2 in "Action`2" is the number of generic
// arguments, and the inflation line binds them to bool and string in the order Invoke takes them.
ORVANE_CLASS(GameCenterPlatform::AuthenticateCallback, "System", "Action`2", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action2<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>, bool, OrvaneString*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &GameCenterPlatform::AuthenticateCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

// This and the next three descriptions share the managed name "Action`1"; only the array type in
// the inflation line tells them apart.
ORVANE_CLASS(GameCenterPlatform::DescriptionsCallback, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, OrvaneArrayOf<SocialAchievementDescription*>*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &GameCenterPlatform::DescriptionsCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(GameCenterPlatform::AchievementsCallback, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, OrvaneArrayOf<SocialAchievement*>*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &GameCenterPlatform::AchievementsCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(GameCenterPlatform::ScoresCallback, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, OrvaneArrayOf<SocialScore*>*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &GameCenterPlatform::ScoresCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(GameCenterPlatform::UsersCallback, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, OrvaneArrayOf<SocialUserProfile*>*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &GameCenterPlatform::UsersCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

// Describes the list type behind m_GcBoards, which the static constructor creates through
// LeaderboardList::New().
ORVANE_CLASS(LeaderboardList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, GcLeaderboard*);
    System::Collections::Generic::DescribeList<GcLeaderboard*>(builder);
}

// Registers the platform's static state, its static constructor and its methods under managed
// names. The name strings are separate from the C++ identifiers, so renaming a C++ method does not
// change what is registered.
ORVANE_CLASS(GameCenterPlatform, "VorelEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", kGameCenterModule, System::Object)
{
    ORVANE_STATIC_FIELD(s_AuthenticateCallback, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_adCache, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_friends, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_users, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ResetAchievements, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_LocalUser, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_GcBoards, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&GameCenterPlatform_cctor);
    ORVANE_METHOD("get_localUser", &GameCenterPlatform::get_localUser, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LoadAchievementDescriptions", &GameCenterPlatform::LoadAchievementDescriptions, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReportProgress", &GameCenterPlatform::ReportProgress, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LoadAchievements", &GameCenterPlatform::LoadAchievements, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReportScore", &GameCenterPlatform::ReportScore, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLoading", &GameCenterPlatform::GetLoading, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ShowAchievementsUI", &GameCenterPlatform::ShowAchievementsUI, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LoadUsers", &GameCenterPlatform::LoadUsers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateLeaderboard", &GameCenterPlatform::CreateLeaderboard, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateAchievement", &GameCenterPlatform::CreateAchievement, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ShowDefaultAchievementCompletionBanner", &GameCenterPlatform::ShowDefaultAchievementCompletionBanner, kOrvaneInstance,
        kOrvaneNotVirtual);
    // From here to TriggerResetAchievementCallback come the static methods that receive results,
    // apart from the helpers PopulateLocalUser and SafeSetUserImage.
    ORVANE_METHOD("AuthenticateCallbackWrapper", &GameCenterPlatform::AuthenticateCallbackWrapper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("PopulateLocalUser", &GameCenterPlatform::PopulateLocalUser, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearAchievementDescriptions", &GameCenterPlatform::ClearAchievementDescriptions, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetAchievementDescription", &GameCenterPlatform::SetAchievementDescription, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetAchievementDescriptionImage", &GameCenterPlatform::SetAchievementDescriptionImage, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TriggerAchievementDescriptionCallback", &GameCenterPlatform::TriggerAchievementDescriptionCallback, kOrvaneStatic,
        kOrvaneNotVirtual);
    ORVANE_METHOD("ClearFriends", &GameCenterPlatform::ClearFriends, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFriends", &GameCenterPlatform::SetFriends, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFriendImage", &GameCenterPlatform::SetFriendImage, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TriggerFriendsCallbackWrapper", &GameCenterPlatform::TriggerFriendsCallbackWrapper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearUsers", &GameCenterPlatform::ClearUsers, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetUser", &GameCenterPlatform::SetUser, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetUserImage", &GameCenterPlatform::SetUserImage, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TriggerUsersCallbackWrapper", &GameCenterPlatform::TriggerUsersCallbackWrapper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SafeSetUserImage", &GameCenterPlatform::SafeSetUserImage, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("AchievementCallbackWrapper", &GameCenterPlatform::AchievementCallbackWrapper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ScoreLoaderCallbackWrapper", &GameCenterPlatform::ScoreLoaderCallbackWrapper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ProgressCallbackWrapper", &GameCenterPlatform::ProgressCallbackWrapper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ScoreCallbackWrapper", &GameCenterPlatform::ScoreCallbackWrapper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LeaderboardCallbackWrapper", &GameCenterPlatform::LeaderboardCallbackWrapper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TriggerResetAchievementCallback", &GameCenterPlatform::TriggerResetAchievementCallback, kOrvaneStatic, kOrvaneNotVirtual);
    // From here on the entries are the wrappers around engine functions. "Authenticate" refers to
    // the static call without arguments, not to the public overloads, and matches the member name
    // given to GAME_CENTER_CALL; "LoadFriends" and "ResetAllAchievements" below follow the same
    // pattern.
    ORVANE_METHOD("Authenticate", &GameCenterPlatform::Internal_Authenticate, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetAuthenticated", &GameCenterPlatform::GetAuthenticated, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_UserName", &GameCenterPlatform::Internal_UserName, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_UserID", &GameCenterPlatform::Internal_UserID, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetIsUnderage", &GameCenterPlatform::GetIsUnderage, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetUserImage", &GameCenterPlatform::GetUserImage, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LoadFriends", &GameCenterPlatform::Internal_LoadFriends, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalLoadAchievementDescriptions", &GameCenterPlatform::InternalLoadAchievementDescriptions, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalLoadAchievements", &GameCenterPlatform::InternalLoadAchievements, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalReportProgress", &GameCenterPlatform::InternalReportProgress, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalReportScore", &GameCenterPlatform::InternalReportScore, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalLoadScores", &GameCenterPlatform::InternalLoadScores, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_ShowAchievementsUI", &GameCenterPlatform::Internal_ShowAchievementsUI, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_ShowLeaderboardUI", &GameCenterPlatform::Internal_ShowLeaderboardUI, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_LoadUsers", &GameCenterPlatform::Internal_LoadUsers, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ResetAllAchievements", &GameCenterPlatform::Internal_ResetAllAchievements, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ShowDefaultAchievementBanner", &GameCenterPlatform::ShowDefaultAchievementBanner, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ShowSpecificLeaderboardUI", &GameCenterPlatform::ShowSpecificLeaderboardUI, kOrvaneStatic, kOrvaneNotVirtual);
}
