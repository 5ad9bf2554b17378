/*
 * Bridges managed leaderboard calls to the game-centre framework and carries scores back as
 * GcScoreData records. Score loads from either entry point meet in LoadLeaderboardScores, whose
 * completion builds one managed array and hands it either to the managed leaderboard, followed by
 * a queued callback, or straight to the caller's callback. Completions may run after the entry
 * point has returned, so they own what they need through shared pointers and GC handles.
 * RegisterGameCenterLeaderboardBindings has to run before managed code can reach these functions.
 */
#include "Modules/GameCenter/GcLeaderboard.h"

#include <cmath>
#include <string>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameCenterViews.h"
#include "Modules/GameCenter/GameKitClasses.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Games/GameKit.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

using GameCenter::GcLeaderboard;

namespace
{
const int64_t kAllTime = 2;

// One score as managed code receives it, by value or as an array element.
struct GcScoreData
{
    ScriptingStringPtr leaderboardID;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;  // seconds since 1970
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};
// With 8-byte pointers the first string sits at 0, the three integers at 8, 12 and 16, the other
// strings at 24 and 32 after four bytes of padding, and rank at 40 with four more behind it. A
// changed field has to change in the managed struct too.
static_assert(sizeof(GcScoreData) == 48, "the managed record is 48 bytes");

// Prefers the attached player's ID over the one on the score. The reference points into one of
// those objects, so it must not outlive them.
const std::string& ScorePlayerID(const GKScore& score)
{
    return score.player != nullptr ? score.player->playerID : score.playerID;
}

void FillScoreData(const GKScore& score, GcScoreData& data)
{
    // Going through unsigned makes the split a plain bit operation, for negative scores too:
    // 4294967301 (2^32 + 5) gives low 5 and high 1, and -1 gives -1 in both halves.
    const uint64_t value = static_cast<uint64_t>(score.value);
    data.leaderboardID = GameCenterTextOrNull(score.leaderboardIdentifier);
    data.valueLow = static_cast<int32_t>(static_cast<uint32_t>(value));
    data.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    data.date = static_cast<int32_t>(std::trunc(score.date));
    data.formattedValue = GameCenterTextOrNull(score.formattedValue);
    data.playerID = GameCenterTextOrNull(ScorePlayerID(score));
    data.rank = score.rank;
}

// Calls the method found by name on the managed leaderboard; a missing method is reported.
void InvokeOnLeaderboard(ScriptingObjectPtr leaderboard, const char* methodName, const ScriptingArguments& arguments)
{
    ScriptingInvocation invocation(leaderboard, methodName);
    invocation.arguments.CopyFrom(arguments);
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeChecked(&exception);
}

void SetLeaderboardProperties(const GKLeaderboard& leaderboard, ScriptingObjectPtr managed)
{
    // The local score is sent only when the framework supplied one; range and title go out every
    // time. The arguments take the address of the struct, which therefore stays in scope across
    // the invoke.
    if (leaderboard.localPlayerScore != nullptr)
    {
        GcScoreData local {};
        FillScoreData(*leaderboard.localPlayerScore, local);
        ScriptingArguments arguments;
        arguments.AddStruct(&local);
        InvokeOnLeaderboard(managed, "SetLocalScore", arguments);
    }
    ScriptingArguments range;
    range.AddInt(static_cast<int32_t>(leaderboard.maxRange));
    InvokeOnLeaderboard(managed, "SetMaxRange", range);
    ScriptingArguments title;
    title.AddString(leaderboard.title.c_str());
    InvokeOnLeaderboard(managed, "SetTitle", title);
}

// Loads the leaderboard's scores. With a managed leaderboard they go to it and its callback is
// queued; without one they answer the callback at once.
void LoadLeaderboardScores(const std::shared_ptr<GKLeaderboard>& leaderboard, const std::shared_ptr<ScriptingGCHandle>& managed,
    const std::shared_ptr<ScriptingGCHandle>& callback)
{
    // Capturing the shared pointers keeps the leaderboard and both handles alive until the
    // framework answers, even if the record is disposed meanwhile.
    GKLoadLeaderboardScores(leaderboard, [leaderboard, managed, callback](const GKScoreList& scores, const GKError* error) {
        // Attach first: everything below touches managed objects, which needs a thread known to
        // the scripting domain.
        ScopedThreadAttach attach(GetGameCenterDomain());
        ScriptingArrayPtr array = CreateGameCenterRecordArray("GcScoreData", sizeof(GcScoreData), static_cast<int32_t>(scores.size()));
        // A null array gives count 0, so the fill loop is skipped instead of writing through null.
        const int32_t count = array != nullptr ? static_cast<int32_t>(scores.size()) : 0;
        ScriptingObjectPtr managedObject = managed != nullptr ? GetScriptingGCHandleTarget(*managed) : nullptr;
        if (error != nullptr)
        {
            NSLog("Failed to load scores %s\n", error->localizedDescription.c_str());
            if (managedObject != nullptr)
            {
                ScriptingArguments arguments;
                arguments.AddInt(0);
                QueueHeldGameCenterCallback("LeaderboardCallbackWrapper", callback, arguments);
            }
        }
        else
        {
            for (int32_t index = 0; index < count; ++index)
            {
                const GKScore& score = *scores[index];
                NSLog("Nr %d: %s - %s - %.0f\n", index, ScorePlayerID(score).c_str(), score.formattedValue.c_str(), score.date);
                FillScoreData(score, *static_cast<GcScoreData*>(GetScriptingArrayElementAddress(array, index, sizeof(GcScoreData))));
            }
            // Scores and properties are set before the callback is queued, so the leaderboard is
            // already filled when script code hears of success (1).
            if (managedObject != nullptr)
            {
                ScriptingArguments arguments;
                arguments.AddArray(array);
                InvokeOnLeaderboard(managedObject, "SetScores", arguments);
                SetLeaderboardProperties(*leaderboard, managedObject);
                ScriptingArguments result;
                result.AddInt(1);
                QueueHeldGameCenterCallback("LeaderboardCallbackWrapper", callback, result);
            }
        }
        // Reached after success and failure alike, so a load without a managed leaderboard answers
        // its callback even on error.
        if (managedObject == nullptr)
        {
            ScriptingArguments arguments;
            arguments.AddObject(GetScriptingGCHandleTarget(*callback));
            arguments.AddArray(array);
            InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", arguments);
        }
    });
}
}

