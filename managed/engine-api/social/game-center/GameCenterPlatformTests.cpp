/*
 * Tests the managed platform against a scripted game kit, both signed out and signed in. Each test
 * calls the platform as a script would, and the delegates note their results as text in s_Answers,
 * so one comparison checks how many answers came, in which order and with what outcome. Signed-out
 * requests must answer without any frame being run, while the signed-in loads are completed
 * through DeliverAll. The description cache is tested by calling the static methods meant for the
 * engine directly.
 */
#include "managed/engine-api/social/game-center/GameCenterPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/GameCenter/GameCenterAchievements.h"
#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameCenterPlatform.h"
#include "Modules/GameCenter/GcLeaderboard.h"
#include "Modules/GameCenter/GcLocalUser.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/iOS/Games/GameKit.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Graphics/Textures/TextureScripting.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "managed/engine-api/social/game-center/GameCenterTestSupport.h"
#include "managed/engine-api/social/game-center/GcLeaderboard.h"
#include "managed/engine-api/social/SocialAchievement.h"
#include "managed/engine-api/social/SocialAchievementDescription.h"
#include "managed/engine-api/social/SocialLeaderboard.h"
#include "managed/engine-api/social/SocialLocalUser.h"
#include "managed/engine-api/social/SocialTexts.h"

namespace
{
using Platform = VorelEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using VorelEngine::SocialPlatforms::GameCenter::GcLeaderboard;
using VorelEngine::SocialPlatforms::SocialAchievement;
using VorelEngine::SocialPlatforms::SocialAchievementDescription;
using VorelEngine::SocialPlatforms::SocialLeaderboard;
using VorelEngine::SocialPlatforms::SocialRange;

// Shared by the free functions below, which have no fixture to write to; SetUp empties it so that
// answers do not carry over between tests.
std::vector<std::string> s_Answers;

// The unused string parameter receives the delegate's target, the object given to
// OrvaneNewDelegate.
void RecordSuccess(OrvaneString*, bool success) { s_Answers.push_back(success ? "true" : "false"); }
void RecordAchievements(OrvaneString*, OrvaneArrayOf<SocialAchievement*>* achievements)
{
    s_Answers.push_back("achievements " + std::to_string(achievements->Length()));
}

Platform::SuccessCallback* Success() { return OrvaneNewDelegate<Platform::SuccessCallback>(OrvaneNewString("success"), &RecordSuccess); }

class ManagedGameCenter : public GameCenterTestBase
{
protected:
    void SetUp() override
    {
        GameCenterTestBase::SetUp();
        s_Answers.clear();
    }

    // A platform whose local user the scripted game kit has signed in.
    Platform* SignedIn()
    {
        // The kit is made available and its player authenticated before get_localUser is called,
        // because the platform makes its local user on first use.
        GetHostConfiguration().gameKitAvailable = true;
        ::GameCenter::GcLocalUser::ForgetInstance();
        GKLocalPlayerInstance()->authenticated = true;
        GKLocalPlayerInstance()->player->playerID = "G:0";
        Platform* platform = OrvaneNew<Platform>();
        EXPECT_TRUE(platform->get_localUser()->get_authenticated());
        return platform;
    }

