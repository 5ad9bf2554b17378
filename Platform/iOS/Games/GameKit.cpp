/*
 * Answers game-centre requests from a script that tests fill in. A request reads the script on the
 * calling thread, captures the answer in a closure and posts it to a single worker thread, so
 * later script edits don't redirect an answer already chosen. Image requests can be parked in a
 * held list instead and posted later by position. Authentication steps bypass the worker and call
 * the installed handler directly. All of this shares one lazily created state object, and a reset
 * drains the worker before clearing it.
 */
#include "Platform/iOS/Games/GameKit.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/UIKit/UIViewController.h"

namespace
{
// The framework's completion thread: runs what is posted in order; started on first use.
class CompletionWorker
{
public:
    ~CompletionWorker()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Set under the mutex so the worker can't miss it between testing its wait condition
            // and going to sleep.
            m_Stopping = true;
        }
        m_Changed.notify_all();
        // The thread exists only if something was posted. Joining waits for queued work too, since
        // the loop exits only once the queue is empty.
        if (m_Thread.joinable())
            m_Thread.join();
    }

    void Post(std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The new thread blocks on the mutex held here until the first item has been queued.
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
        m_Work.push_back(std::move(work));
        // The worker and idle waiters share this condition variable, so all are woken; waking just
        // one could pick an idle waiter and leave the work unnoticed.
        m_Changed.notify_all();
    }

    void WaitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // An empty queue is not enough, because an item is popped before it runs. Calling this
        // from inside a completion would never return, as m_Running stays true until that
        // completion ends.
        m_Changed.wait(lock, [this] { return m_Work.empty() && !m_Running; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Changed.wait(lock, [this] { return m_Stopping || !m_Work.empty(); });
            // Reached with an empty queue only when stopping, so pending items are run first.
            if (m_Work.empty())
                return;
            std::function<void()> work = std::move(m_Work.front());
            m_Work.pop_front();
            m_Running = true;
            // Completions run without the lock, which lets them make further requests that call
            // Post on this same mutex.
            lock.unlock();
            work();
            lock.lock();
            m_Running = false;
            // Wakes idle waiters. They can't proceed until the lock is released by the next wait,
            // by which time this item and its captures are destroyed, and anything it posted is
            // already in the queue.
            m_Changed.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Work;
    bool m_Running = false;
    bool m_Stopping = false;
    std::thread m_Thread;
};

struct GameKitState
{
    GameKitScript script;
    GKLocalPlayer localPlayer;
    std::vector<std::shared_ptr<UIViewController>> loginViews;
    std::mutex heldMutex;
    std::vector<std::function<void()>> heldPhotos;  // released entries are left empty
    CompletionWorker worker;  // last: its thread ends before the rest goes
};

GameKitState& State()
{
    // Built on the first call, so its construction does not depend on the order in which other
    // globals are initialised.
    static GameKitState state;
    return state;
}

// Completions receive a pointer to this constant, which therefore stays valid however late they
// run.
const GKError kRequestFailed { "The requested operation could not be completed." };
}

void GKLocalPlayer::LoadFriendPlayers(std::function<void(const GKPlayerList& friends, const GKError* error)> completion)
{
    const bool fails = State().script.friendPlayersFail;
    // The list is copied but the players are shared, so a completion sees later changes to a
    // player's fields, though not to the list's membership.
    GKPlayerList friends = State().script.friends;
    State().worker.Post([completion = std::move(completion), friends = std::move(friends), fails] {
        completion(fails ? GKPlayerList() : friends, fails ? &kRequestFailed : nullptr);
    });
}

void GKLocalPlayer::LoadFriendIdentifiers(std::function<void(const std::vector<std::string>& ids, const GKError* error)> completion)
{
    const bool fails = State().script.friendIdentifiersFail;
    std::vector<std::string> ids;
    if (!fails)
    {
        for (const std::shared_ptr<GKPlayer>& player : State().script.friends)
            ids.push_back(player->playerID);
    }
    State().worker.Post([completion = std::move(completion), ids = std::move(ids), fails] {
        completion(ids, fails ? &kRequestFailed : nullptr);
    });
}

void GKLocalPlayer::SetAuthenticateHandler(GKAuthenticateHandler handler)
{
    authenticateHandler = std::move(handler);
    ++authenticateHandlerInstalls;
}

GKLocalPlayer* GKLocalPlayerInstance()
{
    // The host setting is read at each call. Turning it off hides the local player without
    // clearing its state.
    return GetHostConfiguration().gameKitAvailable ? &State().localPlayer : nullptr;
}