namespace GameCenterLeaderboardBindings
{
void InternalReportScore(int64_t score, ScriptingStringPtr leaderboardID, ScriptingObjectPtr callback)
{
    if (GetGKLocalPlayer() == nullptr)
        return;
    auto report = std::make_shared<GKScore>();
    report->leaderboardIdentifier = ScriptingStringToUTF8(leaderboardID).c_str();
    report->value = score;
    std::shared_ptr<ScriptingGCHandle> handle = HoldGameCenterCallback(callback);
    // The closure's copy of the handle keeps the callback held until the report completes; script
    // code then gets 1 for success or 0 for an error.
    GKReportScores({ report }, [handle](const GKError* error) {
        ScriptingArguments arguments;
        arguments.AddInt(error == nullptr ? 1 : 0);
        QueueHeldGameCenterCallback("ScoreCallbackWrapper", handle, arguments);
    });
}

// The top score of all time.
void InternalLoadScores(ScriptingStringPtr leaderboardID, ScriptingObjectPtr callback)
{
    if (GetGKLocalPlayer() == nullptr)
        return;
    auto leaderboard = std::make_shared<GKLeaderboard>();
    leaderboard->identifier = ScriptingStringToUTF8(leaderboardID).c_str();
    leaderboard->timeScope = kAllTime;
    // First rank 1 and a count of 1, in the same order as the range built in
    // GcLeaderboard_LoadScores.
    leaderboard->range = { 1, 1 };
    LoadLeaderboardScores(leaderboard, nullptr, HoldGameCenterCallback(callback));
}

void Internal_ShowLeaderboardUI()
{
    // With a null identifier ShowGameCenterView leaves the view's time scope untouched, so
    // kAllTime has no effect here.
    ShowGameCenterView(kGameCenterLeaderboardView, nullptr, kAllTime);
}

void ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int32_t timeScope)
{
    ShowGameCenterView(kGameCenterLeaderboardView, ScriptingStringToUTF8(leaderboardID).c_str(), timeScope);
}

