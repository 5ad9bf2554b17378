#include <gtest/gtest.h>

#include "Runtime/Testing/ConsoleCapture.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryPlayerRigTest.h"
#include "managed/game/story-world/characters/SceneExitTrigger.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Lines = std::vector<std::string>;

constexpr int kClipCue10 = 14;
constexpr int kClipCue23 = 28;

class SceneExitTriggerTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        StorySceneTest::SetUp();
        globals = MakeGlobals();
        player = MakeObject(Lit(ObjectPlayer).c_str());
        director = Add<StoryDirector>(player);
        director->set_enabled(false);   // only its sound cues are used here
        director->globalsObject = globals->get_gameObject();
    }

    // An exit at the origin; `configure` sets its scene data before its set-up runs.
    template<class Configure>
    SceneExitTrigger* MakeExit(Configure configure)
    {
        GameObject* object = MakeObject("Exit");
        object->SetActive(false);
        SceneExitTrigger* exit = Add<SceneExitTrigger>(object);
        configure(exit);
        object->SetActive(true);
        return exit;
    }
    void PlayerAt(float x)
    {
        player->get_transform()->set_position(Vector3 { x, 0, 0 });
        Frame();
    }
    std::vector<int> Clips() { return Audio().OneShotClips(globals->audioSource); }
    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
};

TEST_F(SceneExitTriggerTest, ASmallRadiusActsAsTheMinimumForArmingAndFiringWithStrictDistances)
{
    SceneExitTrigger* exit = MakeExit([](SceneExitTrigger* e) { e->radius = 0.5f; e->exitCode = 32; });
    EXPECT_EQ(exit->radius, 1.5f);
    PlayerAt(1.0f);    // spawned inside: not armed, so no firing
    EXPECT_FALSE(exit->armed);
    EXPECT_FALSE(exit->fired);
    PlayerAt(3.0f);    // exactly twice the radius does not arm
    EXPECT_FALSE(exit->armed);
    PlayerAt(3.01f);
    EXPECT_TRUE(exit->armed);
    PlayerAt(1.5f);    // exactly the radius does not fire
    EXPECT_FALSE(exit->fired);
    EXPECT_FALSE(StoryGlobals::transitionFlag);
    PlayerAt(1.49f);
    EXPECT_TRUE(exit->fired);
    EXPECT_TRUE(StoryGlobals::transitionFlag);
}

TEST_F(SceneExitTriggerTest, FiringLoadsTheCodesSceneASecondLaterAtItsSpawnAndCountsTheExitOnce)
{
    struct Case
    {
        int32_t code;
        int32_t spawn;
        GameLiteral scene;
    };
    for (const Case& c : { Case { 32, 7, SceneStage03 }, Case { 91, 1, SceneStage03 }, Case { 53, 1, SceneNoResume },
                           Case { 183, 1, SceneStage14 } })
    {
        GameTesting::SceneLoads().clear();
        StoryGlobals::currentArea = 4;
        StoryGlobals::spawnIndex = 3;
        StoryGlobals::transitionFlag = false;
        SceneExitTrigger* exit = MakeExit([&](SceneExitTrigger* e) { e->radius = 2.0f; e->exitCode = c.code; });
        PlayerAt(10.0f);
        PlayerAt(1.0f);
        ASSERT_TRUE(exit->fired) << c.code;
        Frames(59);   // the load waits a whole second
        EXPECT_TRUE(GameTesting::SceneLoads().empty()) << c.code;
        EXPECT_EQ(StoryGlobals::currentArea, 4) << c.code;
        Frames(2);
        EXPECT_EQ(GameTesting::SceneLoads(), (Lines { Lit(c.scene) })) << c.code;
        EXPECT_EQ(StoryGlobals::currentArea, 5) << c.code;
        EXPECT_EQ(StoryGlobals::spawnIndex, c.spawn) << c.code;
        EXPECT_TRUE(StoryGlobals::transitionFlag) << c.code;
        PlayerAt(10.0f);
        PlayerAt(1.0f);
        Frames(120);  // fires at most once
        EXPECT_EQ(StoryGlobals::currentArea, 5) << c.code;
        EXPECT_EQ(GameTesting::SceneLoads().size(), 1u) << c.code;
        exit->get_gameObject()->SetActive(false);
    }
}

