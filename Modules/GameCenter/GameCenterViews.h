#pragma once

#include <cstdint>

enum GameCenterViewKind
{
    kGameCenterAchievementsView,
    kGameCenterLeaderboardView,
};

// Presents the game-centre view of the kind from the root view controller and reports focus
// lost; the view's finish dismisses it and reports focus gained. A leaderboard identifier (or
// null) with its time scope selects one leaderboard. Without the framework nothing is shown.
void ShowGameCenterView(GameCenterViewKind kind, const char* leaderboardIdentifier, int64_t timeScope);
