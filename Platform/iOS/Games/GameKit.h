#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/iOS/UIKit/UIViewController.h"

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

// A player's progress on one achievement, as loaded or as reported.
struct GKAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    double lastReportedDate = 0.0;  // seconds since 1970
    bool showsCompletionBanner = false;
    bool IsCompleted() const { return percentComplete >= 100.0; }
};
using GKAchievementList = std::vector<std::shared_ptr<GKAchievement>>;

// What the game declares about one achievement, and its image request's answer.
struct GKAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
    std::shared_ptr<GKPhoto> image;  // null: the request answers no image
    bool imageFails = false;
};
using GKAchievementDescriptionList = std::vector<std::shared_ptr<GKAchievementDescription>>;

struct GKScore
{
    std::string leaderboardIdentifier;
    int64_t value = 0;
    double date = 0.0;  // seconds since 1970
    std::string formattedValue;
    std::shared_ptr<GKPlayer> player;  // null: the older form that knows only the id
    std::string playerID;
    int32_t rank = 0;
};
using GKScoreList = std::vector<std::shared_ptr<GKScore>>;

struct GKRange
{
    int64_t location = 0;
    int64_t length = 0;
};

// A leaderboard request: what to load, and what the last load answered.
struct GKLeaderboard
{
    std::string identifier;
    int64_t timeScope = 0;
    int64_t playerScope = 0;
    GKRange range { 1, 25 };
    GKPlayerList players;  // made for these players (empty: everyone)
    std::atomic<bool> loading { false };
    std::shared_ptr<GKScore> localPlayerScore;
    uint32_t maxRange = 0;
    std::string title;
};

// What one score load asked for.
struct GKLeaderboardRequest
{
    std::string identifier;
    int64_t timeScope = 0;
    int64_t playerScope = 0;
    GKRange range;
    size_t playerCount = 0;
};

// Completion on the worker thread with the scripted scores of the leaderboard whose rank lies in
// its range; the local score, the maximum range and the title are set first.
void GKLoadLeaderboardScores(const std::shared_ptr<GKLeaderboard>& leaderboard, std::function<void(const GKScoreList& scores, const GKError* error)> completion);

// The game-centre view; the stand-in records what it was asked to show.
class GKGameCenterViewController : public UIViewController
{
public:
    int64_t viewState = 0;
    std::string leaderboardIdentifier;
    int64_t leaderboardTimeScope = -1;
    std::function<void(GKGameCenterViewController& view)> didFinish;  // the delegate's finish
};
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

// Achievements, scores and leaderboards. Completions on the worker thread.
void GKLoadAchievementDescriptions(std::function<void(const GKAchievementDescriptionList& descriptions, const GKError* error)> completion);
// Held like player photos while the script holds photos.
void GKLoadAchievementImage(const std::shared_ptr<GKAchievementDescription>& description, std::function<void(std::shared_ptr<GKPhoto> image, const GKError* error)> completion);
// Copies of the scripted achievements.
void GKLoadAchievements(std::function<void(const GKAchievementList& achievements, const GKError* error)> completion);
void GKReportAchievements(const GKAchievementList& achievements, std::function<void(const GKError* error)> completion);
void GKResetAchievements(std::function<void(const GKError* error)> completion);
void GKReportScores(const GKScoreList& scores, std::function<void(const GKError* error)> completion);

// What tests script.
struct GameKitScript
{
    GKPlayerList friends;
    GKPlayerList knownPlayers;  // the players the identifier request can find (friends too)
    bool friendPlayersFail = false;
    bool friendIdentifiersFail = false;
    bool loadPlayersFails = false;
    bool holdPhotos = false;  // photo completions wait for ReleaseHeldPhotos

    GKAchievementDescriptionList descriptions;
    bool descriptionsFail = false;
    GKAchievementList achievements;
    bool achievementsFail = false;
    bool reportFails = false;  // achievement, score and reset requests
    GKScoreList scores;        // of every leaderboard, by their identifier and rank
    std::shared_ptr<GKScore> localPlayerScore;
    uint32_t maxRange = 0;
    std::string leaderboardTitle;
    bool scoresFail = false;

    // What was sent: copies at the time of the request.
    std::vector<GKAchievementList> reportedAchievements;
    std::vector<GKScoreList> reportedScores;
    int32_t resets = 0;
    std::vector<GKLeaderboardRequest> loadedLeaderboards;  // each load's request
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