TEST_F(SceneExitTriggerTest, TheRotatorCueNeedsARotatorAndTheExtraCueFollowsIt)
{
    GameObject* rotatorObject = MakeObject("Gate");
    SlerpRotatorA* rotator = Add<SlerpRotatorA>(rotatorObject);
    rotator->waiting = true;
    rotator->fromPose = rotator->toPose = rotatorObject->get_transform();
    struct Case
    {
        bool rotator;
        bool extra;
        std::vector<int> clips;
    };
    for (const Case& c : { Case { false, false, {} }, Case { false, true, { kClipCue23 } }, Case { true, false, { kClipCue10 } },
                           Case { true, true, { kClipCue10, kClipCue23 } } })
    {
        const size_t before = Clips().size();
        SceneExitTrigger* exit = MakeExit([&](SceneExitTrigger* e) {
            e->exitCode = 1;
            e->extraCue = c.extra;
            e->rotatorObject = c.rotator ? rotatorObject : nullptr;
        });
        PlayerAt(10.0f);
        PlayerAt(0.0f);
        ASSERT_TRUE(exit->fired);
        const std::vector<int> all = Clips();
        EXPECT_EQ(std::vector<int>(all.begin() + before, all.end()), c.clips) << c.rotator << c.extra;
        if (c.rotator)
        {
            EXPECT_FALSE(rotator->waiting);
        }
        exit->get_gameObject()->SetActive(false);
    }
    // Without the manager the cues are skipped and the exit still goes.
    director->globalsObject = nullptr;
    SceneExitTrigger* exit = MakeExit([&](SceneExitTrigger* e) { e->exitCode = 1; e->extraCue = true; e->rotatorObject = rotatorObject; });
    PlayerAt(10.0f);
    PlayerAt(0.0f);
    EXPECT_TRUE(exit->fired);
    EXPECT_TRUE(StoryGlobals::transitionFlag);
}

TEST_F(SceneExitTriggerTest, AnExitCodeOutsideTheTableIsReportedAndChangesNothing)
{
    StoryGlobals::currentArea = 2;
    StoryGlobals::spawnIndex = 4;
    MakeExit([](SceneExitTrigger* e) { e->exitCode = 33; });
    PlayerAt(10.0f);
    {
        ConsoleCapture console;
        PlayerAt(0.0f);
        EXPECT_TRUE(console.Contains((Lit(ExitCodeUnknownMessage) + "33").c_str()));
    }
    Frames(120);
    EXPECT_FALSE(StoryGlobals::transitionFlag);
    EXPECT_EQ(StoryGlobals::currentArea, 2);
    EXPECT_EQ(StoryGlobals::spawnIndex, 4);
    EXPECT_TRUE(GameTesting::SceneLoads().empty());
    EXPECT_TRUE(Clips().empty());
    ConsoleCapture console;
    PlayerAt(10.0f);
    PlayerAt(0.0f);   // reported once
    EXPECT_FALSE(console.Contains(Lit(ExitCodeUnknownMessage).c_str()));
}

