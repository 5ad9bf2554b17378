/*
 * Plays the step in a small scene with walkers, movers and followers, and checks its timed
 * sequences by counting frames, 60 to the second. MakeStep assigns the fields and leaves the
 * objects shown; the step's set-up runs with the next frame, so slots and fields can still be
 * changed until then. That first frame is also time zero for the companion scene and the walkers'
 * loop. Most waits end a frame or two past the moment they check, and the later waits in a test
 * build on the earlier ones. NewClips hands out the clips since its last call, so a bare call
 * discards what came before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/MoverSceneTest.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/movers/WaypointMover.h"
#include "managed/game/story-world/steps/ProgressSwitchStep.h"

namespace
{
using GameTesting::PrefsJournal;
using VorelEngine::GameObject;
using VorelEngine::Vector3;

// Holds the flat walking area, the story globals and a player whose director passes cues on to
// them.
class ProgressSwitchStepTest : public GameTesting::MoverSceneTest
{
protected:
    void SetUp() override
    {
        MoverSceneTest::SetUp();
        // The walkers need a mesh to stand on, so it is loaded before any of them is made.
        LoadFlatNavMesh();
        // The guide scene sets this parameter, so it is added before the animators are made.
        BoolParameters().push_back(AnimParamActionL);
        globals = MakeGlobals();
        player = MakeWalker(Lit(ObjectPlayer).c_str(), Vector3 { 38, 0, 38 });
        StoryDirector* director = Add<StoryDirector>(player);
        // Cues played through the player reach the globals over this reference; the last test
        // clears it to silence them.
        director->globalsObject = globals->get_gameObject();
        // The player's director only routes cues here; its per-frame step and restore stay off.
        director->set_enabled(false);
    }

    // An object whose animator an AmbientAnimator holds, with the component of type T.
    template<class T, class Configure>
    T* Animated(const char* name, Vector3 position, Configure configure)
    {
        GameObject* object = MakeAt(name, position);
        // Kept inactive while the components are added and configured, so their set-up starts at
        // the activation below, with the animator and the fields in place.
        object->SetActive(false);
        MakeAnimator(object);
        Add<AmbientAnimator>(object);
        T* component = Add<T>(object);
        configure(component);
        object->SetActive(true);
        return component;
    }
    // The second waypoint lies 5 units ahead, so a walk ordered to index 2 has somewhere to go.
    NavCharacter* Walker(const char* name, Vector3 position)
    {
        NavCharacter* character = MakeNavCharacter(name, position);
        character->waypoint2 = MakeAt("Waypoint 2", position + Vector3 { 0, 0, 5 });
        return character;
    }
    // Rest is where the object stands and the destination 4 units along x, two different targets,
    // so currentTarget shows which way the follower was last sent.
    NamedTargetFollower* Follower(NamedTargetFollower* follower)
    {
        follower->restTarget = MakeAt("Rest", follower->get_transform()->get_position());
        follower->destination = MakeAt("Destination", follower->get_transform()->get_position() + Vector3 { 4, 0, 0 });
        follower->speed = 2.0f;
        return follower;
    }
    // Every field assigned; the objects start shown. Set-up runs with the next frame.
    ProgressSwitchStep* MakeStep()
    {
        return Make<ProgressSwitchStep>("Switch", Vector3 {}, [&](ProgressSwitchStep* s) {
            for (GameObject** field : { &s->slot51Show, &s->slot58Show, &s->toggleObject, &s->slot40HideA, &s->slot40HideB,
                     &s->stageObjectA, &s->stageObjectB, &s->stageObjectC, &s->swapShow, &s->guideProp, &s->slot63ShowA,
                     &s->slot63ShowB, &s->introObject, &s->outroObject, &s->lookTargetA, &s->lookTargetB, &s->lookTargetC,
                     &s->stageObjectD, &s->stageObjectE, &s->companionWaypoint, &s->companionLookTarget })
                *field = MakeObject("Object");
            // Placed after the loop that makes it: 10 units in front of the companion, which
            // stands at z = 20.
            s->companionWaypoint->get_transform()->set_position(Vector3 { 20, 0, 30 });
            GameObject** walkers[] = { &s->walkerA, &s->walkerB, &s->walkerC, &s->walkerD };
            // The walkers stand 8 units apart, at x = 5, 13, 21 and 29.
            for (int n = 0; n < 4; ++n)
                *walkers[n] = Walker("Walker", Vector3 { 5.0f + 8.0f * static_cast<float>(n), 0, 5 })->get_gameObject();
            NavCharacter* companion = Walker("Companion", Vector3 { 20, 0, 20 });
            Add<TargetFacer>(companion->get_gameObject());
            s->companion = companion->get_gameObject();
            // The guide needs an animator because its scene sets two action parameters; the plain
            // follower below is only sent out and back.
            s->guide = Animated<NamedTargetFollower>("Guide", Vector3 { 30, 0, 20 }, [&](NamedTargetFollower* f) { Follower(f); })
                           ->get_gameObject();
            s->follower = Make<NamedTargetFollower>("Follower", Vector3 { 0, 0, 30 }, [&](NamedTargetFollower* f) { Follower(f); })
                              ->get_gameObject();
            for (GameObject** field : { &s->moverA, &s->moverB })
            {
                *field = Animated<WaypointMover>("Mover", Vector3 { 0, 0, 10 }, [&](WaypointMover* m) {
                             // The mover waits until its route is started, so a cleared flag
                             // proves that the scene has reached it.
                             m->waitForStart = true;
                             m->advanceOnArrival = true;
                             m->waypoint1 = MakeAt("Stop", Vector3 { 10, 0, 10 });
                             m->speed1 = 1.0f;
                         })->get_gameObject();
            }
            s->swingObject = Make<SlerpRotatorB>("Swing", Vector3 {}, [&](SlerpRotatorB* r) {
                r->target = MakeObject("Swung");
                r->fromPose = MakePose("From", 0, 0, 0);
                r->toPose = MakePose("To", 0, 90, 0);
                r->step = 0.01f;
                // Starts at 2, so the 0 that the scene writes can be told apart from the initial
                // value.
                r->phase = 2;
            })->get_gameObject();
        });
    }
    // Reads the object's own flag, the one that the step's Show and Hide calls are checked by.
    static bool Shown(GameObject* object) { return object->get_activeSelf(); }
    template<class T>
    static T* Of(GameObject* object) { return object->GetComponent<T>(); }
    // Works for the movers and the guide, which Animated gave an AmbientAnimator; the other
    // objects have none.
    static VorelEngine::Animator* AnimatorOf(GameObject* object) { return Of<AmbientAnimator>(object)->animator; }
    static int Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
};

TEST_F(ProgressSwitchStepTest, ADueCompanionSceneStartsAtSetUpOnceAndPlaysItsStepsInTime)
{
    StoryGlobals::Slot(63) = 3;
    ProgressSwitchStep* step = MakeStep();
    // Cleared after the step is made but before its first frame, so the save made during set-up is
    // counted.
    PrefsJournal().clear();
    Frame();
    const std::string saved = "set " + Lit(PrefKeySlot) + "63 2";
    EXPECT_EQ(StoryGlobals::Slot(63), 2);
    EXPECT_EQ(Count(PrefsJournal(), saved), 1);
    EXPECT_FALSE(Shown(step->slot63ShowA));
    EXPECT_TRUE(Shown(step->slot63ShowB));
    step->ApplyProgress();
    EXPECT_EQ(Count(PrefsJournal(), saved), 1) << "2 now: the scene does not start again";

    // 2 s and 4 s: the movers start with their walk parameter.
    Frames(121);
    EXPECT_FALSE(Of<WaypointMover>(step->moverA)->waitForStart);
    EXPECT_EQ(AnimatorFloat(AnimatorOf(step->moverA), AnimParamSpeed), 1.0f);
    // Mover B must still wait here: at 2 s only mover A has been started.
    EXPECT_TRUE(Of<WaypointMover>(step->moverB)->waitForStart);
    // Together with the first 121 frames this makes 241, one past 4 s. The later readings fall at
    // 481, 541, 661, 781 and 961 frames for 8, 9, 11, 13 and 16 s, and the last target is hidden
    // by frame 1141, just after 19 s.
    Frames(120);
    EXPECT_FALSE(Of<WaypointMover>(step->moverB)->waitForStart);
    EXPECT_EQ(AnimatorFloat(AnimatorOf(step->moverB), AnimParamSpeed), 1.0f);
    // 8 s: mover B stops and acts; 9 s: the swing replays with cue 13.
    Frames(240);
    EXPECT_EQ(AnimatorFloat(AnimatorOf(step->moverB), AnimParamSpeed), 0.0f);
    EXPECT_TRUE(AnimatorBool(AnimatorOf(step->moverB), AnimParamActionD));
    EXPECT_EQ(Of<SlerpRotatorB>(step->swingObject)->phase, 2);
    // Discards the clips up to 8 s, so the list read a second later holds nothing but the clip of
    // cue 13.
    NewClips();
    Frames(60);
    EXPECT_EQ(Of<SlerpRotatorB>(step->swingObject)->phase, 0);
    EXPECT_EQ(NewClips(), (std::vector<int> { 18 }));
    // 11 s: the follower goes out; 13 s: the companion walks to its waypoint.
    EXPECT_TRUE(Shown(step->toggleObject));
    Frames(120);
    EXPECT_FALSE(Shown(step->toggleObject));
    EXPECT_EQ(Of<NamedTargetFollower>(step->follower)->currentTarget, Of<NamedTargetFollower>(step->follower)->destination);
    NavCharacter* companion = Of<NavCharacter>(step->companion);
    Frames(120);
    EXPECT_EQ(companion->waypoint2, step->companionWaypoint);
    EXPECT_EQ(companion->lookTarget2, step->companionLookTarget->get_transform());
    EXPECT_EQ(companion->waypointIndex, 2);
    EXPECT_TRUE(companion->walking);
    // 16 s on: the intro gives way to the outro and the companion faces A, B, C, then the player.
    TargetFacer* facer = Of<TargetFacer>(step->companion);
    Frames(180);
    EXPECT_FALSE(Shown(step->introObject));
    EXPECT_TRUE(Shown(step->outroObject));
    EXPECT_EQ(facer->target, step->lookTargetA);
    // Read in pairs: after each second the faced target is hidden and the companion looks at the
    // one beside it in the second list, which ends with the player.
    GameObject* faced[] = { step->lookTargetA, step->lookTargetB, step->lookTargetC };
    GameObject* next[] = { step->lookTargetB, step->lookTargetC, player };
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_TRUE(Shown(faced[n])) << n;
        Frames(60);
        EXPECT_FALSE(Shown(faced[n])) << n;
        EXPECT_EQ(facer->target, next[n]) << n;
    }
    // The clips were last read at 9 s, so the empty list covers the rest of the scene and the ten
    // seconds after it.
    Frames(600);
    EXPECT_EQ(NewClips(), (std::vector<int> {})) << "one scene only";
    // It ends as a later visit restores it.
    EXPECT_FALSE(step->followerAtRest);
    EXPECT_FALSE(Shown(step->toggleObject));
}

TEST_F(ProgressSwitchStepTest, SetUpRestoresTheSceneEndStateOrTheStateBeforeIt)
{
    StoryGlobals::Slot(63) = 2;
    ProgressSwitchStep* done = MakeStep();
    Frame();
    EXPECT_FALSE(done->followerAtRest);
    EXPECT_FALSE(Shown(done->toggleObject));
    EXPECT_EQ(Of<NamedTargetFollower>(done->follower)->currentTarget, Of<NamedTargetFollower>(done->follower)->destination);
    EXPECT_FALSE(Shown(done->introObject));
    EXPECT_TRUE(Shown(done->outroObject));
    for (GameObject* target : { done->lookTargetA, done->lookTargetB, done->lookTargetC })
        EXPECT_FALSE(Shown(target));
    // 700 frames are more than 11 s, well past the 2 s at which a replayed scene would start mover
    // A.
    Frames(700);
    EXPECT_TRUE(Of<WaypointMover>(done->moverA)->waitForStart) << "the scene is not replayed";

    // The first step has finished its set-up, so these slots are applied only by the step made
    // next.
    StoryGlobals::Slot(63) = 1;
    StoryGlobals::Slot(58) = 3;
    // Slot 60 blocks what slot 58 = 3 would show; it is set back to 0 further down to see the
    // object appear.
    StoryGlobals::Slot(60) = 1;
    StoryGlobals::Slot(51) = 3;
    // A 2 rather than a 1, because any value but 0 has to hide the two objects.
    StoryGlobals::Slot(40) = 2;
    ProgressSwitchStep* before = MakeStep();
    // MakeStep leaves the objects shown, so these are hidden first; being shown afterwards is then
    // the work of set-up.
    for (GameObject* object : { before->slot58Show, before->slot51Show, before->slot63ShowA })
        object->SetActive(false);
    Frame();
    EXPECT_FALSE(Shown(before->walkerB));
    EXPECT_FALSE(Shown(before->walkerC));
    EXPECT_TRUE(Shown(before->walkerA));
    EXPECT_TRUE(Shown(before->slot63ShowA));
    EXPECT_FALSE(Shown(before->slot58Show)) << "slot 60 is not 0";
    EXPECT_TRUE(Shown(before->slot51Show));
    EXPECT_FALSE(Shown(before->slot40HideA));
    EXPECT_FALSE(Shown(before->slot40HideB));
    EXPECT_TRUE(before->followerAtRest);
    StoryGlobals::Slot(60) = 0;
    before->ApplyProgress();
    EXPECT_TRUE(Shown(before->slot58Show));
}

TEST_F(ProgressSwitchStepTest, TheStageRestoreFollowsSlots58And51And76And103And105AndStage20)
{
    struct Case
    {
        const char* name;
        // Slot 105 is 1 in all rows but the last. At 0 it would trigger the final rule in the rows
        // with 103 = 3 and hide the C that the fourth row expects.
        int32_t slot58, slot51, slot76, slot103, slot105, stage;
        // D and E share one column because the step hides them together, under slot 76 = 1.
        bool a, b, c, de;  // shown afterwards; all start shown
        bool logged;
    };
    const Case cases[] = {
        { "nothing", 0, 0, 0, 0, 1, 5, true, true, true, true, false },
        { "first done", 3, 0, 0, 0, 1, 5, false, true, false, true, false },
        { "first done, 51 too", 3, 3, 0, 0, 1, 5, true, true, true, true, false },
        { "76 with 103 = 3", 0, 0, 1, 3, 1, 5, false, false, true, false, false },
        { "76 with 103 = 0", 0, 0, 1, 0, 1, 5, false, false, false, false, false },
        { "76 in stage 20", 0, 0, 1, 3, 1, 20, false, false, false, false, false },
        { "first done in stage 20", 3, 0, 0, 0, 1, 20, false, false, false, true, false },
        { "103 = 3 with 105 = 0", 0, 0, 0, 3, 0, 5, false, false, false, true, true },
    };
    for (const Case& c : cases)
    {
        // Each row gets a new step, since an object hidden by one row would stay hidden in the
        // next.
        ProgressSwitchStep* step = MakeStep();
        // Set-up runs before the row's slots are written, so they reach the stage objects through
        // ApplyStageState alone.
        Frame();
        StoryGlobals::Slot(58) = c.slot58;
        StoryGlobals::Slot(51) = c.slot51;
        StoryGlobals::Slot(76) = c.slot76;
        StoryGlobals::Slot(103) = c.slot103;
        StoryGlobals::Slot(105) = c.slot105;
        StoryGlobals::storyStage = c.stage;
        // A new capture for each row, so a line logged by an earlier one is not found again.
        ConsoleCapture console;
        step->ApplyStageState();
        EXPECT_EQ(Shown(step->stageObjectA), c.a) << c.name;
        EXPECT_EQ(Shown(step->stageObjectB), c.b) << c.name;
        EXPECT_EQ(Shown(step->stageObjectC), c.c) << c.name;
        EXPECT_EQ(Shown(step->stageObjectD), c.de) << c.name;
        EXPECT_EQ(Shown(step->stageObjectE), c.de) << c.name;
        EXPECT_EQ(console.Contains(Lit(TextStageLog).c_str()), c.logged) << c.name;
        // Deactivating the step ends its walkers' loop before the next row makes another one.
        step->get_gameObject()->SetActive(false);
    }
}

TEST_F(ProgressSwitchStepTest, TheWalkersLoopTheFollowerTogglesAndTheSwap)
{
    ProgressSwitchStep* step = MakeStep();
    Frame();
    NavCharacter* walkers[] = { Of<NavCharacter>(step->walkerA), Of<NavCharacter>(step->walkerB), Of<NavCharacter>(step->walkerC),
        Of<NavCharacter>(step->walkerD) };
    // The loop reaches its first wait within set-up, so walker A is already on its way after one
    // frame.
    EXPECT_EQ(walkers[0]->waypointIndex, 2) << "at set-up";
    for (int n = 1; n < 4; ++n)
    {
        EXPECT_EQ(walkers[n]->waypointIndex, 0) << n;
        // The walkers follow a second apart. 61 frames pass one send each time but stay well short
        // of the next: after 122 frames C has gone, and D is due at 180.
        Frames(61);
        EXPECT_EQ(walkers[n]->waypointIndex, 2) << n;
    }
    // Cleared by hand, so that a 2 can only come from the next round of the loop.
    for (NavCharacter* walker : walkers)
        walker->waypointIndex = 0;
    // 183 frames have passed and the round ends at 11 s, frame 660. These 476 stop at 659, just
    // before it, and the 6 below lead past it.
    Frames(8 * 60 - 4);
    EXPECT_EQ(walkers[0]->waypointIndex, 0);
    Frames(6);
    EXPECT_EQ(walkers[0]->waypointIndex, 2) << "the loop comes round after 8 s";

    NamedTargetFollower* follower = Of<NamedTargetFollower>(step->follower);
    step->ToggleFollower();
    EXPECT_FALSE(Shown(step->toggleObject));
    EXPECT_EQ(follower->currentTarget, follower->destination);
    step->ToggleFollower();
    EXPECT_TRUE(Shown(step->toggleObject));
    EXPECT_EQ(follower->currentTarget, follower->restTarget);
    EXPECT_TRUE(step->followerAtRest);

    // Both start shown, so they are hidden first to let the swap prove that it shows them.
    step->swapShow->SetActive(false);
    step->stageObjectC->SetActive(false);
    step->SwapObjectSet();
    EXPECT_FALSE(Shown(step->slot58Show));
    EXPECT_FALSE(Shown(step->stageObjectA));
    EXPECT_FALSE(Shown(step->stageObjectB));
    EXPECT_TRUE(Shown(step->stageObjectC));
    EXPECT_TRUE(Shown(step->swapShow));
}

TEST_F(ProgressSwitchStepTest, TwoQuickGuideScenesRunInterleaved)
{
    ProgressSwitchStep* step = MakeStep();
    Frame();
    step->guideProp->SetActive(false);
    NamedTargetFollower* guide = Of<NamedTargetFollower>(step->guide);
    step->BeginRoutine();
    Frames(30);
    // The second scene starts 30 frames after the first and repeats its steps half a second later,
    // on the same guide and prop.
    step->BeginRoutine();
    // 122 frames since the first start: its prop has appeared at 120, while the second scene is
    // only half a second from doing the same.
    Frames(92);
    EXPECT_TRUE(Shown(step->guideProp));
    NewClips();
    Frames(60);
    EXPECT_EQ(guide->currentTarget, guide->destination);
    EXPECT_EQ(NewClips(), (std::vector<int> { 15 })) << "cue 11 of the first scene at 3 s";
    Frames(30);
    EXPECT_EQ(NewClips(), (std::vector<int> { 15 })) << "and of the second half a second later";
    // At frame 452 both scenes have passed their 7 s mark, at 420 and 450, so cue 11 has sounded
    // once for each.
    Frames(240);
    EXPECT_TRUE(AnimatorBool(AnimatorOf(step->guide), AnimParamActionL));
    EXPECT_EQ(NewClips(), (std::vector<int> { 15, 15 }));
    Frames(60);
    EXPECT_TRUE(AnimatorBool(AnimatorOf(step->guide), AnimParamActionD));
    Frames(60);
    EXPECT_EQ(guide->currentTarget, guide->restTarget);
    Frames(90);
    EXPECT_FALSE(Shown(step->guideProp)) << "the first scene ends";
    // Shown again by hand after the first scene has hidden it at frame 660, so that the second
    // scene's own hiding at 690 can be seen.
    step->guideProp->SetActive(true);
    Frames(30);
    EXPECT_FALSE(Shown(step->guideProp)) << "and the second half a second later";
}

TEST_F(ProgressSwitchStepTest, AMissingObjectEndsTheCompanionSceneWhereItIsAndCuesNeedTheGlobals)
{
    StoryGlobals::Slot(63) = 3;
    ProgressSwitchStep* step = MakeStep();
    // Both references are cleared before the first frame, so the scene meets them as missing from
    // its start.
    player->GetComponent<StoryDirector>()->globalsObject = nullptr;
    step->companionLookTarget = nullptr;
    ConsoleCapture console;
    Frame();
    // Just past 11 s: the swing and its cue at 9 s and the follower at 11 s lie behind, the
    // missing look target at 13 s still ahead.
    Frames(11 * 60 + 2);
    EXPECT_NE(Of<SlerpRotatorB>(step->swingObject)->phase, 2) << "the silent cue did not stop the scene";
    EXPECT_TRUE(NewClips().empty());
    EXPECT_FALSE(Shown(step->toggleObject));
    EXPECT_FALSE(console.Contains("NullReferenceException"));
    Frames(120);
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    // The waypoint is assigned one line before the look target is read, so it has changed although
    // the companion was never told to walk.
    EXPECT_EQ(Of<NavCharacter>(step->companion)->waypoint2, step->companionWaypoint) << "done before the failure stays done";
    // Five more seconds reach 18 s, past the 16 s at which the intro would have been hidden.
    Frames(300);
    EXPECT_TRUE(Shown(step->introObject)) << "the scene ended there";
    EXPECT_FALSE(Shown(step->toggleObject));
}
}
