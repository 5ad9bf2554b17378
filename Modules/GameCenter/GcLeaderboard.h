#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct GKLeaderboard;

namespace GameCenter
{
// The native side of a managed GcLeaderboard, which holds it as an IntPtr from its score load to
// its disposal. The framework's leaderboard and the managed object are shared with the load in
// flight, so a disposal before the load completes leaves nothing dangling.
struct GcLeaderboard
{
    std::shared_ptr<GKLeaderboard> leaderboard;
    std::shared_ptr<ScriptingGCHandle> managedLeaderboard;  // kept alive while the record holds it
};
}

// Internal calls of scores and leaderboards, on the managed GameCenterPlatform and GcLeaderboard.
namespace GameCenterLeaderboardBindings
{
void InternalReportScore(int64_t score, ScriptingStringPtr leaderboardID, ScriptingObjectPtr callback);
void InternalLoadScores(ScriptingStringPtr leaderboardID, ScriptingObjectPtr callback);
void Internal_ShowLeaderboardUI();
void ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int32_t timeScope);
GameCenter::GcLeaderboard* GcLeaderboard_LoadScores(ScriptingObjectPtr managedLeaderboard, ScriptingStringPtr leaderboardID, int32_t firstRank,
    int32_t rankCount, ScriptingArrayPtr userIDs, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback);
bool GcLeaderboard_Loading(GameCenter::GcLeaderboard* record);
void GcLeaderboard_Dispose(GameCenter::GcLeaderboard* record);
}

void RegisterGameCenterLeaderboardBindings();