void GKLoadPlayersForIdentifiers(const std::vector<std::string>& ids, std::function<void(const GKPlayerList& players, const GKError* error)> completion)
{
    const GameKitScript& script = State().script;
    GKPlayerList players;
    if (!script.loadPlayersFails)
    {
        for (const std::string& id : ids)
        {
            // Known players are searched before friends, and the first match wins. An id found in
            // neither list is skipped, so the result can be shorter than the request; a repeated
            // id is answered again. Asking for "a", "x", "a" when only "a" exists gives two
            // entries for the same player.
            for (const GKPlayerList* list : { &script.knownPlayers, &script.friends })
            {
                auto found = std::find_if(list->begin(), list->end(), [&id](const std::shared_ptr<GKPlayer>& player) { return player->playerID == id; });
                if (found != list->end())
                {
                    players.push_back(*found);
                    break;
                }
            }
        }
    }
    const bool fails = script.loadPlayersFails;
    State().worker.Post([completion = std::move(completion), players = std::move(players), fails] {
        completion(players, fails ? &kRequestFailed : nullptr);
    });
}

namespace
{
// Posts an image request's completion, or holds it while the script holds photos.
void PostImage(std::shared_ptr<GKPhoto> photo, bool fails, std::function<void(std::shared_ptr<GKPhoto> photo, const GKError* error)> completion)
{
    std::function<void()> work = [completion = std::move(completion), photo = std::move(photo), fails] {
        completion(photo, fails ? &kRequestFailed : nullptr);
    };
    GameKitState& state = State();
    // The hold flag is tested when the request is made, so clearing it later does not release
    // images already held.
    if (state.script.holdPhotos)
    {
        std::lock_guard<std::mutex> lock(state.heldMutex);
        state.heldPhotos.push_back(std::move(work));
        return;
    }
    state.worker.Post(std::move(work));
}

void PostResult(bool fails, std::function<void(const GKError* error)> completion)
{
    State().worker.Post([completion = std::move(completion), fails] { completion(fails ? &kRequestFailed : nullptr); });
}
}

void GKLoadPhoto(const std::shared_ptr<GKPlayer>& player, int32_t, std::function<void(std::shared_ptr<GKPhoto> photo, const GKError* error)> completion)
{
    // A null player answers an error with no image. With photoFails set, any scripted photo is
    // still passed beside the error.
    PostImage(player != nullptr ? player->photo : nullptr, player == nullptr || player->photoFails, std::move(completion));
}

void GKLoadAchievementImage(const std::shared_ptr<GKAchievementDescription>& description, std::function<void(std::shared_ptr<GKPhoto> image, const GKError* error)> completion)
{
    PostImage(description != nullptr ? description->image : nullptr, description == nullptr || description->imageFails, std::move(completion));
}

void GKLoadAchievementDescriptions(std::function<void(const GKAchievementDescriptionList& descriptions, const GKError* error)> completion)
{
    const bool fails = State().script.descriptionsFail;
    GKAchievementDescriptionList descriptions = fails ? GKAchievementDescriptionList() : State().script.descriptions;
    State().worker.Post([completion = std::move(completion), descriptions = std::move(descriptions), fails] {
        completion(descriptions, fails ? &kRequestFailed : nullptr);
    });
}

void GKLoadAchievements(std::function<void(const GKAchievementList& achievements, const GKError* error)> completion)
{
    const bool fails = State().script.achievementsFail;
    GKAchievementList achievements;
    if (!fails)
    {
        // Each entry is cloned, so a caller that updates a loaded achievement does not alter the
        // script. Entries must not be null, as each is dereferenced.
        for (const std::shared_ptr<GKAchievement>& achievement : State().script.achievements)
            achievements.push_back(std::make_shared<GKAchievement>(*achievement));
    }
    State().worker.Post([completion = std::move(completion), achievements = std::move(achievements), fails] {
        completion(achievements, fails ? &kRequestFailed : nullptr);
    });
}

void GKReportAchievements(const GKAchievementList& achievements, std::function<void(const GKError* error)> completion)
{
    GKAchievementList sent;
    for (const std::shared_ptr<GKAchievement>& achievement : achievements)
        sent.push_back(std::make_shared<GKAchievement>(*achievement));
    // Recorded before the outcome is chosen, so a report scripted to fail still appears here. The
    // clones keep the values as they were when sent, even if the caller changes its objects
    // afterwards.
    State().script.reportedAchievements.push_back(std::move(sent));
    PostResult(State().script.reportFails, std::move(completion));
}

void GKResetAchievements(std::function<void(const GKError* error)> completion)
{
    // Only the count changes; the scripted achievements keep their progress.
    ++State().script.resets;
    PostResult(State().script.reportFails, std::move(completion));
}

void GKReportScores(const GKScoreList& scores, std::function<void(const GKError* error)> completion)
{
    GKScoreList sent;
    for (const std::shared_ptr<GKScore>& score : scores)
        sent.push_back(std::make_shared<GKScore>(*score));
    State().script.reportedScores.push_back(std::move(sent));
    PostResult(State().script.reportFails, std::move(completion));
}

