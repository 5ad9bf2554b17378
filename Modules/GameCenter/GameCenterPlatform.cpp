/*
 * Answers managed calls about signing in, the local player, friends and other users by driving
 * GameKit. A request continues in GameKit completions: LoadUserIds resolves players where just ids
 * are known, ProcessUsers writes the records and starts the photo loads, and the last photo queues
 * the trigger managed code waits for. The callback object travels inside the completion as a
 * shared strong handle. Sign-in installs a handler on the local player and queues its outcome,
 * unless the answer is known at once.
 */
#include "Modules/GameCenter/GameCenterPlatform.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameKitClasses.h"
#include "Modules/GameCenter/GcLocalUser.h"
#include "Platform/iOS/Games/GameKit.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "Platform/iOS/UIKit/UIViewController.h"
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"

using GameCenter::GcLocalUser;

namespace
{
// The record "SetFriends" and "SetUser" receive by value.
struct GcUserProfileData
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    // With 8-byte pointers, 4 bytes of padding follow and put image at offset 24: 8 + 8 + 4 + 4 +
    // 8 = 32.
    int32_t isFriend;
    ScriptingObjectPtr image;
};
static_assert(sizeof(GcUserProfileData) == 32, "the managed record is 32 bytes");

using RequestCompletion = std::function<void()>;
using FriendTest = std::function<bool(const GKPlayer&)>;

// One friends or users request's photo loads: each request counts its own, so overlapping
// requests complete after their own photos.
struct PhotoLoads
{
    // Atomic because photo completions run on whatever thread the platform picks.
    std::atomic<int32_t> finished { 0 };
    int32_t total = 0;
    bool isFriend = false;
    RequestCompletion completion;
};

bool s_LoginViewShown = false;  // main thread: the authentication handler runs there

// Tests the local user's flag before asking GameKit, so callers need one null check for both a
// missing framework and a missing player.
GKLocalPlayer* AvailableLocalPlayer()
{
    return GcLocalUser::GetInstance().available ? GetGKLocalPlayer() : nullptr;
}

// Sends the result and then the error text, or null without an error. No callback handle goes
// along, so the integer is the first managed argument.
void QueueAuthenticationResult(int32_t result, const GKError* error)
{
    ScriptingArguments arguments;
    arguments.AddInt(result);
    if (error != nullptr)
        arguments.AddString(error->localizedDescription.c_str());
    else
        arguments.AddManagedString(nullptr);
    QueueGameCenterCallback("AuthenticateCallbackWrapper", ScriptingGCHandle {}, arguments);
}

// GameKit may run this more than once for one sign-in: first with a view to present, later with
// the outcome. A call that brings a view queues no result.
void HandleAuthentication(GKLocalPlayer& player, const std::shared_ptr<UIViewController>& loginView, const GKError* error)
{
    if (loginView != nullptr)
    {
        UIWindow* window = UIWindow::KeyWindow();
        if (window != nullptr && window->RootViewController() != nullptr)
            window->RootViewController()->SetPresentedViewController(loginView);
        // Remembers that focus was taken away, so that the next call without a view gives it back
        // once.
        s_LoginViewShown = true;
        HandleApplicationFocusChange(false);
        return;
    }
    if (s_LoginViewShown)
    {
        HandleApplicationFocusChange(true);
        s_LoginViewShown = false;
    }
    if (!player.authenticated)
    {
        QueueAuthenticationResult(0, error);
        return;
    }
    // Success is reported after the photo attempt, so an image is already stored when managed code
    // hears of the sign-in. A photo error does not turn the 1 into a 0.
    GKLoadPhoto(player.player, 0, [](std::shared_ptr<GKPhoto> photo, const GKError* photoError) {
        ScopedThreadAttach attach(GetGameCenterDomain());
        GcLocalUser::GetInstance().SetImage(TextureFromPhotoResult(photo, photoError));
        QueueAuthenticationResult(1, nullptr);
    });
}

// Loads one photo and passes it on with the player's index, since photos may finish in any order.
// The completions share loads, which lives until the last of them is gone.
void LoadUserPhoto(const std::shared_ptr<GKPlayer>& player, int32_t index, const std::shared_ptr<PhotoLoads>& loads)
{
    GKLoadPhoto(player, 0, [index, loads](std::shared_ptr<GKPhoto> photo, const GKError* error) {
        {
            ScopedThreadAttach attach(GetGameCenterDomain());
            ScriptingArguments arguments;
            arguments.AddObject(TextureFromPhotoResult(photo, error));
            arguments.AddInt(index);
            InvokeGameCenterCallback(loads->isFriend ? "SetFriendImage" : "SetUserImage", arguments);
        }
        // fetch_add returns the earlier count. With three photos the sums are 1, 2 and 3, and just
        // the last equals total, so the completion runs once even when two photos finish together.
        // Failed photos count as well.
        if (loads->finished.fetch_add(1) + 1 == loads->total)
            loads->completion();
    });
}