    static SocialLeaderboard* Board(const char* id)
    {
        SocialLeaderboard* board = OrvaneNew<SocialLeaderboard>();
        board->ctor();
        board->set_id(OrvaneNewString(id));
        return board;
    }
};

// No frame is run here, so the answers must arrive within the calls themselves. LoadFriends gets a
// null callback and so adds no answer: four requests leave three entries. The refused LoadScores
// must not leave a query in m_GcBoards either.
TEST_F(ManagedGameCenter, SignedOutRequestsAnswerAtOnceAndLogOnce)
{
    Platform* platform = OrvaneNew<Platform>();
    LogRecorder log;
    platform->LoadAchievements(OrvaneNewDelegate<Platform::AchievementsCallback>(OrvaneNewString("a"), &RecordAchievements));
    EXPECT_EQ(s_Answers, std::vector<std::string> { "achievements 0" });
    EXPECT_EQ(log.WithPrefix(SocialTexts::kNotAuthenticated).size(), 1u);

    platform->ReportScore(5, OrvaneNewString("board"), Success());
    platform->LoadScores(Board("board"), Success());
    platform->LoadFriends(nullptr, nullptr);
    const std::vector<std::string> answers = { "achievements 0", "false", "false" };
    EXPECT_EQ(s_Answers, answers);
    EXPECT_FALSE(platform->GetLoading(Board("board")));
    EXPECT_EQ(Platform::m_GcBoards->get_Count(), 0);
}

// Clearing to length 3 twice must keep the same array object, while clearing to 2 must replace it.
TEST_F(ManagedGameCenter, DescriptionCacheKeepsItsArrayForTheSameLength)
{
    Platform::ClearAchievementDescriptions(3);
    OrvaneArrayOf<SocialAchievementDescription*>* cache = Platform::s_adCache;
    Platform::ClearAchievementDescriptions(3);
    EXPECT_EQ(Platform::s_adCache, cache);
    Platform::ClearAchievementDescriptions(2);
    EXPECT_NE(Platform::s_adCache, cache);
    EXPECT_EQ(Platform::s_adCache->Length(), 2);

    // An image outside the cache is logged and dropped; a description outside it raises.
    LogRecorder log;
    // With a length of 2 the valid indices are 0 and 1, so 2 is the first one outside.
    Platform::SetAchievementDescriptionImage(nullptr, 2);
    EXPECT_EQ(log.WithPrefix(SocialTexts::kDescriptionImageOutOfRange).size(), 1u);
    VorelEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData data {};
    EXPECT_EQ(RaisedExceptionClass([&] { Platform::SetAchievementDescription(data, 2); }), "System.IndexOutOfRangeException");
}

// Runs the same load with an empty filter and with one id. The range is a start and a count, not a
// start and an end: { 5, 20 } must reach the kit as location 5, length 20.
TEST_F(ManagedGameCenter, ALeaderboardLoadPassesItsScopesAndOnlyANonEmptyFilter)
{
    GameKitScript& script = GetGameKitScript();
    // The scripted kit must know a player with the id used in the filter below, so that the
    // filtered request can carry one player.
    script.knownPlayers = { std::make_shared<GKPlayer>() };
    script.knownPlayers[0]->playerID = "G:9";
    Platform* platform = SignedIn();
    for (bool filtered : { false, true })
    {
        SCOPED_TRACE(filtered);
        SocialLeaderboard* board = Board("board");
        board->set_range(SocialRange { 5, 20 });
        board->set_userScope(1);
        board->set_timeScope(0);
        OrvaneArrayOf<OrvaneString*>* filter = OrvaneNewArrayOf<OrvaneString*>(filtered ? 1 : 0);
        if (filtered)
            filter->Elements()[0] = OrvaneNewString("G:9");
        board->SetUserFilter(filter);
        platform->LoadScores(board, Success());
        DeliverAll();
        // The newest request belongs to this pass. The reference is used only before the next pass
        // loads again, since a growing vector may move its elements.
        const GKLeaderboardRequest& request = script.loadedLeaderboards.back();
        EXPECT_EQ(request.range.location, 5);
        EXPECT_EQ(request.range.length, 20);
        EXPECT_EQ(request.playerScope, 1);
        EXPECT_EQ(request.timeScope, 0);
        EXPECT_EQ(request.playerCount, filtered ? 1u : 0u);
    }
    EXPECT_EQ(s_Answers, (std::vector<std::string> { "true", "true" }));
}

// Traces the query list over three loads: it holds other and queries[0], then other and
// queries[1], then other and queries[2]. The query of the other leaderboard has also finished by
// then, yet it stays, because a load clears out only the finished queries of its own leaderboard.
TEST_F(ManagedGameCenter, ANewLoadOfALeaderboardEndsItsFinishedQueries)
{
    Platform* platform = SignedIn();
    SocialLeaderboard* board = Board("board");
    SocialLeaderboard* other = Board("other");
    platform->LoadScores(other, nullptr);
    std::vector<GcLeaderboard*> queries;
    for (int load = 0; load < 3; ++load)
    {
        platform->LoadScores(board, Success());
        DeliverAll();
        // A new query is appended, so the last item is the one this load has just started.
        queries.push_back(Platform::m_GcBoards->get_Item(Platform::m_GcBoards->get_Count() - 1));
    }
    // The other leaderboard's query and the newest one of this leaderboard stay.
    EXPECT_EQ(Platform::m_GcBoards->get_Count(), 2);
    // A null handle shows that the query was disposed and not merely dropped from the list.
    EXPECT_EQ(queries[0]->m_InternalLeaderboard, nullptr);
    EXPECT_EQ(queries[1]->m_InternalLeaderboard, nullptr);
    // The newest query has finished loading but keeps its handle, as only a further load of the
    // same leaderboard would dispose it.
    EXPECT_NE(queries[2]->m_InternalLeaderboard, nullptr);
    EXPECT_FALSE(platform->GetLoading(board));
    EXPECT_EQ(s_Answers, (std::vector<std::string> { "true", "true", "true" }));

    // A string stands in for an object of the wrong class; the cast must raise before any callback
    // is reached.
    EXPECT_EQ(RaisedExceptionClass([&] { platform->LoadScores(OrvaneNewString("board"), Success()); }), "System.InvalidCastException");
}
}
