/*
 * Plays the whole cut-scene frame by frame on a flat nav mesh and checks what each step has
 * changed. The fixture builds the player, companion, actor and props, Start() puts the component
 * on a new object and runs its first frame, and At() then moves to absolute times in the sequence.
 * Checks sit 0.05 s, or three frames, to either side of a step, so a wait that is off by more than
 * that fails. The calls to At() must go forward in time.
 */
#include <gtest/gtest.h>

#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/ScriptedWalk.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::Animator;
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Lines = std::vector<std::string>;

// The clip index the audio log shows when cue 32 plays; clip and cue numbers are not the same.
constexpr int kClipCue32 = 43;

class ScriptedWalkTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        StorySceneTest::SetUp();
        BoolParameters().insert(BoolParameters().end(), { AnimParamActionA, AnimParamActionF, AnimParamActionG });
        FloatParameters().push_back(AnimParamGestureC);
        LoadFlatNavMesh();
        globals = MakeGlobals();
        player = MakeWalker(Lit(ObjectPlayer).c_str(), Vector3 { 5, 0, 5 });
        director = Add<StoryDirector>(player);
        director->globalsObject = globals->get_gameObject();
        // The player's director only routes cues here; its per-frame step and restore stay off.
        director->set_enabled(false);
        director->walkerModelA = Model("WalkerA", player, &walkerAnimator);
        facer = Add<TargetFacer>(player);
        companion = Model("Companion", nullptr, &companionAnimator);
        actorA = Model("ActorA", nullptr, &actorAnimator);
        narration = MakeObject("Narration");
        overlay = Add<NarrationOverlay>(narration);
        overlay->lineLabel = MakeLabel("Line");
        blinker = MakeObject("Blinker");
        // Kept inactive until both points are assigned, so the mover's set-up does not run with
        // them empty.
        blinker->SetActive(false);
        BlinkMover* blink = Add<BlinkMover>(blinker);
        blink->homePoint = MakeObject("Home");
        blink->awayPoint = MakeObject("Away");
        home = blink->homePoint;
        blinker->SetActive(true);
        target = MakeObject("Target");
        // Ten units along x from the player's start at x = 5, so progress on the walk shows in x
        // alone.
        target->get_transform()->set_position(Vector3 { 15, 0, 5 });
        reveal = MakeObject("Reveal");
        // Starts hidden, so finding it active at 3.05 s proves that the sequence showed it.
        reveal->SetActive(false);
    }

    // Hands the new animator back through the out parameter, so a test can read the parameters
    // that the sequence sets by way of the AmbientAnimator's object.
    GameObject* Model(const char* name, GameObject* parent, Animator** animator)
    {
        GameObject* object = MakeObject(name, parent);
        *animator = MakeAnimator(object);
        Add<AmbientAnimator>(object);
        return object;
    }
    ScriptedWalk* Start()
    {
        GameObject* object = MakeObject("Cut-scene");
        // The component's start must not run before its fields are filled, since the sequence uses
        // the player and the walk target at once. Activating the object last ensures that.
        object->SetActive(false);
        ScriptedWalk* walk = Add<ScriptedWalk>(object);
        walk->narrationObject = narration;
        walk->actorA = actorA;
        walk->companion = companion;
        walk->playerObject = player;
        walk->blinkerObject = blinker;
        walk->walkTarget = target;
        walk->revealObject = reveal;
        object->SetActive(true);
        // Runs the sequence up to its first wait. This frame is frame 0 for At(), which is why
        // m_Elapsed is still 0 afterwards.
        Frame();
        return walk;
    }
    std::vector<int> Clips() { return Audio().OneShotClips(globals->audioSource); }
    // Runs frames until the scene is `seconds` into the sequence (its first frame is 0).
    void At(double seconds)
    {
        // The time is rounded to whole frames at 60 per second, and the loop stops one short of
        // it. At(0.5) gives 30 and leaves m_Elapsed at 29. A time already reached runs no frames.
        while (m_Elapsed + 1 < static_cast<int>(seconds * 60.0 + 0.5))
        {
            Frame();
            ++m_Elapsed;
        }
    }

    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
    TargetFacer* facer = nullptr;
    GameObject* companion = nullptr;
    GameObject* actorA = nullptr;
    GameObject* narration = nullptr;
    NarrationOverlay* overlay = nullptr;
    GameObject* blinker = nullptr;
    GameObject* home = nullptr;
    GameObject* target = nullptr;
    GameObject* reveal = nullptr;
    Animator* walkerAnimator = nullptr;
    Animator* companionAnimator = nullptr;
    Animator* actorAnimator = nullptr;

