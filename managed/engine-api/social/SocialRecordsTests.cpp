/*
 * Checks the social records against a running managed runtime: conversion from the platform's own
 * data, writing a profile into an array by index, and the defaults of a new leaderboard. Each test
 * creates the runtime fixture first, because strings, arrays and records are all managed objects
 * that need it.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/social/game-center/GcAchievementData.h"
#include "managed/engine-api/social/game-center/GcScoreData.h"
#include "managed/engine-api/social/game-center/GcUserProfileData.h"
#include "managed/engine-api/social/SocialAchievement.h"
#include "managed/engine-api/social/SocialLeaderboard.h"
#include "managed/engine-api/social/SocialScore.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/social/SocialUserProfile.h"

namespace
{
using namespace VorelEngine::SocialPlatforms;
using namespace VorelEngine::SocialPlatforms::GameCenter;

TEST(SocialRecords, PlatformRecordsConvertWithTheirDatesAndAllSixtyFourBitsOfAScore)
{
    ScopedFixtureMonoManager managed;
    // Completed is 1 at only 50 percent, which shows that the flag is carried over and not worked
    // out from the percentage.
    GcAchievementData achievementData { OrvaneNewString("first"), 50.0, 1, 0, 0 };
    SocialAchievement* achievement = achievementData.ToAchievement();
    const System::DateTime date = achievement->get_lastReportedDate();
    // A platform date of 0 has to become the Unix epoch, not tick 0.
    EXPECT_EQ(date.get_Ticks(), System::DateTime::kUnixEpochTicks);
    EXPECT_TRUE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    EXPECT_EQ(OrvaneStringToUTF8(achievement->get_id()), "first");

    // Equals 3300682366981. It has bits above the low 32, and bit 31 is set too, so a cut to 32
    // bits or a wrong sign extension on the way would change it.
    const int64_t large = (int64_t(1) << 31) + 5 + (int64_t(3) << 40);
    GcScoreData scoreData { OrvaneNewString("board"), large, 86400, OrvaneNewString("lots"), OrvaneNewString("G:1"), 4 };
    SocialScore* score = scoreData.ToScore();
    EXPECT_EQ(score->get_value(), large);
    // 86400 seconds are one day; at 10000000 ticks a second that is 864000000000 ticks after the
    // epoch.
    EXPECT_EQ(score->get_date().get_Ticks(), System::DateTime::kUnixEpochTicks + 86400LL * 10000000);
    EXPECT_EQ(score->get_rank(), 4);
    EXPECT_EQ(OrvaneStringToUTF8(score->get_userID()), "G:1");
    EXPECT_EQ(OrvaneStringToUTF8(score->ToString()).find("Value: '" + std::to_string(large) + "'") != std::string::npos, true)
        << OrvaneStringToUTF8(score->ToString());
}

TEST(SocialRecords, AddToArrayFillsInsideTheArrayAndLogsOutside)
{
    ScopedFixtureMonoManager managed;
    RegisterDebugBindings();
    GcUserProfileData data { OrvaneNewString("Ann"), OrvaneNewString("G:1"), 1, nullptr };
    OrvaneArrayOf<SocialUserProfile*>* profiles = OrvaneNewArrayOf<SocialUserProfile*>(2);
    // Index 1 is the last valid slot of the two; slot 0 is left null for the check at the end.
    data.AddToArray(&profiles, 1);
    ASSERT_NE(profiles->Elements()[1], nullptr);
    EXPECT_TRUE(profiles->Elements()[1]->get_isFriend());
    EXPECT_EQ(profiles->Elements()[1]->get_state(), 3);
    EXPECT_EQ(OrvaneStringToUTF8(profiles->Elements()[1]->get_userName()), "Ann");

    // Created after the valid call, so the count below covers just the calls in the loop.
    LogRecorder log;
    // One index just below the array and one just past its end.
    for (int32_t index : { -1, 2 })
        data.AddToArray(&profiles, index);
    EXPECT_EQ(log.WithPrefix(SocialTexts::kIndexOutOfRange).size(), 2u);
    // Neither call wrote to slot 0, and the length check shows that the array did not grow to fit
    // index 2.
    EXPECT_EQ(profiles->Elements()[0], nullptr);
    EXPECT_EQ(profiles->Length(), 2);
}

TEST(SocialRecords, ANewLeaderboardAsksTheFirstTenOfAllTimeForEverybody)
{
    ScopedFixtureMonoManager managed;
    SocialLeaderboard* leaderboard = OrvaneNew<SocialLeaderboard>();
    leaderboard->ctor();
    EXPECT_EQ(leaderboard->get_range().from, 1);
    EXPECT_EQ(leaderboard->get_range().count, 10);
    EXPECT_EQ(leaderboard->get_timeScope(), 2);
    EXPECT_EQ(leaderboard->get_userScope(), 0);
    EXPECT_EQ(leaderboard->GetUserFilter()->Length(), 0);
    EXPECT_EQ(leaderboard->get_scores()->Length(), 0);
    EXPECT_FALSE(leaderboard->get_loading());
    // Rank -1 stands for a score that has not been ranked.
    EXPECT_EQ(leaderboard->get_localUserScore()->get_rank(), -1);
    EXPECT_EQ(OrvaneStringToUTF8(leaderboard->get_localUserScore()->get_leaderboardID()), SocialTexts::kDefaultLeaderboardId);
    // Fixes the whole text, including quotes, brackets and order, so a change to any label or to
    // the order of parts shows up here.
    EXPECT_EQ(OrvaneStringToUTF8(leaderboard->ToString()),
        "ID: 'unknown' Title: 'unknown' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: '0' TimeScope: '2' UserFilter: '0'");
}
}
