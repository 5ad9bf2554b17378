/*
 * Drives the story world's proximity steps through a simulated scene and checks what each one does
 * as the player comes near or as a saved slot restores it. Each fixture's MakeStep builds the
 * props, wires them into one step and returns it. The tests then move the player, advance frames
 * and read back captions, clips, routes and visibility. Story slots and the caption flag are
 * global, so a test that wants a restored state has to write its slots before MakeStep, because
 * the step reads them while being set up. Waits are checked from both sides, just before and just
 * after they are due.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/steps/ProximitySteps.h"
#include "managed/game/story-world/steps/StepSceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

class ProximityStepsTest : public GameTesting::StepSceneTest
{
protected:
    // Moves along the x axis only, so for a step on that axis the distance is the plain
    // difference: x = 8.01 against a step at x = 10 gives 1.99.
    void MovePlayer(float x) { player->get_transform()->set_position(Vector3 { x, 0, 0 }); }
    // A prefab whose copies count themselves.
    GameObject* MakePrefab();
};

// A prefab that counts its copies: each copy's set-up adds one.
struct CopyCounter : VorelEngine::MonoBehaviour
{
    // Static because the copies are made inside the step under test and the tests hold no pointer
    // to them; one shared total is all they can read.
    static int s_Copies;
    void SetUp() { ++s_Copies; }
};
int CopyCounter::s_Copies = 0;
}

ORVANE_CLASS(CopyCounter, "StepTests", "CopyCounter", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    // The engine finds the set-up by the name Awake, so this string is what makes each
    // instantiated copy count itself.
    ORVANE_METHOD("Awake", &CopyCounter::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
GameObject* ProximityStepsTest::MakePrefab()
{
    GameObject* prefab = MakeObject("Prefab");
    Add<CopyCounter>(prefab);
    // Cleared after the component is added, so a set-up run by the prefab itself is not counted.
    // It also drops the total left by an earlier test, since the static outlives the fixture.
    CopyCounter::s_Copies = 0;
    return prefab;
}

// Holds the props of one ProximityStep so that a test can check them after the step has acted. The
// arrival depends on the player's distance, the gather on the three launchers' positions, and the
// restore on slot 37 at set-up.
class ProximityStepTest : public ProximityStepsTest
{
protected:
    // The step at x = 10 with its props; slot 37 is read by the set-up.
    ProximityStep* MakeStep()
    {
        facerTarget = MakeObject("FacerTarget");
        rotatorB = Add<SlerpRotatorB>(facerTarget);
        // A phase other than 0, so the 0 found after the arrival can only have been written since.
        rotatorB->phase = 2;
        facer = Add<TargetFacer>(MakeObject("Facer"));
        spinner = Add<RandomAxisSpinner>(MakeObject("Spinner"));
        for (GameObject*& launcher : launchers)
            launcher = Add<FollowerLauncher>(MakeObject("Launcher"))->get_gameObject();
        for (GameObject*& object : props)
            object = MakeObject("Prop");
        for (int k : { 0, 2, 5, 6 })
            props[k]->SetActive(false);  // the ones the step shows
        gatherRoute = MakeRouteObject("GatherRoute");
        restoreRoute = MakeRouteObject("RestoreRoute");
        // The callback wires the fields before the step's set-up needs them: the slot 37 test
        // finds its props already switched when MakeStep returns, without running a frame.
        return Make<ProximityStep>("Step", Vector3 { 10, 0, 0 }, [&](ProximityStep* s) {
            s->facerTarget = facerTarget;
            s->facerObject = facer->get_gameObject();
            s->arriveShow1 = props[0];
            s->arriveHide = props[1];
            s->arriveShow2 = props[2];
            s->spinnerObject = spinner->get_gameObject();
            s->launcher1 = launchers[0];
            s->launcher2 = launchers[1];
            s->launcher3 = launchers[2];
            s->gatherHide = props[3];
            s->gatherRouteObject = gatherRoute;
            s->restoreHide1 = props[4];
            s->restoreShow1 = props[5];
            s->restoreShow2 = props[6];
            s->restoreRouteObject = restoreRoute;
            s->restoreHide2 = props[7];
            s->restoreHide3 = props[8];
            s->restoreHide4 = props[9];
            s->restoreHide5 = props[10];
        });
    }
    // Sets the three values the gather compares with 3. The launchers are kept as game objects
    // because the step's fields take objects, so the component is looked up again here.
    void SetDials(int a, int b, int c)
    {
        launchers[0]->GetComponent<FollowerLauncher>()->position = a;
        launchers[1]->GetComponent<FollowerLauncher>()->position = b;
        launchers[2]->GetComponent<FollowerLauncher>()->position = c;
    }

    GameObject* facerTarget = nullptr;
    SlerpRotatorB* rotatorB = nullptr;
    TargetFacer* facer = nullptr;
    RandomAxisSpinner* spinner = nullptr;
    GameObject* launchers[3] = {};
    GameObject* props[11] = {};
    GameObject* gatherRoute = nullptr;
    GameObject* restoreRoute = nullptr;
};

TEST_F(ProximityStepTest, ThePlayerBelowTwoSetsOffTheArrivalOnce)
{
    ProximityStep* step = MakeStep();
    EXPECT_EQ(step->player, player);
    // Distance 10 - 8 = 2.0 exactly. The comparison is strict, so ten frames on the boundary must
    // leave the step idle; 8.01 below gives 1.99 and sets it off.
    MovePlayer(8.0f);
    Frames(10);
    EXPECT_FALSE(step->arrived) << "exactly 2.0 is not near";
    EXPECT_TRUE(NewClips().empty());

    MovePlayer(8.01f);
    Frame();
    EXPECT_TRUE(step->arrived);
    EXPECT_EQ(Caption(), Lit(CaptionProximityStepA));
    EXPECT_EQ(facer->target, facerTarget);
    EXPECT_EQ(rotatorB->phase, 0) << "the swing replays";
    EXPECT_TRUE(Shown(props[0]));
    EXPECT_FALSE(Shown(props[1]));
    EXPECT_TRUE(Shown(props[2]));
    EXPECT_EQ(spinner->degreesPerSecond, 222.0f);
    const std::vector<int> clips = NewClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_TRUE(clips[0] >= 5 && clips[0] <= 8) << "cue 1 is one of clips 5 ... 8";

    // Taken right after the arrival frame, so 0.95 and 1.05 lie on either side of the one-second
    // wait before the facer turns to the player.
    const float start = Time();
    RunUntil(start, 0.95f);
    EXPECT_EQ(facer->target, facerTarget);
    RunUntil(start, 1.05f);
    EXPECT_EQ(facer->target, player) << "a second later the facer looks at the player";
    // The arrival raised this flag. Clearing it by hand means a second arrival in the next 60
    // frames would show up as the flag being set again, while the player still stands in range.
    StoryGlobals::captionPending = false;
    Frames(60);
    EXPECT_FALSE(StoryGlobals::captionPending) << "once per load";
    EXPECT_FALSE(StoryGlobals::Slot(37) != 0) << "the step writes no slot";
}

TEST_F(ProximityStepTest, TheGatherNeedsAllThreeDialsAtThreeInOneFrameEvenWithoutAPlayer)
{
    ProximityStep* step = MakeStep();
    // Destroyed after the set-up, so the step has already looked the player up and now holds a
    // dead object.
    VorelEngine::Object::DestroyImmediate(player);
    // After the first two rows each dial has stood at 3 at least once, yet no frame had all three
    // there, so a step that remembered earlier frames would fail. The 4 in the last row shows that
    // the test is for equality, not for at least 3.
    const int partial[][3] = { { 3, 3, 2 }, { 2, 3, 3 }, { 3, 4, 3 } };
    for (const auto& dials : partial)
    {
        SetDials(dials[0], dials[1], dials[2]);
        Frame();
    }
    EXPECT_FALSE(step->gathered);
    SetDials(3, 3, 3);
    Frame();
    EXPECT_TRUE(step->gathered);
    EXPECT_FALSE(step->arrived);
    const float start = Time();
    RunUntil(start, 0.95f);
    EXPECT_FALSE(RouteStarted(gatherRoute));
    {
        // Without a player the cue's look-up fails after the route and the caption.
        ConsoleCapture console;
        // The captured console lets the expected exception be checked. It is thrown one second
        // after the gather, once the route has started and the caption is up, which is why both of
        // those still hold below.
        RunUntil(start, 1.05f);
        EXPECT_TRUE(console.Contains("NullReferenceException"));
    }
    EXPECT_TRUE(RouteStarted(gatherRoute));
    EXPECT_EQ(Caption(), Lit(CaptionProximityStepB));
    // With a player, props[3] is hidden 3 s after the gather. At 4.0 it is still shown, so the
    // exception ended the routine instead of skipping one step of it.
    RunUntil(start, 4.0f);
    EXPECT_TRUE(Shown(props[3])) << "the routine ended at the cue";
}

// The routine's two waits add up: the cue comes at 1 s and the hide 2 s after it, at 3 s. The
// single expected clip also shows that no arrival cue played alongside.
TEST_F(ProximityStepTest, TheGatherPlaysItsCueAndHidesTwoSecondsLater)
{
    MakeStep();
    SetDials(3, 3, 3);
    Frame();
    const float start = Time();
    RunUntil(start, 1.05f);
    EXPECT_EQ(NewClips(), std::vector<int> { 13 }) << "cue 34";
    RunUntil(start, 2.95f);
    EXPECT_TRUE(Shown(props[3]));
    RunUntil(start, 3.05f);
    EXPECT_FALSE(Shown(props[3]));
}

TEST_F(ProximityStepTest, SlotThirtySevenRestoresTheEndStateWithoutACaption)
{
    GameObject* template11 = MakeObject("Template11");
    director->reactionTemplate11 = template11;
    // Has to be written before MakeStep, as the slot is read once by the set-up. The checks below
    // run without a frame in between, so the restore is complete when MakeStep returns.
    StoryGlobals::Slot(37) = 2;
    ProximityStep* step = MakeStep();
    EXPECT_TRUE(step->arrived);
    EXPECT_EQ(director->spawnPoint4, template11);
    EXPECT_TRUE(RouteStarted(restoreRoute));
    for (int k : { 4, 7, 8, 9, 10 })
        EXPECT_FALSE(Shown(props[k])) << k;
    EXPECT_TRUE(Shown(props[5]));
    EXPECT_TRUE(Shown(props[6]));
    EXPECT_EQ(facer->target, facerTarget) << "the arrival replays";
    // The one clip belongs to the replayed arrival. The replay leaves out the caption, which the
    // next check confirms.
    EXPECT_EQ(NewClips().size(), 1u);
    EXPECT_FALSE(StoryGlobals::captionPending);
    // Distance 1.0, well inside the arrival range. Because the restore already marked the step as
    // arrived, coming near must not raise the caption now.
    MovePlayer(9.0f);
    Frame();
    EXPECT_FALSE(StoryGlobals::captionPending) << "already arrived";
}


// The approach shared by the animator and tag steps, with the actor's route held or released.
class ApproachTest : public ProximityStepsTest
{
protected:
    void SetUp() override
    {
        ProximityStepsTest::SetUp();
        registry.Get().Reset();
        // The tag step writes this tag onto its target, so the freshly reset registry has to know
        // it before a step runs.
        registry.Get().RegisterDefaultTag(TagManager::kFirstUserTag, core::string(Lit(TagTappableA).c_str()));
        prefab = MakePrefab();
        actor = MakeActor("Actor", Vector3 { 0, 0, 20 });
        // The stop lies exactly where the actor stands, so releasing the route marks it as started
        // without carrying the actor away.
        GameObject* stop = MakeAt("Stop", Vector3 { 0, 0, 20 });
        // The actor stays inactive while its mover is added and wired, so the mover does not go
        // live before waitForStart and waypoint1 hold their values.
        actor->SetActive(false);
        WaypointMover* mover = Add<WaypointMover>(actor);
        mover->waitForStart = true;
        mover->waypoint1 = stop;
        actor->SetActive(true);
        alert = MakeObject("Alert");
        alert->SetActive(false);
        tagTarget = MakeObject("TagTarget");
        // Rest and destination are four units apart, and the follower starts at rest, so a changed
        // currentTarget is proof that the step sent it off.
        follower = Make<NamedTargetFollower>("Follower", Vector3 { 5, 0, 5 }, [&](NamedTargetFollower* f) {
            f->restTarget = MakeAt("Rest", Vector3 { 5, 0, 5 });
            f->destination = MakeAt("Away", Vector3 { 5, 0, 9 });
        });
        for (NavCharacter*& character : characters)
            character = MakeCharacter("Character", Vector3 { 10, 0, 10 });
    }
    // The step at x = 10: the animator step, or the tag step with its gatherers and target.
    VorelEngine::MonoBehaviour* MakeStep(bool tagStep)
    {
        // Both step classes share the approach, the actor and the spawn prefab. Returning the
        // common base lets one test body run for either, with the flag choosing the extra
        // expectations.
        if (!tagStep)
        {
            return Make<ProximityAnimatorStep>("Step", Vector3 { 10, 0, 0 }, [&](ProximityAnimatorStep* s) {
                s->actor = actor;
                s->spawnPrefab = prefab;
                s->alertShow = alert;
            });
        }
        return Make<ProximityTagStep>("Step", Vector3 { 10, 0, 0 }, [&](ProximityTagStep* s) {
            s->actor = actor;
            s->spawnPrefab = prefab;
            s->tagTarget = tagTarget;
            s->followerObject = follower->get_gameObject();
            s->character1 = characters[0]->get_gameObject();
            s->character2 = characters[1]->get_gameObject();
            s->character3 = characters[2]->get_gameObject();
            s->character4 = characters[3]->get_gameObject();
        });
    }
    float Gesture() const { return AnimatorFloat(actorAnimator, AnimParamGestureA); }

    ScopedManager<TagManager, kTagManagerSlot> registry;
    GameObject* prefab = nullptr;
    GameObject* actor = nullptr;
    GameObject* alert = nullptr;
    GameObject* tagTarget = nullptr;
    NamedTargetFollower* follower = nullptr;
    NavCharacter* characters[4] = {};
};

// Timeline from the frame the player is near: the gesture rises at once and falls at 3 s, and the
// route, the cue and the first copy follow at 4.5 s. Two more copies come at quarter-second steps,
// 4.75 and 5.0 s, and the tag step tags its target at 8 s. The actor's route is held by
// waitForStart until the step releases it.
TEST_F(ApproachTest, BelowSixAndAHalfTheActorGesturesThenSetsOffLeavingThreeCopies)
{
    for (bool tagStep : { false, true })
    {
        SCOPED_TRACE(tagStep ? "tag step" : "animator step");
        // 16.5 - 10 = 6.5 exactly, placed before the step exists so that its first frame already
        // sees the boundary. 16.49 below gives 6.49 and starts the approach.
        MovePlayer(16.5f);
        VorelEngine::MonoBehaviour* step = MakeStep(tagStep);
        Frames(5);
        EXPECT_EQ(Gesture(), 0.0f) << "exactly 6.5 is not near";
        MovePlayer(16.49f);
        Frame();
        EXPECT_EQ(Gesture(), 1.0f);
        const float start = Time();
        RunUntil(start, 3.05f);
        EXPECT_EQ(Gesture(), 0.0f);
        EXPECT_EQ(Shown(alert), !tagStep) << "the animator step shows its alert";
        if (tagStep)
        {
            EXPECT_EQ(follower->currentTarget, follower->destination) << "the follower sets off";
            for (NavCharacter* character : characters)
                EXPECT_EQ(character->waypointIndex, NavCharacter::kGatherWaypoint);
        }
        EXPECT_FALSE(RouteStarted(actor));
        RunUntil(start, 4.55f);
        EXPECT_TRUE(RouteStarted(actor));
        EXPECT_EQ(NewClips(), std::vector<int> { 12 }) << "cue 9";
        EXPECT_EQ(CopyCounter::s_Copies, 1);
        RunUntil(start, 5.05f);
        EXPECT_EQ(CopyCounter::s_Copies, 3) << "a copy every quarter second";
        RunUntil(start, 7.95f);
        EXPECT_NE(Lit(TagTappableA), Utf8(tagTarget->get_tag()));
        RunUntil(start, 8.05f);
        EXPECT_EQ(Lit(TagTappableA) == Utf8(tagTarget->get_tag()), tagStep);
        // The player is still within 6.5 here, so a step that could start again would add copies
        // during these 600 frames.
        Frames(60 * 10);
        EXPECT_EQ(CopyCounter::s_Copies, 3) << "once per load";

        // Both passes share one scene, so everything the first pass changed is put back. The old
        // step goes first, or it would act beside the new one; then the route is held again, and
        // the tag, alert, copy count and player are reset.
        VorelEngine::Object::DestroyImmediate(step->get_gameObject());
        actor->GetComponent<WaypointMover>()->waitForStart = true;
        tagTarget->set_tag(OrvaneNewString("Untagged"));
        alert->SetActive(false);
        CopyCounter::s_Copies = 0;
        MovePlayer(0.0f);
    }
}

// With the route already released, the step skips the part that drops the gesture, shows the
// alert, plays the cue and spawns. What remains is two waits of 3 s, so the tag arrives at 6 s
// instead of 8.
TEST_F(ApproachTest, AnActorAlreadyReleasedKeepsItsGestureSpawnsNothingAndIsStillTagged)
{
    for (bool tagStep : { false, true })
    {
        SCOPED_TRACE(tagStep ? "tag step" : "animator step");
        actor->GetComponent<WaypointMover>()->waitForStart = false;
        // Distance 2.0, comfortably inside the 6.5 range, so the first frame starts the approach.
        MovePlayer(12.0f);
        VorelEngine::MonoBehaviour* step = MakeStep(tagStep);
        Frame();
        const float start = Time();
        RunUntil(start, 5.95f);
        EXPECT_EQ(Gesture(), 1.0f);
        EXPECT_FALSE(Shown(alert));
        EXPECT_NE(Lit(TagTappableA), Utf8(tagTarget->get_tag()));
        RunUntil(start, 6.05f);
        EXPECT_EQ(Lit(TagTappableA) == Utf8(tagTarget->get_tag()), tagStep) << "tagged after 3 + 3 s";
        EXPECT_EQ(CopyCounter::s_Copies, 0);
        EXPECT_TRUE(NewClips().empty());
        VorelEngine::Object::DestroyImmediate(step->get_gameObject());
        tagTarget->set_tag(OrvaneNewString("Untagged"));
        // The step leaves the gesture at 1 on this path. Without the reset, the second pass would
        // read the first pass's value and prove nothing.
        ModelAnimator(actor)->SetFloat(GameText(AnimParamGestureA), 0.0f);
    }
}

// Builds a step with two separate proximity tests: the player against the step at x = 10, and the
// player against the walker at z = 10. Slots 36, 54 and 101 are read at set-up, so they have to be
// in place before MakeStep.
class FlagStepTest : public ProximityStepsTest
{
protected:
    ProximityFlagStep* MakeStep()
    {
        slot36Show = MakeObject("Slot36Show");
        slot36Show->SetActive(false);
        routes[0] = MakeRouteObject("Route1");
        routes[1] = MakeRouteObject("Route2");
        // Off the x axis on purpose. With the player at x = 6.01 the walker is about 11.7 away, so
        // the arrival test cannot set the walker off as well.
        walker = MakeRouteObject("Walker", Vector3 { 0, 0, 10 });
        moved = MakeObject("Moved");
        marker = MakeAt("Marker", Vector3 { 3, 4, 5 });
        return Make<ProximityFlagStep>("Step", Vector3 { 10, 0, 0 }, [&](ProximityFlagStep* s) {
            s->slot36Show = slot36Show;
            s->routeObject1 = routes[0];
            s->routeObject2 = routes[1];
            // The same object fills snapTarget and movedObject, so one position shows both the
            // slot 54 move and the effect of SnapToPlayer.
            s->snapTarget = moved;
            s->movedObject = moved;
            s->markerObject = marker;
            s->walker = walker;
        });
    }

    GameObject* slot36Show = nullptr;
    GameObject* routes[2] = {};
    GameObject* walker = nullptr;
    GameObject* moved = nullptr;
    GameObject* marker = nullptr;
};

TEST_F(FlagStepTest, TheArrivalIsRetestedUntilSlotThirtySixIsThreeAndTheWalkerSavesOnce)
{
    ProximityFlagStep* step = MakeStep();
    EXPECT_FALSE(Shown(slot36Show));
    EXPECT_EQ(Position(moved), (Vector3 {})) << "slot 54 is 0";
    MovePlayer(6.0f);
    Frames(3);
    StoryGlobals::Slot(36) = 3;
    Frames(3);
    EXPECT_FALSE(step->arrived) << "exactly 4.0";
    // Distance 3.99, but slot 36 is 2. The player then stands still while the slot becomes 3, so
    // the arrival must come from a check repeated each frame, not from the moment of crossing the
    // boundary.
    MovePlayer(6.01f);
    StoryGlobals::Slot(36) = 2;
    Frames(30);
    EXPECT_FALSE(step->arrived) << "near, but slot 36 is not 3";
    StoryGlobals::Slot(36) = 3;
    Frame();
    EXPECT_TRUE(step->arrived);
    EXPECT_TRUE(RouteStarted(routes[0]) && RouteStarted(routes[1]));
    EXPECT_EQ(NewClips(), std::vector<int> { 38 }) << "cue 30";

    // Emptied so that the journal compared below holds only what the walker's start writes.
    GameTesting::PrefsJournal().clear();
    player->get_transform()->set_position(Vector3 { 0, 0, 6 });
    Frames(3);
    EXPECT_FALSE(RouteStarted(walker)) << "exactly 4.0 from the walker";
    player->get_transform()->set_position(Vector3 { 0, 0, 6.01f });
    // Several frames in range, yet the journal must hold a single entry, so the save happens on
    // the start and not on each near frame.
    Frames(5);
    EXPECT_TRUE(RouteStarted(walker));
    EXPECT_EQ(StoryGlobals::Slot(101), 1);
    EXPECT_EQ(GameTesting::PrefsJournal(), std::vector<std::string> { "set " + Utf8(StoryGlobals::PrefKey(101)) + " 1" }) << "saved once";
    EXPECT_EQ(NewClips(), std::vector<int> { 38 });

    step->SnapToPlayer();
    EXPECT_EQ(Position(moved), Position(player));
}

// The slots are written first and the results read without a frame, so all three effects belong to
// the set-up. Slot 101 is the one the walker saves when it sets off, hence it is hidden after a
// reload.
TEST_F(FlagStepTest, AReloadWithTheSlotsSetShowsHidesAndMoves)
{
    StoryGlobals::Slot(36) = 3;
    StoryGlobals::Slot(101) = 1;
    StoryGlobals::Slot(54) = 2;
    MakeStep();
    EXPECT_TRUE(Shown(slot36Show));
    EXPECT_FALSE(Shown(walker));
    EXPECT_EQ(Position(moved), Position(marker));
}

// The step sits at x = 30 while its trigger sits at x = 10, so a test can tell which of the two
// the distance is measured from. Arming is decided at set-up from slots 80 and 40, and it shows
// the trigger and hides the walker.
class AnimatedStepTest : public ProximityStepsTest
{
protected:
    ProximityAnimatedStep* MakeStep()
    {
        prefab = MakePrefab();
        for (GameObject*& object : objects)
            object = MakeObject("Object");
        trigger = MakeAt("Trigger", Vector3 { 10, 0, 0 });
        // Hidden beforehand, so finding it shown after MakeStep means the step armed itself.
        trigger->SetActive(false);
        objects[1]->SetActive(false);   // lateAreaShow
        objects[2]->SetActive(false);   // finalShow
        objects[6]->SetActive(false);   // slot102Show
        actor = MakeActor("Actor");
        walker = MakeCharacter("Walker", Vector3 { 5, 0, 5 });
        walker->waypoint2 = MakeAt("Waypoint2", Vector3 { 9, 0, 9 });
        return Make<ProximityAnimatedStep>("Step", Vector3 { 30, 0, 0 }, [&](ProximityAnimatedStep* s) {
            s->lateAreaHide = objects[0];
            s->lateAreaShow = objects[1];
            s->trigger = trigger;
            s->actor = actor;
            s->walker = walker->get_gameObject();
            s->finalShow = objects[2];
            s->piece1 = objects[3];
            s->piece2 = objects[4];
            s->piece3 = objects[5];
            s->spawnPrefab = prefab;
            s->slot102Show = objects[6];
        });
    }

    GameObject* prefab = nullptr;
    GameObject* objects[7] = {};
    GameObject* trigger = nullptr;
    GameObject* actor = nullptr;
    NavCharacter* walker = nullptr;
};

// Either slot alone is enough to keep the step unarmed, so each case sets just one of them. The
// player is then put right on the trigger, at distance 0, and still nothing may start.
TEST_F(AnimatedStepTest, SlotEightyOrFortyLeavesItUnarmedAndDeaf)
{
    const struct
    {
        int slot80;
        int slot40;
    } cases[] = { { 1, 0 }, { 0, 2 } };
    for (const auto& c : cases)
    {
        StoryGlobals::Slot(80) = c.slot80;
        StoryGlobals::Slot(40) = c.slot40;
        ProximityAnimatedStep* step = MakeStep();
        EXPECT_FALSE(step->armed);
        EXPECT_FALSE(Shown(trigger));
        EXPECT_TRUE(Shown(walker->get_gameObject()));
        MovePlayer(10.0f);
        Frames(60);
        EXPECT_FALSE(step->started);
        EXPECT_TRUE(NewClips().empty());
    }
}

TEST_F(AnimatedStepTest, TheTriggerBelowTenPlaysTheSceneAndSendsTheWalkerOff)
{
    StoryGlobals::currentArea = 8;
    StoryGlobals::Slot(102) = 3;
    ProximityAnimatedStep* step = MakeStep();
    EXPECT_TRUE(step->armed);
    EXPECT_FALSE(Shown(objects[0]));
    EXPECT_TRUE(Shown(objects[1]));
    EXPECT_TRUE(Shown(objects[6]));
    EXPECT_TRUE(Shown(trigger));
    EXPECT_FALSE(Shown(walker->get_gameObject()));
    // At x = 20 both the trigger and the step are 10.0 away. At 19.99 the trigger is 9.99 away and
    // the step 10.01, so the start shows that the trigger is the one measured.
    MovePlayer(20.0f);
    Frames(5);
    EXPECT_FALSE(step->started) << "exactly 10.0 from the trigger";
    MovePlayer(19.99f);
    Frame();
    EXPECT_TRUE(step->started);

    const float start = Time();
    // NewClips returns what has played since it was last read, so a row lists only the clips since
    // the row before, while copies is a running total. Cue 26 plays as 31, 32, 31 over two rows,
    // one play for each of the three copies.
    const struct
    {
        float at;
        std::vector<int> clips;   // cue 32 is clip 43, cue 26 alternates clips 31 and 32
        int copies;
        bool piece3;
        bool trigger;
        bool finalShow;
    } timeline[] = {
        { 0.95f, {}, 0, true, true, false },
        { 1.05f, { 43 }, 0, true, true, false },
        { 3.05f, { 43, 31 }, 1, true, true, false },
        { 3.45f, { 32, 31 }, 3, false, true, false },
        { 4.45f, { 43 }, 3, false, true, false },
        { 6.45f, {}, 3, false, false, false },
        { 6.55f, {}, 3, false, false, true },
    };
    for (const auto& point : timeline)
    {
        RunUntil(start, point.at);
        EXPECT_EQ(NewClips(), point.clips) << point.at;
        EXPECT_EQ(CopyCounter::s_Copies, point.copies) << point.at;
        EXPECT_EQ(Shown(objects[5]), point.piece3) << point.at;
        EXPECT_EQ(Shown(trigger), point.trigger) << point.at;
        EXPECT_EQ(Shown(objects[2]), point.finalShow) << point.at;
    }
    EXPECT_TRUE(AnimatorBool(actorAnimator, AnimParamActionA));
    EXPECT_TRUE(AnimatorBool(actorAnimator, AnimParamActionH));
    EXPECT_FALSE(Shown(walker->get_gameObject()));
    // The walker is still hidden at 6.55 s and shown by 7.05 s, so it comes last, after finalShow,
    // and is already heading for its second waypoint.
    RunUntil(start, 7.05f);
    EXPECT_TRUE(Shown(walker->get_gameObject()));
    EXPECT_EQ(walker->waypointIndex, 2);
}

// Builds a step whose props are switched either at set-up, from slots 45, 59 and 104, or by
// routines the test starts itself. No test here moves the player.
class TagStepTest : public ProximityStepsTest
{
protected:
    ProximityTagStep* MakeStep()
    {
        for (GameObject*& object : objects)
            object = MakeObject("Object");
        // These are the objects the step is expected to show: routine3Show, routine3Show2,
        // slot104Show and captionShow. The remaining three start visible.
        for (GameObject* hidden : { objects[1], objects[2], objects[4], objects[6] })
            hidden->SetActive(false);
        for (GameObject*& mover : movers)
            mover = MakeRouteObject("Mover");
        return Make<ProximityTagStep>("Step", Vector3 { 30, 0, 0 }, [&](ProximityTagStep* s) {
            s->routine3MoverA = movers[0];
            s->routine3MoverB = movers[1];
            s->routine3MoverC = movers[2];
            s->routine1Mover = movers[3];
            s->routine3Hide = objects[0];
            s->routine3Show = objects[1];
            s->routine3Show2 = objects[2];
            s->slot104Hide = objects[3];
            s->slot104Show = objects[4];
            s->routine1Show = objects[5];   // shown from the start, so only the route tells
            s->captionShow = objects[6];
        });
    }

    GameObject* objects[7] = {};
    GameObject* movers[4] = {};
};

TEST_F(TagStepTest, TheRestoreFollowsSlotsFortyFiveFiftyNineAndOneHundredFour)
{
    // Each row is a full reload with its own slots and a new set of props. The value 3 in all
    // slots restores both routines without the caption, while the row 2, 1, 2 restores nothing, so
    // a larger value does not simply mean more is restored.
    const struct
    {
        int slot45;
        int slot59;
        int slot104;
        bool caption;
        bool routine3;      // routine3Hide hidden, routine3Show shown, routes A, B, C started
        bool routine1;      // routine1Mover started
        bool hide104;
        bool show104;
    } cases[] = {
        { 0, 0, 0, false, false, false, false, false },
        { 1, 2, 1, true, true, false, true, true },
        { 3, 3, 3, false, true, true, true, false },
        { 2, 1, 2, false, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        // The second row raises a caption and the third expects none, so the flag has to be
        // dropped between passes.
        StoryGlobals::captionPending = false;
        StoryGlobals::Slot(45) = c.slot45;
        StoryGlobals::Slot(59) = c.slot59;
        StoryGlobals::Slot(104) = c.slot104;
        MakeStep();
        // Packs the slots into one number for failure messages: 1, 2, 1 reads as 10201 and 3, 3, 3
        // as 30303.
        SCOPED_TRACE(c.slot45 * 10000 + c.slot59 * 100 + c.slot104);
        EXPECT_EQ(Caption() == Lit(CaptionProximityTagStep), c.caption);
        EXPECT_EQ(Shown(objects[6]), c.caption);
        // True only when both halves of the swap have happened, so a row expecting false also
        // passes if just one of them has.
        EXPECT_EQ(!Shown(objects[0]) && Shown(objects[1]), c.routine3);
        for (int k : { 0, 1, 2 })
            EXPECT_EQ(RouteStarted(movers[k]), c.routine3) << k;
        EXPECT_EQ(RouteStarted(movers[3]), c.routine1);
        EXPECT_EQ(!Shown(objects[3]), c.hide104);
        EXPECT_EQ(Shown(objects[4]), c.show104);
    }
}

TEST_F(TagStepTest, TheDirectorsRoutinesShowStartAndPlayOnTheirWaits)
{
    ProximityTagStep* step = MakeStep();
    // MakeStep leaves this object visible, so it is hidden here to let the routine's own effect
    // show. It must appear at once, before any frame runs.
    objects[5]->SetActive(false);
    step->StartRoutine1();
    EXPECT_TRUE(Shown(objects[5]));
    float start = Time();
    RunUntil(start, 1.95f);
    EXPECT_FALSE(RouteStarted(movers[3]));
    RunUntil(start, 2.05f);
    EXPECT_TRUE(RouteStarted(movers[3]));
    EXPECT_EQ(NewClips(), std::vector<int> { 38 });

    step->StartRoutine3();
    start = Time();
    // Cumulative states from the start of routine 3: the swap at 1 s, a route and a cue at 3 s,
    // show2 and a cue at 5 s, a second route and two cues at 7 s, and the last route and cue at 13
    // s.
    const struct
    {
        float at;
        int routesStarted;   // of A, B, C
        bool swapped;        // routine3Hide hidden and routine3Show shown
        bool show2;
        size_t cues;
    } timeline[] = { { 0.95f, 0, false, false, 0 }, { 1.05f, 0, true, false, 0 }, { 3.05f, 1, true, false, 1 },
        { 5.05f, 1, true, true, 2 }, { 7.05f, 2, true, true, 4 }, { 12.95f, 2, true, true, 4 }, { 13.05f, 3, true, true, 5 } };
    // The clip of routine 1 was already read above, so counting starts clean. Each read returns
    // new clips only, and adding them up gives the running total the table expects.
    size_t cues = 0;
    for (const auto& point : timeline)
    {
        RunUntil(start, point.at);
        cues += NewClips().size();
        EXPECT_EQ(RouteStarted(movers[0]) + RouteStarted(movers[1]) + RouteStarted(movers[2]), point.routesStarted) << point.at;
        EXPECT_EQ(!Shown(objects[0]) && Shown(objects[1]), point.swapped) << point.at;
        EXPECT_EQ(Shown(objects[2]), point.show2) << point.at;
        EXPECT_EQ(cues, point.cues) << point.at;
    }
}
}

namespace
{
TEST_F(ProximityStepTest, IdleFramesOfTheWaitingStepsAllocateNothing)
{
    MakeStep();
    // Two dials at 3 and one at 1 keep the gather waiting, so its check runs in full each frame
    // without firing.
    SetDials(1, 3, 3);
    // 110 from the step at x = 10 and 100 from the flag step at the origin, so neither arrival can
    // begin during the count.
    MovePlayer(-100.0f);
    Make<ProximityFlagStep>("Flag", Vector3 {}, [&](ProximityFlagStep* s) { s->walker = MakeObject("Walker"); });
    // Lets set-up and first-frame allocations finish before the counter is read. After that, even
    // one allocation in the 120 measured frames makes the totals differ.
    Frames(30);
    const uint64_t before = OrvaneThreadAllocationCount();
    Frames(120);
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}
}