private:
    // Frames run by At() since Start(); frames run in another way are not counted and would put
    // the times out.
    int m_Elapsed = 0;
};

TEST_F(ScriptedWalkTest, TheSequenceWalksShowsTheLineAndLoadsTheNextSceneAfterSixteenSeconds)
{
    // Set beforehand so that the sequence clearing it at the load can be seen.
    StoryGlobals::placementFlag = true;
    Start();
    EXPECT_TRUE(director->walking);
    EXPECT_EQ(AnimatorFloat(walkerAnimator, AnimParamSpeed), 1.0f);
    EXPECT_EQ(facer->target, companion);
    EXPECT_EQ(facer->range, 20.0f);
    At(0.5);
    EXPECT_GT(Position(player).x, 5.1f);   // on its way to the target

    // Just before the end of the first 2 s wait, when the gesture must not have begun.
    At(1.95);
    EXPECT_FALSE(AnimatorBool(companionAnimator, AnimParamActionF));
    At(2.05);
    EXPECT_TRUE(AnimatorBool(companionAnimator, AnimParamActionF));
    EXPECT_EQ(Clips(), (std::vector<int> { kClipCue32 }));
    At(3.05);
    EXPECT_TRUE(reveal->get_activeSelf());
    EXPECT_TRUE(AnimatorBool(companionAnimator, AnimParamActionG));
    At(4.95);
    EXPECT_FALSE(AnimatorBool(actorAnimator, AnimParamActionA));
    At(5.05);
    EXPECT_TRUE(AnimatorBool(actorAnimator, AnimParamActionA));
    EXPECT_EQ(overlay->currentLine, 29);
    At(7.05);
    // The cue is heard a second time at 7 s, and the list holds both plays in order.
    EXPECT_EQ(Clips(), (std::vector<int> { kClipCue32, kClipCue32 }));
    At(9.05);
    EXPECT_EQ(AnimatorFloat(companionAnimator, AnimParamGestureC), 1.0f);
    EXPECT_FALSE(StoryGlobals::captionPending);
    At(11.05);
    EXPECT_TRUE(StoryGlobals::captionPending);
    EXPECT_EQ(Utf8(StoryGlobals::pendingCaption), Lit(CaptionScriptedWalk));
    At(15.05);
    EXPECT_EQ(blinker->GetComponent<BlinkMover>()->currentTarget, home);
    // The last wait is still running: nothing is loaded, and placementFlag keeps its value until
    // the load step.
    At(15.95);
    EXPECT_TRUE(GameTesting::SceneLoads().empty());
    EXPECT_TRUE(StoryGlobals::placementFlag);
    At(16.05);
    EXPECT_EQ(GameTesting::SceneLoads(), (Lines { Lit(SceneStage14) }));
    EXPECT_TRUE(StoryGlobals::transitionFlag);
    EXPECT_FALSE(StoryGlobals::placementFlag);
    EXPECT_EQ(StoryGlobals::spawnIndex, 1);
    // Four seconds past the load, to show that the sequence has ended and does not load again.
    At(20.0);
    EXPECT_EQ(GameTesting::SceneLoads().size(), 1u);
}

TEST_F(ScriptedWalkTest, AWalkUnderWayKeepsItsSpeedAndAMissingManagerOnlySilencesTheCues)
{
    // Marks the player as walking before the sequence starts, so the branch that sets the speed
    // parameter is skipped.
    director->walking = true;
    director->globalsObject = nullptr;
    Start();
    // Still the animator's initial value. In the other test, where the player stood still, it is
    // 1.
    EXPECT_EQ(AnimatorFloat(walkerAnimator, AnimParamSpeed), 0.0f);
    // With no manager object the cues make no sound, but the gestures and the load keep their
    // times.
    At(16.05);
    EXPECT_TRUE(AnimatorBool(companionAnimator, AnimParamActionF));
    EXPECT_TRUE(Clips().empty());
    EXPECT_EQ(GameTesting::SceneLoads(), (Lines { Lit(SceneStage14) }));
}
}