// The record is answered at once; the scores load once the named players (if any) are known.
GcLeaderboard* GcLeaderboard_LoadScores(ScriptingObjectPtr managedLeaderboard, ScriptingStringPtr leaderboardID, int32_t firstRank,
    int32_t rankCount, ScriptingArrayPtr userIDs, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
{
    // The caller owns this record and gives it back through GcLeaderboard_Dispose. Its leaderboard
    // is created before the local player check, so GcLeaderboard_Loading has an object to read
    // even when no load starts.
    GcLeaderboard* record = NewObjectWithLabel<GcLeaderboard>(kMemDefault);
    record->managedLeaderboard = HoldGameCenterCallback(managedLeaderboard);
    record->leaderboard = std::make_shared<GKLeaderboard>();
    if (GetGKLocalPlayer() == nullptr)
        return record;
    // The closures below take these copies and not the record pointer, so disposing of the record
    // during a load leaves them valid.
    std::shared_ptr<GKLeaderboard> leaderboard = record->leaderboard;
    std::shared_ptr<ScriptingGCHandle> managed = record->managedLeaderboard;
    std::shared_ptr<ScriptingGCHandle> handle = HoldGameCenterCallback(callback);
    const std::string identifier = ScriptingStringToUTF8(leaderboardID).c_str();
    // Holds the whole request by value because it may run only after the player lookup. A
    // firstRank of 11 with a rankCount of 10 asks for ranks 11 to 20.
    auto load = [leaderboard, managed, handle, identifier, firstRank, rankCount, playerScope, timeScope](const GKPlayerList& players) {
        leaderboard->players = players;
        leaderboard->identifier = identifier;
        leaderboard->timeScope = timeScope;
        leaderboard->playerScope = playerScope;
        leaderboard->range = { firstRank, rankCount };
        LoadLeaderboardScores(leaderboard, managed, handle);
    };
    // Only a null array skips the lookup; an empty one still goes through it.
    if (userIDs == nullptr)
    {
        load(GKPlayerList());
        return record;
    }
    GKLoadPlayersForIdentifiers(GameCenterStringArray(userIDs), [load](const GKPlayerList& players, const GKError* error) {
        if (error != nullptr)
        {
            NSLog("Failed to init leaderboard with player ids %s\n", error->localizedDescription.c_str());
            // A failed lookup still loads, with an empty player list, so the callback gets its
            // answer. The return prevents a second load.
            load(GKPlayerList());
            return;
        }
        load(players);
    });
    return record;
}

bool GcLeaderboard_Loading(GcLeaderboard* record)
{
    return record != nullptr && record->leaderboard != nullptr && record->leaderboard->loading;
}

// Accepts null. Drops only the record's own references; a load under way keeps its copies and
// still completes.
void GcLeaderboard_Dispose(GcLeaderboard* record)
{
    if (record != nullptr)
        DeleteObjectWithLabel(record, kMemDefault);
}
}

void RegisterGameCenterLeaderboardBindings()
{
    using namespace GameCenterLeaderboardBindings;
    struct Binding { const char* name; const void* function; };
    // The casts erase the signatures, so the compiler will not notice a parameter list that
    // differs from the managed declaration. The table is local, but the names are literals and
    // outlive it.
    const Binding bindings[] = {
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalReportScore", reinterpret_cast<const void*>(&InternalReportScore) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalLoadScores", reinterpret_cast<const void*>(&InternalLoadScores) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI", reinterpret_cast<const void*>(&Internal_ShowLeaderboardUI) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ShowSpecificLeaderboardUI", reinterpret_cast<const void*>(&ShowSpecificLeaderboardUI) },
        { "VorelEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_LoadScores", reinterpret_cast<const void*>(&GcLeaderboard_LoadScores) },
        { "VorelEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Loading", reinterpret_cast<const void*>(&GcLeaderboard_Loading) },
        { "VorelEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Dispose", reinterpret_cast<const void*>(&GcLeaderboard_Dispose) },
    };
    for (const Binding& binding : bindings)
        RegisterInternalCall(binding.name, binding.function);
}
