/*
 * Runs the follower components and their neighbours frame by frame and checks where they go, which
 * clips they start and which flags they leave behind. Objects get their fields before set-up runs,
 * then whole frames of a sixtieth of a second pass, so a speed of 6 means 0.1 units a frame and
 * the frame counts below follow from distances. Cues travel from a follower through the director
 * on the player to the story globals, and NewClips reads the clips started since it was last
 * asked. Story state is static, so the tests that depend on it set it first.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/MoverSceneTest.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/movers/WaypointMover.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Transform;
using VorelEngine::Vector3;

// Adds the story globals, a player that carries the director, and the two ends of a trip to the
// mover fixture. The director reaches the globals through its globalsObject pointer, so a test can
// cut the cues off by clearing it.
class FollowersTest : public GameTesting::MoverSceneTest
{
protected:
    void SetUp() override
    {
        MoverSceneTest::SetUp();
        globals = MakeGlobals();
        // Followers look the player up by name during their own set-up, so it has to exist before
        // the first one is made. Its z of -20 also enters the offset of the rig further down.
        player = MakeAt(Lit(ObjectPlayer).c_str(), Vector3 { 0, 0, -20 });
        director = Add<StoryDirector>(player);
        director->globalsObject = globals->get_gameObject();
        // The player's director only routes cues here; its per-frame step and restore stay off.
        director->set_enabled(false);
        rest = MakeAt("Rest", Vector3 { 0, 0, 0 });
        away = MakeAt("Away", Vector3 { 2, 0, 0 });
    }
    // The trip is 2 units long at 6 a second, so each way takes 20 frames. A kind from 1 to 4 has
    // a cue; 0 and 5 travel silently.
    NamedTargetFollower* MakeFollower(const char* name, int kind)
    {
        return Make<NamedTargetFollower>(name, Vector3 {}, [&](NamedTargetFollower* f) {
            f->restTarget = rest;
            f->destination = away;
            f->speed = 6.0f;
            f->kind = kind;
        });
    }

    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
    GameObject* rest = nullptr;
    GameObject* away = nullptr;
};

TEST_F(FollowersTest, TheNamedFollowerPlaysItsKindsCueGoesOutAndComesBack)
{
    const struct
    {
        int kind;
        std::vector<int> clips;  // cues 16 ... 19 play clips 21 ... 24
    } cases[] = { { 1, { 21 } }, { 2, { 22 } }, { 3, { 23 } }, { 4, { 24 } }, { 5, {} }, { 0, {} } };
    // One follower at a time makes the full round trip for each kind, so the travel is shown not
    // to depend on the cue.
    for (const auto& c : cases)
    {
        NamedTargetFollower* follower = MakeFollower("Follower", c.kind);
        EXPECT_EQ(follower->playerObject, player) << "found by name";
        EXPECT_EQ(follower->currentTarget, rest) << "no target starts at rest";
        follower->Begin();
        EXPECT_EQ(NewClips(), c.clips) << c.kind;
        EXPECT_EQ(follower->currentTarget, away);
        EXPECT_TRUE(follower->returnOnArrival);
        // 15 frames of 0.1 units bring it to 1.5, still short of the destination at 2.
        Frames(15);
        EXPECT_NEAR(Position(follower->get_gameObject()).x, 1.5f, 1e-4f) << "6 a second";
        // The last 0.5 units take five frames, and the turn back falls in the same frame as the
        // arrival.
        Frames(5);
        EXPECT_EQ(follower->currentTarget, rest) << c.kind << ": turned back on arrival";
        EXPECT_FALSE(follower->returnOnArrival);
        // The way home needs 20 frames; the rest show that it stays there. The exact comparison
        // holds because the final step lands on the target instead of passing it.
        Frames(25);
        EXPECT_EQ(Position(follower->get_gameObject()), (Vector3 { 0, 0, 0 }));
        EXPECT_EQ(follower->currentTarget, rest) << "resting";
        // Removed at once so that the next kind runs with only its own follower in the scene.
        VorelEngine::Object::DestroyImmediate(follower->get_gameObject());
    }
}

// Begin arms the return, while ReturnToRest and SendToDestination change only the target, so a
// trip redirected midway still turns back at the far end.
TEST_F(FollowersTest, RetargetingKeepsTheTripsReturnFlag)
{
    NamedTargetFollower* follower = MakeFollower("Follower", 5);
    follower->Begin();
    Frames(5);
    // Both calls come between two frames, so the follower doesn't move in between and carries on
    // from x 0.5.
    follower->ReturnToRest();
    follower->SendToDestination();
    // The remaining 1.5 units take 15 frames, which leaves five for the way back, so the target
    // has already changed to rest.
    Frames(20);
    EXPECT_EQ(follower->currentTarget, rest) << "still turns back on arrival";

    // Sent without Begin it stays at the destination.
    Frames(30);
    // The earlier arrival cleared the return flag, and this call doesn't set it again.
    follower->SendToDestination();
    // Twice the 20 frames the trip needs: a follower that turned back would be home again by now,
    // not at the destination.
    Frames(40);
    EXPECT_EQ(follower->currentTarget, away);
    EXPECT_EQ(Position(follower->get_gameObject()), Position(away));
    // The handler switches to the other target. The second call comes without a frame in between,
    // so the choice depends on the current target and not on the position.
    follower->EventHandler1();
    EXPECT_EQ(follower->currentTarget, rest);
    follower->EventHandler1();
    EXPECT_EQ(follower->currentTarget, away);

    // Without the globals object the cue is skipped silently; without a director the trip still
    // starts, then the look-up fails.
    director->globalsObject = nullptr;
    // With the globals in place kind 1 would start clip 21, so an empty list shows that the cue
    // was dropped.
    NamedTargetFollower* quiet = MakeFollower("Quiet", 1);
    quiet->Begin();
    EXPECT_TRUE(NewClips().empty());
    // Only the component goes; the player object stays, so the next follower still finds its
    // player and fails later, at the director.
    VorelEngine::Object::DestroyImmediate(director);
    NamedTargetFollower* lost = MakeFollower("Lost", 2);
    // A result of 0 from rfind with start 0 means the text begins with the exception's name,
    // whatever message follows it.
    EXPECT_EQ(DescribeRaised([&] { lost->Begin(); }).rfind("System.NullReferenceException", 0), 0u);
    // The target and the flag are set although the call raised, which shows that the trip is
    // arranged before the cue is requested.
    EXPECT_EQ(lost->currentTarget, away);
    EXPECT_TRUE(lost->returnOnArrival);
}

// The launcher, the follower and the rotator share one object. Each launch sends the follower out
// and gives the rotator its next pair of poses.
TEST_F(FollowersTest, AFreshDialLaunchesOnceAndCyclesItsFourPoses)
{
    Transform* poses[4] = { MakePose("Pose 1", 0, 0, 0), MakePose("Pose 2", 0, 90, 0), MakePose("Pose 3", 0, 180, 0),
        MakePose("Pose 4", 0, 270, 0) };
    GameObject* dial = MakeObject("Dial");
    // Inactive while the components are added and filled, so the set-up of all three sees the
    // finished fields when the object is switched on.
    dial->SetActive(false);
    NamedTargetFollower* follower = Add<NamedTargetFollower>(dial);
    follower->restTarget = rest;
    follower->destination = away;
    follower->kind = 1;
    SlerpRotatorA* rotator = Add<SlerpRotatorA>(dial);
    // Starts held, so a swing can begin only once a launch has released it.
    rotator->waiting = true;
    rotator->step = 0.1f;
    FollowerLauncher* launcher = Add<FollowerLauncher>(dial);
    launcher->pose1 = poses[0];
    launcher->pose2 = poses[1];
    launcher->pose3 = poses[2];
    launcher->pose4 = poses[3];
    dial->SetActive(true);
    // No call to Launch has been made yet: the dial launches itself by the end of its first frame,
    // and the single clip shows that it did so once.
    Frame();
    EXPECT_EQ(launcher->position, 1);
    EXPECT_EQ(NewClips(), (std::vector<int> { 21 })) << "its follower was sent out with its cue";
    EXPECT_EQ(follower->currentTarget, away);
    // Launch n swings from pose n to the next and wraps after the fourth: launch 3 goes from index
    // 3 (270 degrees) to index 0, and launch 4 repeats launch 0.
    const int from[] = { 0, 1, 2, 3, 0 };
    const int to[] = { 1, 2, 3, 0, 1 };
    for (int launch = 0; launch < 5; ++launch)
    {
        // Launch 0 is the one the dial made by itself, so the first pass only checks its result.
        if (launch > 0)
        {
            // Held again by hand, so that the checks below show the launch both restarting the
            // progress and releasing the rotator.
            rotator->waiting = true;
            launcher->Launch();
            EXPECT_EQ(rotator->progress, 0.0f);
            EXPECT_FALSE(rotator->waiting);
        }
        // The position runs 1, 2, 3, 4 and then 1 again: launch 3 gives 3 % 4 + 1 = 4, launch 4
        // gives 1.
        EXPECT_EQ(launcher->position, launch % 4 + 1);
        EXPECT_EQ(rotator->fromPose, poses[from[launch]]) << launch;
        EXPECT_EQ(rotator->toPose, poses[to[launch]]) << launch;
    }
    // Twelve frames at a step of 0.1 are enough to finish the swing. The fifth launch headed for
    // index 1, so the 90 degree pose is the one to expect.
    Frames(12);
    EXPECT_TRUE(SameRotation(Rotation(rotator), poses[1]->get_rotation())) << "swung to the new pose and held";

    // A launcher whose object has a follower but no rotator: the follower is still sent out, while
    // the position stays at 0.
    GameObject* bare = MakeObject("Bare dial");
    bare->SetActive(false);
    NamedTargetFollower* alone = Add<NamedTargetFollower>(bare);
    alone->restTarget = rest;
    alone->destination = away;
    FollowerLauncher* plain = Add<FollowerLauncher>(bare);
    bare->SetActive(true);
    Frame();
    plain->Launch();
    EXPECT_EQ(plain->position, 0) << "no rotator, no position";
    EXPECT_EQ(alone->currentTarget, away);
}

TEST_F(FollowersTest, TheActivatingFollowerTriggersOnceWithTheStagesCueAtAnySpeed)
{
    GameObject* prefab = MakeObject("Sparkle");
    // The stage picks the cue and the speed decides how the distance closes: the first case waits
    // for the target to come near, the second travels to it.
    const struct
    {
        int stage;
        float speed;
        int clip;  // cue 26 starts with clip 31, cue 7 plays clip 4
    } cases[] = { { 7, 0.0f, 31 }, { 3, 6.0f, 4 } };
    for (const auto& c : cases)
    {
        // Static and kept between passes, so each case sets it before its follower can trigger.
        StoryGlobals::storyStage = c.stage;
        GameObject* target = MakeAt("Target", Vector3 { 3, 0, 0 });
        ActivatingFollower* follower = Make<ActivatingFollower>("Follower", Vector3 {}, [&](ActivatingFollower* f) {
            f->target = target;
            f->triggerDistance = 1.0f;
            f->spawnPrefab = prefab;
            f->speed = c.speed;
            f->hideSelf = true;
        });
        EXPECT_EQ(follower->playerObject, player);
        // At 6 a second the gap of 3 units shrinks to the trigger distance of 1 after about 20
        // frames, so 30 are enough for the moving case.
        Frames(30);
        if (c.speed == 0.0f)
        {
            EXPECT_FALSE(follower->triggered) << "it never moves";
            EXPECT_EQ(Position(follower->get_gameObject()), (Vector3 {}));
            // Now 0.5 away and inside the trigger distance of 1, so the next frame triggers
            // although the follower stands still.
            target->get_transform()->set_position(Vector3 { 0.5f, 0, 0 });
            Frame();
        }
        EXPECT_TRUE(follower->triggered) << c.stage;
        EXPECT_FALSE(target->get_activeSelf());
        EXPECT_FALSE(follower->get_gameObject()->get_activeSelf());
        EXPECT_EQ(NewClips(), (std::vector<int> { c.clip })) << c.stage;
        // Instantiated copies carry the prefab's name with "(Clone)" added, which tells the copy
        // from the prefab itself.
        GameObject* copy = GameObject::Find(OrvaneNewString("Sparkle(Clone)"));
        ASSERT_TRUE(Game::Alive(copy));
        EXPECT_EQ(Position(copy), Position(target));
        // Removed so that the look-up by name in the next pass can't find this copy again.
        VorelEngine::Object::DestroyImmediate(copy);
    }
}

TEST_F(FollowersTest, ArrivalsOfTheOneShotAndConveyorFollowers)
{
    // Static, so a caption left pending elsewhere would make the check after the arrival pass for
    // the wrong reason.
    StoryGlobals::captionPending = false;
    // Placed off the 0.1 grid of the steps. Frame 10 tests at x 0.9, still 0.15 short, and moves
    // to 1.0; frame 11 tests at 0.05 and counts as arrived.
    GameObject* end = MakeAt("End", Vector3 { 1.05f, 0, 0 });
    RangeFollower* ranger = Make<RangeFollower>("Ranger", Vector3 {}, [&](RangeFollower* r) {
        r->target = end;
        r->speed = 6.0f;
        r->caption = GameText(CaptionStory01);
    });
    Frames(10);
    EXPECT_FALSE(ranger->arrived) << "the arrival test comes before the move";
    Frame();
    EXPECT_TRUE(ranger->arrived);
    EXPECT_TRUE(StoryGlobals::captionPending);
    EXPECT_EQ(Utf8(StoryGlobals::pendingCaption), Lit(CaptionStory01));
    // 4 s are 240 frames, so the object is still shown after 238 and hidden after 241.
    Frames(238);
    EXPECT_TRUE(ranger->get_gameObject()->get_activeSelf());
    Frames(3);
    EXPECT_FALSE(ranger->get_gameObject()->get_activeSelf()) << "gone 4 s after arrival";

    // Has no target: the direct call posts the caption and hides the object at once, without the 4
    // s wait.
    RangeFollower* tapped = Make<RangeFollower>("Tapped", Vector3 {}, [&](RangeFollower* r) { r->caption = GameText(CaptionStory02); });
    tapped->PostCaptionAndHide();
    EXPECT_EQ(Utf8(StoryGlobals::pendingCaption), Lit(CaptionStory02));
    EXPECT_FALSE(tapped->get_gameObject()->get_activeSelf());

    GameObject* start = MakeAt("Start", Vector3 { -1, 0, 0 });
    TargetFollowerA* conveyor = Make<TargetFollowerA>("Conveyor", Vector3 { 0.5f, 0, 0 }, [&](TargetFollowerA* t) {
        t->target = MakeAt("Conveyor end", Vector3 { 1, 0, 0 });
        t->resetPoint = start->get_transform();
        t->speed = 3.0f;
    });
    // At 0.05 a frame, ten frames span the 0.5 units to the end. A position below -0.8 means it
    // has already jumped to -1 and moved less than four steps since.
    Frames(10);
    EXPECT_LT(Position(conveyor->get_gameObject()).x, -0.8f) << "round again from the reset point";

    GameObject* leader = MakeAt("Leader", Vector3 { 0.5f, 0, 0 });
    // Both followers start 0.5 from the same leader and differ only in keepDistance. The closer
    // one needs five frames of 0.1 to reach it.
    TargetFollowerB* keeper = Make<TargetFollowerB>("Keeper", Vector3 {}, [&](TargetFollowerB* t) {
        t->target = leader;
        t->speed = 6.0f;
        t->keepDistance = true;
    });
    TargetFollowerB* closer = Make<TargetFollowerB>("Closer", Vector3 {}, [&](TargetFollowerB* t) {
        t->target = leader;
        t->speed = 6.0f;
    });
    Frames(5);
    EXPECT_EQ(Position(keeper->get_gameObject()), (Vector3 {})) << "exactly 0.5 away is near enough";
    EXPECT_EQ(Position(closer->get_gameObject()), Position(leader));

    // An exception raised inside a frame goes to the console instead of reaching the test, so it
    // is read back from there. The unchanged position shows that the failure comes before the
    // move.
    ConsoleCapture console;
    TargetFollowerA* lost = Make<TargetFollowerA>("Lost", Vector3 {}, [&](TargetFollowerA* t) { t->speed = 1.0f; });
    Frame();
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    EXPECT_EQ(Position(lost->get_gameObject()), (Vector3 {}));
}

TEST_F(FollowersTest, SnapTrailingAndMirroringFollowers)
{
    GameObject* atOrigin = MakeAt("At origin", Vector3 {});
    SnapMover* snap = Make<SnapMover>("Snap", Vector3 { 5, 5, 5 }, [&](SnapMover* s) { s->target = atOrigin; });
    // The mover compares the target with a remembered position that starts at zero, so a target at
    // the origin counts as unmoved even though the mover is elsewhere.
    Frames(3);
    EXPECT_EQ(Position(snap->get_gameObject()), (Vector3 { 5, 5, 5 })) << "the target never differed from the origin";
    atOrigin->get_transform()->set_position(Vector3 { 1, 2, 3 });
    Frame();
    EXPECT_EQ(Position(snap->get_gameObject()), (Vector3 { 1, 2, 3 }));
    snap->get_transform()->set_position(Vector3 { 5, 5, 5 });
    Frame();
    EXPECT_EQ(Position(snap->get_gameObject()), (Vector3 { 5, 5, 5 })) << "only a move of the target snaps it";
    snap->target = nullptr;
    Frame();

    // Reset because it is static; the director's placing of the player then shows as exactly 1.
    StoryGlobals::spawnIndex = 0;
    OffsetFollower* rig = Make<OffsetFollower>("Rig", Vector3 { 0, 10, -30 }, [&](OffsetFollower* o) {
        o->target = player->get_transform();
        o->speed = 60.0f;
        o->placePlayerAtStart = true;
    });
    Frame();
    // The rig's position less the player's: (0, 10, -30) - (0, 0, -20).
    EXPECT_EQ(rig->offset, (Vector3 { 0, 10, -10 }));
    EXPECT_EQ(StoryGlobals::spawnIndex, 1) << "the director placed the player";
    player->get_transform()->set_position(Vector3 { 4, 0, -20 });
    Frame();
    // 60 a second times a sixtieth of a second is the whole gap, so the rig stands at the player
    // plus the offset: (4, 0, -20) + (0, 10, -10).
    EXPECT_EQ(Position(rig->get_gameObject()), (Vector3 { 4, 10, -30 })) << "a rate of 60 a second closes in one frame";

    GameObject* leader = MakeAt("Leader", Vector3 { 3, 0, 110 });
    leader->get_transform()->set_eulerAngles(Vector3 { 0, 30, 0 });
    GameObject* anchor = MakeAt("Anchor", Vector3 { 0, 0, 110 });
    TransformFollower* mirror = Make<TransformFollower>("Mirror", Vector3 { 0, 1, 0 }, [&](TransformFollower* t) {
        t->leader = leader;
        t->anchor = anchor;
        t->depthOffset = 2.0f;
    });
    Frame();
    // The heading is mirrored, so the leader's 30 degrees become -30, which reads back as 330.
    EXPECT_NEAR(mirror->get_transform()->get_eulerAngles().y, 330.0f, 1e-3f);
    EXPECT_EQ(Position(mirror->get_gameObject()), (Vector3 { 0, 1, 0 })) << "at z 110 only the heading follows";
    leader->get_transform()->set_position(Vector3 { 0, 0, 114 });
    Frame();
    EXPECT_FLOAT_EQ(mirror->anchorDistance, 4.0f);
    // x takes the 4 units between leader and anchor, and y stays the mirror's own 1.
    EXPECT_EQ(Position(mirror->get_gameObject()), (Vector3 { 4, 1, 112 }));
}

TEST_F(FollowersTest, TheBlinkMoverVanishesWhileHeadingOutAndComesHomeVisible)
{
    GameObject* home = MakeAt("Home", Vector3 {});
    GameObject* far = MakeAt("Far", Vector3 { 100, 0, 0 });
    GameObject* object = MakeObject("Blinker");
    auto* renderer = Add<VorelEngine::MeshRenderer>(object);
    // Visibility is read from the native renderer behind the managed component, where the enabled
    // state takes effect.
    auto* native = static_cast<::Renderer*>(renderer->m_CachedPtr);
    BlinkMover* blink = AddConfigured<BlinkMover>(object, [&](BlinkMover* b) {
        b->homePoint = home;
        b->awayPoint = far;
        b->speed = 1.0f;
    });
    EXPECT_EQ(blink->currentTarget, far);
    // The 3 s are 180 frames: still visible after 179, hidden after 182. It keeps moving while
    // hidden and is past x 2.9 by then.
    Frames(179);
    EXPECT_TRUE(native->GetEnabled());
    Frames(3);
    EXPECT_FALSE(native->GetEnabled()) << "hidden 3 s after set-up";
    EXPECT_GT(Position(object).x, 2.9f);
    blink->Recall();
    EXPECT_TRUE(native->GetEnabled());
    // It is about 3 units out at 1 a second, so 200 frames cover the way home with some to spare.
    Frames(200);
    EXPECT_EQ(Position(object), (Vector3 {}));
    blink->EventHandler1();
    // Longer than 3 s again, so a second blink would have hidden it by now.
    Frames(200);
    EXPECT_TRUE(native->GetEnabled()) << "the blink runs once";

    // Recalled before the 3 s: it stays visible.
    GameObject* other = MakeObject("Early");
    auto* otherRenderer = static_cast<::Renderer*>(Add<VorelEngine::MeshRenderer>(other)->m_CachedPtr);
    BlinkMover* early = AddConfigured<BlinkMover>(other, [&](BlinkMover* b) {
        b->homePoint = home;
        b->awayPoint = far;
        b->speed = 1.0f;
    });
    Frames(60);
    early->Recall();
    // 210 frames in all, past the 180 at which the blink would have hidden it.
    Frames(150);
    EXPECT_TRUE(otherRenderer->GetEnabled());
}

// The target is 500 units away, so movers heading for it at 1 a second don't arrive in the 150
// frames and stay in their steady state.
TEST_F(FollowersTest, IdleFramesOfTheMoversAllocateNothing)
{
    GameObject* far = MakeAt("Far", Vector3 { 500, 0, 0 });
    MakeFollower("Follower", 1)->Begin();
    Make<TargetFollowerB>("Trailer", Vector3 {}, [&](TargetFollowerB* t) {
        t->target = far;
        t->speed = 1.0f;
    });
    Make<SnapMover>("Snap", Vector3 {}, [&](SnapMover* m) { m->target = far; });
    Make<TransformFollower>("Mirror", Vector3 {}, [&](TransformFollower* t) {
        t->leader = far;
        t->anchor = rest;
    });
    Make<WaypointMover>("Route", Vector3 {}, [&](WaypointMover* m) {
        m->advanceOnArrival = true;
        m->waypoint1 = far;
        m->waypoint2 = rest;
        m->speed1 = 1.0f;
    });
    Make<SineOscillator>("Bob", Vector3 {}, [&](SineOscillator* o) {
        o->anchor = rest->get_transform();
        o->moveY = true;
        o->amplitude = 1.0f;
        o->frequency = 1.0f;
    });
    Make<PivotOrbiter>("Orbiter", Vector3 { 1, 0, 0 }, [&](PivotOrbiter* o) {
        o->pivot = rest->get_transform();
        o->orbitY = true;
        o->degreesPerSecond = 10.0f;
    });
    Make<RandomScaler>("Pulse", Vector3 {}, [](RandomScaler* r) { r->baseScale = 1.0f; });
    // The trigger pair is 500 apart against a distance of 1, so the rotator goes on waiting and
    // never starts its swing.
    Make<SlerpRotatorA>("Held swing", Vector3 {}, [&](SlerpRotatorA* r) {
        r->waiting = true;
        r->triggerDistance = 1.0f;
        r->triggerObject = far;
        r->triggerAnchor = rest;
    });
    // Lets set-up, the first frames and the follower's cue do their allocating before the count is
    // taken.
    Frames(30);
    const uint64_t before = OrvaneThreadAllocationCount();
    Frames(120);
    // Compared for equality, so a single allocation on this thread in 120 frames fails the test.
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}
}