void GKLoadLeaderboardScores(const std::shared_ptr<GKLeaderboard>& leaderboard, std::function<void(const GKScoreList& scores, const GKError* error)> completion)
{
    GameKitScript& script = State().script;
    GKLeaderboard& board = *leaderboard;
    // The request is logged whether or not it is scripted to fail. Of the players only the number
    // is kept, and it does not filter the scores below.
    script.loadedLeaderboards.push_back({ board.identifier, board.timeScope, board.playerScope, board.range, board.players.size() });
    const bool fails = script.scoresFail;
    GKScoreList scores;
    if (!fails)
    {
        for (const std::shared_ptr<GKScore>& score : script.scores)
        {
            const GKRange& range = board.range;
            // Ranks form a half-open interval. The default range { 1, 25 } accepts ranks 1 to 25,
            // since 26 is not below 1 + 25.
            if (score->leaderboardIdentifier == board.identifier && score->rank >= range.location && score->rank < range.location + range.length)
                scores.push_back(score);
        }
        // These fields change on the calling thread at request time, ahead of the completion. A
        // failing load leaves the previous answer in place.
        board.localPlayerScore = script.localPlayerScore;
        board.maxRange = script.maxRange;
        board.title = script.leaderboardTitle;
    }
    // Must be set before posting: otherwise the worker could finish first and this line would
    // leave the board marked as loading.
    board.loading = true;
    State().worker.Post([leaderboard, completion = std::move(completion), scores = std::move(scores), fails] {
        leaderboard->loading = false;
        completion(scores, fails ? &kRequestFailed : nullptr);
    });
}

void ReleaseHeldPhotos(const std::vector<size_t>& positions)
{
    GameKitState& state = State();
    std::lock_guard<std::mutex> lock(state.heldMutex);
    for (size_t position : positions)
    {
        // Releasing swaps in an empty function rather than erasing, so the positions of the other
        // entries stay stable across calls. Repeated, already released and out-of-range positions
        // are skipped.
        if (position < state.heldPhotos.size() && state.heldPhotos[position])
            state.worker.Post(std::exchange(state.heldPhotos[position], nullptr));
    }
}

GameKitScript& GetGameKitScript()
{
    return State().script;
}

std::shared_ptr<GKPhoto> MakeScriptedPhoto(int32_t width, int32_t height, uint32_t rgba)
{
    HostFrameImage image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel, so 2 by 3 needs 24. Widening before multiplying keeps the product out
    // of 32-bit int arithmetic; neither dimension may be negative.
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t offset = 0; offset < image.rgba.size(); offset += 4)
    {
        // Red comes from the top byte and alpha from the lowest: 0xFF800040 is stored as FF, 80,
        // 00, 40.
        image.rgba[offset] = static_cast<uint8_t>(rgba >> 24);
        image.rgba[offset + 1] = static_cast<uint8_t>(rgba >> 16);
        image.rgba[offset + 2] = static_cast<uint8_t>(rgba >> 8);
        image.rgba[offset + 3] = static_cast<uint8_t>(rgba);
    }
    auto photo = std::make_shared<GKPhoto>();
    photo->width = width;
    photo->height = height;
    EncodeImagePNG(image, photo->png);
    return photo;
}

std::shared_ptr<UIViewController> DeliverScriptedLoginView()
{
    auto view = std::make_shared<UIViewController>();
    // Recorded before the handler runs, so the handler already finds the view in the list. It is
    // recorded even with no handler installed.
    State().loginViews.push_back(view);
    if (State().localPlayer.authenticateHandler)
        State().localPlayer.authenticateHandler(view, nullptr);
    return view;
}

void DeliverScriptedAuthentication(bool authenticated, const char* errorDescription)
{
    GKLocalPlayer& player = State().localPlayer;
    // Updated first so the handler can read the new status from the local player.
    player.authenticated = authenticated;
    GKError error;
    if (errorDescription != nullptr)
        error.localizedDescription = errorDescription;
    // The error lives on this stack frame, so a handler must copy what it needs before returning.
    // It is passed whenever a description is given, even if authenticated is true.
    if (player.authenticateHandler)
        player.authenticateHandler(nullptr, errorDescription != nullptr ? &error : nullptr);
}

const std::vector<std::shared_ptr<UIViewController>>& ScriptedLoginViews()
{
    return State().loginViews;
}

void WaitForGameKitCompletions()
{
    // Held photos are not in the worker's queue, so they do not delay this.
    State().worker.WaitUntilIdle();
}

void ResetScriptedGameKit()
{
    GameKitState& state = State();
    // Lets queued completions finish before the state they may read is replaced.
    state.worker.WaitUntilIdle();
    state.script = GameKitScript();
    state.localPlayer.player = std::make_shared<GKPlayer>();
    state.localPlayer.authenticated = false;
    state.localPlayer.underage = false;
    state.localPlayer.respondsToLoadFriendPlayers = true;
    state.localPlayer.authenticateHandler = nullptr;
    state.localPlayer.authenticateHandlerInstalls = 0;
    state.loginViews.clear();
    std::lock_guard<std::mutex> lock(state.heldMutex);
    // Photos still held are dropped without their completions being called.
    state.heldPhotos.clear();
}
