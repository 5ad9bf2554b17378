#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Internal calls of the managed GameCenterPlatform for achievements: their descriptions, the
// player's progress, progress reports against a process-wide cache, resets and the banner flag.
namespace GameCenterAchievementBindings
{
void InternalLoadAchievementDescriptions(ScriptingObjectPtr callback);
void InternalLoadAchievements(ScriptingObjectPtr callback);
void InternalReportProgress(ScriptingStringPtr identifier, double progress, ScriptingObjectPtr callback);
void ResetAllAchievements();
void ShowDefaultAchievementBanner(bool show);
void Internal_ShowAchievementsUI();
}

void RegisterGameCenterAchievementBindings();

// Forgets the achievement cache and the banner flag; for tests.
void ForgetGameCenterAchievementCache();