// Fills the managed records at once, then loads each player's photo; the completion runs after
// the last photo, or at once without players.
void ProcessUsers(const GKPlayerList& players, bool isFriend, const FriendTest& friendTest, RequestCompletion completion)
{
    const int32_t count = static_cast<int32_t>(players.size());
    auto loads = std::make_shared<PhotoLoads>();
    // The counts and the completion are set before the first load starts, since a photo completion
    // may read them straight away.
    loads->total = count;
    loads->isFriend = isFriend;
    loads->completion = std::move(completion);
    {
        ScopedThreadAttach attach(GetGameCenterDomain());
        ScriptingArguments clear;
        clear.AddInt(count);
        // Managed code learns the count before the first indexed record arrives.
        InvokeGameCenterCallback(isFriend ? "ClearFriends" : "ClearUsers", clear);
        for (int32_t index = 0; index < count; ++index)
        {
            const GKPlayer& player = *players[index];
            GcUserProfileData record {};
            record.userName = GameCenterTextOrNull(player.alias);
            record.userID = GameCenterTextOrNull(player.playerID);
            record.isFriend = friendTest(player) ? 1 : 0;
            // Shown until the photo load below sends its own result for the same index.
            record.image = CreatePlaceholderUserImage();
            ScriptingArguments arguments;
            arguments.AddStruct(&record);
            arguments.AddInt(index);
            InvokeGameCenterCallback(isFriend ? "SetFriends" : "SetUser", arguments);
        }
    }
    // Starts after all records are written, so no image arrives for an index without a record.
    for (int32_t index = 0; index < count; ++index)
        LoadUserPhoto(players[index], index, loads);
    // An empty list brings no photo completion, so the request has to be finished here.
    if (count == 0)
        loads->completion();
}

bool AnyoneIsFriend(const GKPlayer&)
{
    return true;
}

// Resolves ids to players and hands them to ProcessUsers. Without ids, or when the lookup fails or
// finds nobody, the completion runs directly and no Clear call is made.
void LoadUserIds(const std::vector<std::string>& ids, bool isFriend, RequestCompletion completion)
{
    if (ids.empty())
    {
        completion();
        return;
    }
    GKLoadPlayersForIdentifiers(ids, [isFriend, completion](const GKPlayerList& players, const GKError* error) {
        if (error != nullptr || players.empty())
        {
            completion();
            return;
        }
        if (isFriend)
        {
            ProcessUsers(players, true, AnyoneIsFriend, completion);
            return;
        }
        GKLocalPlayer* localPlayer = GetGKLocalPlayer();
        if (localPlayer != nullptr && localPlayer->respondsToLoadFriendPlayers)
        {
            // The error is not looked at; with an empty friend list no user is marked as a friend.
            localPlayer->LoadFriendPlayers([players, completion](const GKPlayerList& friends, const GKError*) {
                std::vector<std::string> friendIds;
                for (const std::shared_ptr<GKPlayer>& player : friends)
                    friendIds.push_back(player->playerID);
                // Sorting is needed by the binary search below. Friends G:2, G:1, G:2 become G:1,
                // G:2, so user G:2 is marked 1 and user G:9 is marked 0.
                std::sort(friendIds.begin(), friendIds.end());
                friendIds.erase(std::unique(friendIds.begin(), friendIds.end()), friendIds.end());
                ProcessUsers(players, false, [friendIds](const GKPlayer& player) {
                    return std::binary_search(friendIds.begin(), friendIds.end(), player.playerID);
                }, completion);
            });
            return;
        }
        // Without the friend list request, each player's own flag decides.
        ProcessUsers(players, false, [](const GKPlayer& player) { return player.isFriend; }, completion);
    });
}
}

