/*
 * Holds the default ids, the label pieces and the log lines that the social records and their
 * tests share. The label pieces are fragments: most of them close the quote of the value before
 * and open the next, so they fit together in one order only.
 */
#pragma once
// The fixed texts of the social platform records and the game centre platform, kept in one table.

constexpr const char* kGameCenterModule = "VorelEngine.GameCenterModule.dll";

namespace SocialTexts
{
// Default names and ids.
constexpr const char* kDefaultUserName = "Uninitialized";
constexpr const char* kInitialUserId = "0";
constexpr const char* kDefaultAchievementId = "unknown";
// Serves as the first title of a leaderboard as well as its first id.
constexpr const char* kDefaultLeaderboardId = "unknown";

// Text forms.
constexpr const char* kSeparator = " - ";
constexpr const char* kRankLabel = "Rank: '";
// The leading quote ends the rank, so rank 4 and value 7 give Rank: '4' Value: '7'.
constexpr const char* kValueLabel = "' Value: '";
constexpr const char* kCategoryLabel = "' Category: '";
constexpr const char* kPlayerLabel = "' PlayerID: '";
constexpr const char* kDateLabel = "' Date: '";
constexpr const char* kLabelEnd = "'";
constexpr const char* kLeaderboardIdLabel = "ID: '";
constexpr const char* kTitleLabel = "' Title: '";
constexpr const char* kLoadingLabel = "' Loading: '";
// Closes the loading quote and opens a bracket, which kMaxRangeLabel closes again after the count.
constexpr const char* kRangeLabel = "' Range: [";
constexpr const char* kRangeSeparator = ",";
constexpr const char* kMaxRangeLabel = "] MaxRange: '";
constexpr const char* kScoreCountLabel = "' Scores: '";
constexpr const char* kUserScopeLabel = "' UserScope: '";
constexpr const char* kTimeScopeLabel = "' TimeScope: '";
constexpr const char* kFilterCountLabel = "' UserFilter: '";

// Log lines.
constexpr const char* kIndexOutOfRange = "Index out of bounds while filling the user list; the entry is dropped.";
constexpr const char* kNotAuthenticated = "The local user is not authenticated with the game centre.";
constexpr const char* kNoAchievementDescriptions = "No achievement descriptions were returned.";
constexpr const char* kNoAchievements = "No achievements were returned.";
constexpr const char* kDescriptionImageOutOfRange = "Achievement description image for an index outside the loaded descriptions; it is dropped.";
constexpr const char* kUserImageOutOfRange = "User image for an index outside the loaded users.";
constexpr const char* kUserImageDropped = "The user image is dropped.";
}