// The director's kit scene, seen from straight above, with an exit at (15, 15) on the straight way
// from the player's (10, 10) to (20, 20).
class SceneExitWalkTest : public GameTesting::StoryPlayerRigTest
{
protected:
    SceneExitTrigger* MakePlate()
    {
        GameObject* object = MakeObject("Exit");
        object->SetActive(false);
        object->get_transform()->set_position(kPlate);
        SceneExitTrigger* exit = Add<SceneExitTrigger>(object);
        exit->exitCode = 22;
        object->SetActive(true);
        return exit;
    }
    // A finger put down over one point, then held and lifted over another (where a following view
    // moves the ground under a still finger).
    void TouchFor(Vector3 down, Vector3 held, int heldFrames)
    {
        TouchFrame({ Finger(down, 0) });
        for (int n = 0; n < heldFrames; ++n)
            TouchFrame({ Finger(held, 2) });
        TouchFrame({ Finger(held, 3) });
        TouchFrame({});
    }
    static constexpr Vector3 kPlate { 15, 0.05f, 15 };
};

// A walk that a tap or a held finger sent to the ground beyond the plate crosses it and ends where
// it was sent, in the place; one whose finger went down on the plate, or moved onto it, leaves by
// it, and so does the player put on it by other means.
TEST_F(SceneExitWalkTest, OnlyAWalkSentOntoThePlateLeavesByIt)
{
    Begin();
    VorelEngine::AI::NavMeshAgent* agent = player->GetComponent<VorelEngine::AI::NavMeshAgent>();
    const Vector3 beyond { 20, 0, 20 };
    const Vector3 onPlate { 15, 0, 15 };
    struct Case
    {
        const char* what;
        Vector3 down;
        Vector3 target;  // where the finger lifts
        int heldFrames;
        bool leaves;
    };
    const Case cases[] = {
        { "a tap beyond the plate", beyond, beyond, 1, false },
        { "a finger held beyond the plate", beyond, beyond, 30, false },
        { "a tap on the plate", onPlate, onPlate, 1, true },
        { "a finger held on the plate, lifted on the way", onPlate, onPlate, 30, true },
        { "a finger put down on the plate, the ground under it moving on beyond", onPlate, beyond, 30, true },
        { "a finger put down beyond, then moved onto the plate", beyond, onPlate, 5, true },
        { "a tap within the radius, off the middle", Vector3 { 16, 0, 14.5f }, Vector3 { 16, 0, 14.5f }, 1, true },
    };
    for (const Case& c : cases)
    {
        agent->Warp(Vector3 { 10, 0, 10 });
        StoryGlobals::transitionFlag = false;
        GameTesting::SceneLoads().clear();
        SceneExitTrigger* exit = MakePlate();
        Frame();
        ASSERT_TRUE(exit->armed) << c.what;
        TouchFor(c.down, c.target, c.heldFrames);
        WalkFrames(900);
        EXPECT_EQ(exit->fired, c.leaves) << c.what;
        EXPECT_EQ(StoryGlobals::transitionFlag, c.leaves) << c.what;
        if (!c.leaves)
        {
            EXPECT_LT(Vector3::Distance(Flat(player->get_transform()->get_position()), c.target), 0.1f) << c.what << ": walked where it was sent";
        }
        Frames(70);
        EXPECT_EQ(GameTesting::SceneLoads().size(), c.leaves ? 1u : 0u) << c.what;
        exit->get_gameObject()->SetActive(false);
    }

    // A touch that walks nobody leaves no aim: the player then put on the plate leaves by it.
    StoryGlobals::transitionFlag = false;
    director->groundTapPending = false;
    TapAt(crate->get_transform()->get_position());
    EXPECT_FALSE(director->walkAimed);
    agent->Warp(Vector3 { 10, 0, 10 });
    SceneExitTrigger* exit = MakePlate();
    Frame();
    agent->Warp(Vector3 { 15, 0, 15 });
    Frame();
    EXPECT_TRUE(exit->fired);
}

TEST_F(SceneExitTriggerTest, WithoutAPlayerTheExitDoesNothing)
{
    player->set_name(System::String_FromView(u"Someone"));
    SceneExitTrigger* exit = MakeExit([](SceneExitTrigger* e) { e->exitCode = 1; });
    Frame();
    EXPECT_FALSE(exit->armed);
    EXPECT_FALSE(exit->fired);
}
}
