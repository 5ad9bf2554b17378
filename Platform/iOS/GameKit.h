#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIViewController;

// Game centre. The framework is absent unless the host configuration enables it; then the local
// player, the friends and the other players it knows are the ones tests script here. Completion
// handlers run on the framework's worker thread, in the order their requests were made; the
// authentication handler is called on the main thread when a test delivers a step.

struct GKError
{
    std::string localizedDescription;
};

// A player's photo: its size in points and its PNG bytes.
struct GKPhoto
{
    double width = 0.0;
    double height = 0.0;
    std::vector<uint8_t> png;
};

// A scripted player: what the framework answers about them and their photo request.
struct GKPlayer
{
    std::string alias;
    std::string playerID;
    bool isFriend = false;           // the older per-player friend test
    std::shared_ptr<GKPhoto> photo;  // null: the request answers no image
    bool photoFails = false;         // the request answers an error (and photo, when set)
};

using GKPlayerList = std::vector<std::shared_ptr<GKPlayer>>;
using GKAuthenticateHandler = std::function<void(const std::shared_ptr<UIViewController>& loginView, const GKError* error)>;

// The local player as the framework reports it.
struct GKLocalPlayer
{
    std::shared_ptr<GKPlayer> player = std::make_shared<GKPlayer>();
    bool authenticated = false;
    bool underage = false;
    bool respondsToLoadFriendPlayers = true;  // the friend-player request exists (else only friend ids)
    GKAuthenticateHandler authenticateHandler;
    int32_t authenticateHandlerInstalls = 0;

    // Completions on the worker thread with the players or an error.
    void LoadFriendPlayers(std::function<void(const GKPlayerList& friends, const GKError* error)> completion);
    void LoadFriendIdentifiers(std::function<void(const std::vector<std::string>& ids, const GKError* error)> completion);
    void SetAuthenticateHandler(GKAuthenticateHandler handler);
};

// Null while the framework is absent.
GKLocalPlayer* GKLocalPlayerInstance();
// Completion on the worker thread with the known players among ids, in the order asked.
void GKLoadPlayersForIdentifiers(const std::vector<std::string>& ids, std::function<void(const GKPlayerList& players, const GKError* error)> completion);
// Completion on the worker thread with the player's photo (size is the small or normal size; the
// stand-in has one).
void GKLoadPhoto(const std::shared_ptr<GKPlayer>& player, int32_t size, std::function<void(std::shared_ptr<GKPhoto> photo, const GKError* error)> completion);

// What tests script.
struct GameKitScript
{
    GKPlayerList friends;
    GKPlayerList knownPlayers;  // the players the identifier request can find (friends too)
    bool friendPlayersFail = false;
    bool friendIdentifiersFail = false;
    bool loadPlayersFails = false;
    bool holdPhotos = false;  // photo completions wait for ReleaseHeldPhotos
};
GameKitScript& GetGameKitScript();
// A photo of the given size in points, filled with one colour, made as a PNG here.
std::shared_ptr<GKPhoto> MakeScriptedPhoto(int32_t width, int32_t height, uint32_t rgba);
// Calls the installed authentication handler on this thread with a login view (recorded in the
// list of views handed out) or, without one, with the outcome: authenticated, else the error.
std::shared_ptr<UIViewController> DeliverScriptedLoginView();
void DeliverScriptedAuthentication(bool authenticated, const char* errorDescription);
// The login views handed out so far.
const std::vector<std::shared_ptr<UIViewController>>& ScriptedLoginViews();
// Posts the held photo completions at the given positions of the held list (in request order), in
// the order given; the others stay held.
void ReleaseHeldPhotos(const std::vector<size_t>& positions);
// Blocks until every completion asked for so far, and those they asked for, has run.
void WaitForGameKitCompletions();
// No players, no errors, no handler, not authenticated; waits for the worker first.
void ResetScriptedGameKit();