namespace GameCenterPlatformBindings
{
// Two cases are answered during the call itself: no GameKit gives 0 with a text, and an
// authenticated player gives 1 with null. Otherwise the installed handler receives the outcome and
// answers through the queue.
void Authenticate()
{
    GKLocalPlayer* player = AvailableLocalPlayer();
    if (player == nullptr || player->authenticated)
    {
        ScriptingArguments arguments;
        arguments.AddInt(player != nullptr ? 1 : 0);
        if (player != nullptr)
            arguments.AddManagedString(nullptr);
        else
            arguments.AddString("GameCenter is not supported");
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    player->SetAuthenticateHandler([player](const std::shared_ptr<UIViewController>& loginView, const GKError* error) {
        HandleAuthentication(*player, loginView, error);
    });
}

bool GetAuthenticated()
{
    GKLocalPlayer* player = AvailableLocalPlayer();
    return player != nullptr && player->authenticated;
}

ScriptingStringPtr Internal_UserName()
{
    GKLocalPlayer* player = AvailableLocalPlayer();
    // Without GameKit the answer is an empty text, not null. Whether the player is signed in is
    // not checked here.
    return CreateScriptingString(player != nullptr ? player->player->alias.c_str() : "");
}

ScriptingStringPtr Internal_UserID()
{
    GKLocalPlayer* player = AvailableLocalPlayer();
    return CreateScriptingString(player != nullptr ? player->player->playerID.c_str() : "");
}

bool GetIsUnderage()
{
    GKLocalPlayer* player = AvailableLocalPlayer();
    return player != nullptr && player->underage;
}

// Authenticated with a stored image: that image; otherwise a new placeholder, stored and answered.
ScriptingObjectPtr GetUserImage()
{
    GcLocalUser& user = GcLocalUser::GetInstance();
    if (GetAuthenticated() && user.GetImage() != nullptr)
        return user.GetImage();
    // While the player is not authenticated this replaces the stored image on each call, so two
    // calls give two different textures.
    ScriptingObjectPtr placeholder = CreatePlaceholderUserImage();
    user.SetImage(placeholder);
    return placeholder;
}

// Without GameKit nothing is delivered.
void LoadFriends(ScriptingObjectPtr callback)
{
    GKLocalPlayer* player = AvailableLocalPlayer();
    if (player == nullptr)
        return;
    std::shared_ptr<ScriptingGCHandle> handle = HoldGameCenterCallback(callback);
    // The copy of handle inside the lambda keeps the callback object alive through the chain of
    // completions. The 1 is sent however the loading went.
    RequestCompletion completion = [handle] {
        ScriptingArguments arguments;
        arguments.AddInt(1);
        QueueHeldGameCenterCallback("TriggerFriendsCallbackWrapper", handle, arguments);
    };
    // The newer request yields players directly, the older one just ids that still need a lookup.
    // An empty result therefore differs: the first path sends ClearFriends(0) before the trigger,
    // the second sends the trigger alone.
    if (player->respondsToLoadFriendPlayers)
    {
        player->LoadFriendPlayers([completion](const GKPlayerList& friends, const GKError*) {
            ProcessUsers(friends, true, AnyoneIsFriend, completion);
        });
        return;
    }
    player->LoadFriendIdentifiers([completion](const std::vector<std::string>& ids, const GKError*) {
        LoadUserIds(ids, true, completion);
    });
}

void Internal_LoadUsers(ScriptingArrayPtr userIds, ScriptingObjectPtr callback)
{
    // Returns before a handle is taken, so the callback gets no answer.
    if (GetGKLocalPlayer() == nullptr)
        return;
    // Copied to native strings at once, so the later steps do not need the managed array.
    const std::vector<std::string> ids = GameCenterStringArray(userIds);
    std::shared_ptr<ScriptingGCHandle> handle = HoldGameCenterCallback(callback);
    LoadUserIds(ids, false, [handle] {
        QueueHeldGameCenterCallback("TriggerUsersCallbackWrapper", handle, ScriptingArguments {});
    });
}
}

void RegisterGameCenterPlatformBindings()
{
    using namespace GameCenterPlatformBindings;
    struct Binding { const char* name; const void* function; };
    // The names have to match the managed declarations. The cast to a plain pointer drops the
    // function's type, so a changed signature would not be caught here.
    const Binding bindings[] = {
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Authenticate", reinterpret_cast<const void*>(&Authenticate) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetAuthenticated", reinterpret_cast<const void*>(&GetAuthenticated) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName", reinterpret_cast<const void*>(&Internal_UserName) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID", reinterpret_cast<const void*>(&Internal_UserID) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetIsUnderage", reinterpret_cast<const void*>(&GetIsUnderage) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetUserImage", reinterpret_cast<const void*>(&GetUserImage) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::LoadFriends", reinterpret_cast<const void*>(&LoadFriends) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers", reinterpret_cast<const void*>(&Internal_LoadUsers) },
    };
    for (const Binding& binding : bindings)
        RegisterInternalCall(binding.name, binding.function);
}
