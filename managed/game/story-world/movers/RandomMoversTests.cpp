/*
 * Runs the movers frame by frame in a test scene and compares their fields and transforms with
 * values worked out by hand. Make takes a function that fills in the fields, and the object it
 * returns has already been through set-up, so draws and first placements can be checked before a
 * frame runs. Frames last 1/60 s, which turns the delays into frame counts; checks of timers stop
 * a frame or so short of the moment and again just past it. Random results are tested by range, or
 * against the fields that record the draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/game/story-world/movers/MoverSceneTest.h"
#include "managed/game/story-world/movers/RandomMovers.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Quaternion;
using VorelEngine::Transform;
using VorelEngine::Vector3;

// Supplies the two end poses, a quarter turn about y apart, that the swing tests share.
class RandomMoversTest : public GameTesting::MoverSceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, before the poses are made in its scene.
        MoverSceneTest::SetUp();
        from = MakePose("From", 0, 0, 0);
        to = MakePose("To", 0, 90, 0);
    }

    Transform* from = nullptr;
    Transform* to = nullptr;
};

TEST_F(RandomMoversTest, TheOneShotSwingRunsOutAndBackOnceAndEndsJustBelowZero)
{
    GameObject* turned = MakeObject("Turned");
    SlerpRotatorB* swing = Make<SlerpRotatorB>("Swing", Vector3 {}, [&](SlerpRotatorB* s) {
        s->target = turned;
        s->fromPose = from;
        s->toPose = to;
        s->step = 0.25f;
    });
    // Multiples of 0.25 are exact in binary, so the sums meet 1.0 and 0.0 exactly. Neither value
    // counts as passed, which is why the phase changes a frame later, at 1.25 and -0.25.
    const float progress[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, -0.25f };
    const int phase[] = { 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2 };
    for (size_t frame = 0; frame < std::size(progress); ++frame)
    {
        Frame();
        EXPECT_FLOAT_EQ(swing->progress, progress[frame]) << frame;
        EXPECT_EQ(swing->phase, phase[frame]) << frame;
        // Frame 4 is the one at 1.25, where an unclamped fraction would turn the object beyond the
        // end pose.
        if (frame == 4)
        {
            EXPECT_TRUE(SameRotation(Rotation(turned->get_transform()), to->get_rotation())) << "the fraction is clamped";
        }
    }
    EXPECT_TRUE(SameRotation(Rotation(turned->get_transform()), from->get_rotation()));
    // Extra frames after the end show that phase 2 leaves the progress alone.
    Frames(3);
    EXPECT_FLOAT_EQ(swing->progress, -0.25f) << "done until code writes phase 0";
    swing->phase = 0;
    Frame();
    EXPECT_FLOAT_EQ(swing->progress, 0.0f) << "a replay starts where the last swing ended";
}

TEST_F(RandomMoversTest, TheDialSwingHoldsAtItsEndWhileThePingPongOneOvershootsByAStep)
{
    SlerpRotatorA* oneWay = Make<SlerpRotatorA>("One way", Vector3 {}, [&](SlerpRotatorA* s) {
        s->fromPose = from;
        s->toPose = to;
        s->step = 0.25f;
        // The swing is not held, so this distance has no effect on the way out and no trigger
        // object is needed. It is set so that its change to 0 at the end can be seen.
        s->triggerDistance = 5.0f;
    });
    SlerpRotatorA* pingPong = Make<SlerpRotatorA>("Ping pong", Vector3 {}, [&](SlerpRotatorA* s) {
        s->fromPose = from;
        s->toPose = to;
        s->step = 0.25f;
        s->pingPong = true;
    });
    float highest = 0.0f;
    float lowest = 0.0f;
    // The ping-pong swing takes five frames up to 1.25 and six down to -0.25, so twelve frames
    // cover both extremes.
    for (int frame = 0; frame < 12; ++frame)
    {
        Frame();
        highest = std::max(highest, pingPong->progress);
        lowest = std::min(lowest, pingPong->progress);
    }
    EXPECT_FLOAT_EQ(oneWay->progress, 1.0f);
    EXPECT_TRUE(oneWay->waiting);
    EXPECT_EQ(oneWay->triggerDistance, 0.0f) << "only code releases it again";
    EXPECT_TRUE(SameRotation(Rotation(oneWay), to->get_rotation()));
    EXPECT_FLOAT_EQ(highest, 1.25f);
    EXPECT_FLOAT_EQ(lowest, -0.25f);

    // The dial's replay: new poses, progress 0, hold cleared.
    oneWay->fromPose = to;
    // The poses are swapped, so the replay has to turn the object back to where it first started.
    oneWay->toPose = from;
    oneWay->progress = 0.0f;
    oneWay->waiting = false;
    Frame();
    EXPECT_FLOAT_EQ(oneWay->progress, 0.25f);
    // Three frames bring the progress from 0.25 to 1.0, the fourth sets the hold again, and the
    // fifth runs held.
    Frames(5);
    EXPECT_TRUE(SameRotation(Rotation(oneWay), from->get_rotation()));
}

TEST_F(RandomMoversTest, TheDialSwingWaitsForItsDelayOrItsTriggerNearItsAnchor)
{
    SlerpRotatorA* delayed = Make<SlerpRotatorA>("Delayed", Vector3 {}, [&](SlerpRotatorA* s) {
        s->fromPose = from;
        s->toPose = to;
        s->step = 0.1f;
        s->startDelay = 1.0f;
    });
    EXPECT_TRUE(delayed->waiting);
    // 59 frames fall just short of the one-second delay; the two that follow pass it with a frame
    // to spare for rounding.
    Frames(59);
    EXPECT_EQ(delayed->progress, 0.0f);
    Frames(2);
    EXPECT_GT(delayed->progress, 0.0f);

    GameObject* trigger = MakeAt("Walker", Vector3 { 0, 0, 10 });
    GameObject* anchor = MakeAt("Anchor", Vector3 { 0, 0, 0 });
    // Stands 50 units away from the anchor, far outside its own trigger distance, so a release
    // proves that the distance is measured from the anchor.
    SlerpRotatorA* held = Make<SlerpRotatorA>("Held", Vector3 { 50, 0, 0 }, [&](SlerpRotatorA* s) {
        s->waiting = true;
        s->triggerDistance = 3.0f;
        s->triggerObject = trigger;
        s->triggerAnchor = anchor;
        s->fromPose = from;
        s->toPose = to;
        s->step = 0.1f;
    });
    Frames(3);
    EXPECT_EQ(held->progress, 0.0f);
    // Exactly 3 away, on the limit itself.
    trigger->get_transform()->set_position(Vector3 { 0, 0, 3 });
    Frame();
    EXPECT_EQ(held->progress, 0.0f) << "exactly the distance is not nearer";
    trigger->get_transform()->set_position(Vector3 { 0, 0, 2.9f });
    Frame();
    EXPECT_FALSE(held->waiting);
    EXPECT_FLOAT_EQ(held->progress, 0.1f) << "it swings in the frame of its release";
}

TEST_F(RandomMoversTest, HeldMembersStayUntilTheirHandlerAndThenMove)
{
    GameObject* pivot = MakeAt("Pivot", Vector3 { 0, 0, 0 });
    PivotOrbiter* orbiter = Make<PivotOrbiter>("Orbiter", Vector3 { 2, 0, 0 }, [&](PivotOrbiter* o) {
        // No trigger distance is given, so the handler is the only way out of the hold, for the
        // bob below as well.
        o->waitForTrigger = true;
        o->pivot = pivot->get_transform();
        o->orbitY = true;
        o->degreesPerSecond = 90.0f;
    });
    GameObject* anchor = MakeAt("Anchor", Vector3 { 0, 5, 0 });
    SineOscillator* bob = Make<SineOscillator>("Bob", Vector3 { 7, 0, 0 }, [&](SineOscillator* s) {
        s->waitForTrigger = true;
        s->moveY = true;
        s->anchor = anchor->get_transform();
        s->amplitude = 1.0f;
        s->frequency = 1.0f;
    });
    EXPECT_GE(bob->phase, 0.0f);
    EXPECT_LE(bob->phase, 1.0f);
    // The phase is drawn at random, so later checks are made relative to this value.
    const float startPhase = bob->phase;
    Frames(30);
    EXPECT_EQ(Position(orbiter->get_gameObject()), (Vector3 { 2, 0, 0 }));
    EXPECT_EQ(Position(bob->get_gameObject()), (Vector3 { 7, 0, 0 }));

    orbiter->EventHandler1();
    bob->EventHandler1();
    Frames(60);
    const Vector3 orbited = Position(orbiter->get_gameObject());
    EXPECT_NEAR(orbited.x, 0.0f, 1e-3f) << "a quarter turn about the pivot";
    // Checks the distance from the pivot but not the direction of the orbit, hence the absolute
    // value.
    EXPECT_NEAR(std::fabs(orbited.z), 2.0f, 1e-3f);
    EXPECT_NEAR(bob->phase, startPhase + 0.6f, 1e-4f) << "0.01 a frame";
    const Vector3 bobbed = Position(bob->get_gameObject());
    EXPECT_FLOAT_EQ(bobbed.x, 7.0f) << "an axis not moved keeps the object's own value";
    // The position is set before the phase advances, so the sixtieth frame used the start phase
    // plus 0.59, not 0.60.
    EXPECT_NEAR(bobbed.y, 5.0f + std::sin(startPhase + 0.59f), 1e-4f);
    EXPECT_EQ(bob->nextY, bobbed.y);

    // A gone anchor stops the motion and the phase.
    VorelEngine::Object::DestroyImmediate(anchor);
    Frame();
    // A frame has passed since the last check, yet the phase still shows only 60 steps.
    EXPECT_NEAR(bob->phase, startPhase + 0.6f, 1e-4f);
}

TEST_F(RandomMoversTest, TheRandomSpinnerStopsItsDurationAfterSetUpOrRelease)
{
    // Covers the three ways in which the duration can start: at set-up, by the handler, and by the
    // trigger object coming near.
    struct Case
    {
        const char* name;
        bool held;
        bool releaseByDistance;
    } cases[] = { { "free", false, false }, { "handler", true, false }, { "near", true, true } };
    for (const Case& c : cases)
    {
        // Starts 20 units away, well outside the distance of 2, so the held cases really begin
        // held.
        GameObject* trigger = MakeAt("Walker", Vector3 { 0, 0, 20 });
        RandomAxisSpinner* spinner = Make<RandomAxisSpinner>(c.name, Vector3 {}, [&](RandomAxisSpinner* s) {
            s->waitForTrigger = c.held;
            s->triggerDistance = c.releaseByDistance ? 2.0f : 0.0f;
            s->triggerObject = trigger;
            // Replaced at set-up by the random rate; until then it is the rate that the random
            // start angle is computed from.
            s->degreesPerSecond = 10.0f;
            s->spinY = true;
            s->randomSpeed = true;
            s->randomStartAngle = true;
            s->spinDuration = 3.0f;
        });
        // Kept so that later checks can tell the drawn rate from the 0 that the timer writes.
        const float rate = spinner->degreesPerSecond;
        EXPECT_GE(rate, 22.0f) << c.name;
        EXPECT_LE(rate, 221.0f) << c.name;
        EXPECT_EQ(rate, std::floor(rate)) << c.name;
        if (c.held)
        {
            Frames(60);
            EXPECT_EQ(spinner->degreesPerSecond, rate) << c.name << ": the timer waits for the release";
            // Moving the object releases nothing yet: the hold ends in the next frame's Tick. The
            // handler, in contrast, starts the timer at once.
            if (c.releaseByDistance)
                trigger->get_transform()->set_position(Vector3 { 0, 0, 1 });
            else
                spinner->EventHandler1();
        }
        const Quaternion before = Rotation(spinner);
        // 178 frames are about 2.97 s, just under the duration of 3 s; the four frames after them
        // go past it in all three cases.
        Frames(178);
        EXPECT_EQ(spinner->degreesPerSecond, rate) << c.name;
        EXPECT_FALSE(SameRotation(Rotation(spinner), before)) << c.name;
        Frames(4);
        EXPECT_EQ(spinner->degreesPerSecond, 0.0f) << c.name;
        const Quaternion stopped = Rotation(spinner);
        // With the rate at 0, one more frame must leave the rotation unchanged.
        Frame();
        EXPECT_TRUE(SameRotation(Rotation(spinner), stopped)) << c.name;
    }
}

TEST_F(RandomMoversTest, TheTurnerWalksForwardAndTogglesItsPaceFastThenSlow)
{
    GameObject* target = MakeAt("Target", Vector3 { 10, 0, 0 });
    RandomTurner* turner = Make<RandomTurner>("Turner", Vector3 {}, [&](RandomTurner* t) {
        t->target = target;
        t->forwardSpeed = 1.0f;
        t->turnRate = 100.0f;
        t->varySpeed = true;
    });
    EXPECT_TRUE(turner->turning);
    std::vector<float> paces;
    std::vector<float> at;
    const float start = Time();
    // Two waits of at most 6 s take 720 frames, so 800 leave room for both changes, and the limit
    // keeps a failure from looping forever.
    for (int frame = 0; frame < 800 && paces.size() < 2; ++frame)
    {
        const float before = turner->forwardSpeed;
        Frame();
        // The pace is compared across single frames, so a change is timed to within a frame. The
        // bounds below allow a frame and a half for that.
        if (turner->forwardSpeed != before)
        {
            paces.push_back(turner->forwardSpeed);
            at.push_back(Time() - start);
        }
    }
    ASSERT_EQ(paces.size(), 2u);
    EXPECT_EQ(paces[0], 4.0f) << "exactly 1 is not fast";
    EXPECT_EQ(paces[1], 0.5f);
    EXPECT_GT(at[0], 1.0f);
    EXPECT_LE(at[0], 6.0f + 1.5f / 60.0f);
    EXPECT_GT(at[1] - at[0], 1.0f - 1.5f / 60.0f);
    EXPECT_LE(at[1] - at[0], 6.0f + 1.5f / 60.0f);
    const Vector3 walked = Position(turner->get_gameObject());
    // At a turnRate of 100 the fraction per frame is about 1.67 and is clamped to 1, so the turner
    // faces its target from the first frame and walks along x.
    EXPECT_GT(walked.x, 1.0f) << "turned towards the target and walked on";
    EXPECT_NEAR(walked.y, 0.0f, 1e-4f);

    // A start delay keeps it walking straight until it passes.
    RandomTurner* late = Make<RandomTurner>("Late", Vector3 { 0, 0, 50 }, [&](RandomTurner* t) {
        t->target = target;
        t->forwardSpeed = 6.0f;
        t->turnRate = 100.0f;
        t->turnStartDelay = 0.5f;
        t->turnStopDelay = 1.0f;
    });
    // 29 frames are just under the start delay of 0.5 s. While it is not turning, the walker moves
    // along z, so its x stays at 0.
    Frames(29);
    EXPECT_FALSE(late->turning);
    EXPECT_NEAR(Position(late->get_gameObject()).x, 0.0f, 1e-4f);
    Frames(2);
    EXPECT_TRUE(late->turning);
    // Makes 62 frames since set-up, just past the stop delay of 1 s, which is counted from set-up
    // and not from the start of turning.
    Frames(31);
    EXPECT_FALSE(late->turning);
}

TEST_F(RandomMoversTest, TheWandererJumpsInOrderOrWaitsForSlot82)
{
    // The third point is left empty on purpose, to see its wait kept and its jump skipped.
    GameObject* points[4] = { MakeAt("P1", Vector3 { 1, 0, 0 }), MakeAt("P2", Vector3 { 2, 0, 0 }), nullptr,
        MakeAt("P4", Vector3 { 4, 0, 0 }) };
    RandomWanderer* inOrder = Make<RandomWanderer>("In order", Vector3 { 9, 0, 9 }, [&](RandomWanderer* w) {
        w->point1 = points[0];
        w->wait1 = 0.5f;
        w->point2 = points[1];
        w->wait2 = 0.5f;
        w->point3 = points[2];
        w->wait3 = 0.5f;
        w->point4 = points[3];
        w->wait4 = 0.5f;
        w->stopAfterCycle = true;
    });
    GameObject* own = inOrder->get_gameObject();
    // Looked at halfway between the jumps: 0.5 s, 1 s, (1.5 s skipped), 2 s.
    Frames(20);
    EXPECT_EQ(Position(own), (Vector3 { 9, 0, 9 })) << "the first jump comes after wait1";
    Frames(20);
    EXPECT_EQ(Position(own), (Vector3 { 1, 0, 0 }));
    Frames(35);
    EXPECT_EQ(Position(own), (Vector3 { 2, 0, 0 }));
    // 105 frames have now run. The third wait ended at frame 90, so the object would have moved by
    // now if the empty point counted.
    Frames(30);
    EXPECT_EQ(Position(own), (Vector3 { 2, 0, 0 })) << "a missing point is skipped after its wait";
    Frames(30);
    EXPECT_EQ(Position(own), (Vector3 { 4, 0, 0 }));
    EXPECT_TRUE(inOrder->stopped);
    // Moved off the points so that a further jump would show; 120 frames are as long as a whole
    // cycle of four waits.
    own->get_transform()->set_position(Vector3 { 9, 0, 9 });
    Frames(120);
    EXPECT_EQ(Position(own), (Vector3 { 9, 0, 9 })) << "stopped after one cycle";

    // Must be set before the wanderer is made, because the first check of the slot runs during
    // set-up.
    StoryGlobals::Slot(82) = 0;
    RandomWanderer* gated = Make<RandomWanderer>("Gated", Vector3 { 9, 0, 9 }, [&](RandomWanderer* w) {
        w->point1 = points[0];
        w->point2 = points[1];
        // The same object fills two places, so each of the four draws finds a point and the first
        // open check is sure to jump.
        w->point3 = points[3];
        w->point4 = points[3];
        w->randomOrder = true;
        w->progressGated = true;
    });
    Frames(300);
    EXPECT_EQ(Position(gated->get_gameObject()), (Vector3 { 9, 0, 9 }));
    StoryGlobals::Slot(82) = 1;
    // Just over a second, enough for at least one check after the slot is set. More than one jump
    // may happen, so x is compared with all the points.
    Frames(62);
    const float x = Position(gated->get_gameObject()).x;
    EXPECT_TRUE(x == 1.0f || x == 2.0f || x == 4.0f) << x;
}

TEST_F(RandomMoversTest, TheFallingMoverSpeedsUpAndIsReplacedBelowMinusTwo)
{
    GameObject* prefab = MakeObject("Splash");
    DirectionalMover* faller = Make<DirectionalMover>("Faller", Vector3 { 3, 0, 0 }, [&](DirectionalMover* d) {
        d->verticalSpeed = -6.0f;
        d->spawnPrefab = prefab;
    });
    // Has the same speed but no prefab, so it must pass -2 without being replaced.
    DirectionalMover* endless = Make<DirectionalMover>("Endless", Vector3 { 5, 0, 0 }, [&](DirectionalMover* d) {
        d->verticalSpeed = -6.0f;
    });
    GameObject* own = faller->get_gameObject();
    float y = 0.0f;
    float speed = -6.0f;
    int frames = 0;
    // Repeats the motion by hand: the move uses the old speed, then the speed grows by 1. The
    // steps of 6, 7, 8 and so on add up to 105 sixtieths after ten frames and 121 after eleven, so
    // -2 is passed in the eleventh.
    while (y >= -2.0f)
    {
        Frame();
        ++frames;
        y += speed / 60.0f;
        speed -= 1.0f;
        if (y >= -2.0f)
        {
            EXPECT_TRUE(own->get_activeSelf()) << frames;
            EXPECT_FLOAT_EQ(faller->verticalSpeed, speed) << frames;
        }
    }
    EXPECT_FALSE(own->get_activeSelf());
    // Instantiate names a copy after its prefab with "(Clone)" added, which is how the copy is
    // found.
    GameObject* copy = GameObject::Find(OrvaneNewString("Splash(Clone)"));
    ASSERT_TRUE(Game::Alive(copy));
    EXPECT_NEAR(Position(copy).y, y, 1e-3f);
    EXPECT_EQ(Position(copy).x, 3.0f);
    Frames(10);
    EXPECT_LT(Position(endless->get_gameObject()).y, y) << "without a prefab it falls on";

    DirectionalMover* riser = Make<DirectionalMover>("Riser", Vector3 { 0, 0, 0 }, [&](DirectionalMover* d) {
        d->verticalSpeed = 60.0f;
        d->ceilingHeight = 2.5f;
        d->resetHeight = -1.0f;
    });
    // Rises one unit per frame: 1, 2, then 3, which is above 2.5 and is put back to -1 in the same
    // frame.
    Frames(3);
    EXPECT_FLOAT_EQ(Position(riser->get_gameObject()).y, -1.0f) << "above the ceiling it starts again";
}

TEST_F(RandomMoversTest, PlacersSettersAndScalers)
{
    GameObject* anchor = MakeAt("Anchor", Vector3 { 10, 1, 20 });
    RandomPlacer* placer = Make<RandomPlacer>("Placer", Vector3 { 1, 0, 2 }, [&](RandomPlacer* p) {
        p->anchor = anchor;
        p->interval = 1.0f;
        // The minimum for x stays 0, so this maximum is ignored and no random x is drawn.
        p->offsetXMax = 5.0f;
        p->offsetZMin = -1.0f;
        p->offsetZMax = 1.0f;
    });
    // Read before a frame has run: the first placement is part of set-up.
    Vector3 placed = Position(placer->get_gameObject());
    EXPECT_EQ(placed.x, 11.0f) << "a minimum of 0 adds the own x";
    EXPECT_EQ(placed.y, 1.0f);
    EXPECT_GE(placed.z, 19.0f);
    EXPECT_LE(placed.z, 21.0f);
    // One frame more than the interval of 1 s, so exactly one further placement has taken place.
    // It adds the anchor's 10 to the 11 reached before.
    Frames(61);
    EXPECT_EQ(Position(placer->get_gameObject()).x, 21.0f) << "and again on every cycle";

    GameObject* target = MakeAt("Target", Vector3 { 4, 5, 6 });
    PositionSetterA* flat = Make<PositionSetterA>("Flat", Vector3 { 0, 2, 0 }, [&](PositionSetterA* p) { p->target = target; });
    PositionSetterB* exact = Make<PositionSetterB>("Exact", Vector3 { 0, 2, 0 }, [&](PositionSetterB* p) { p->target = target; });
    // Has no target, so it has to stay where it was put.
    PositionSetterB* idle = Make<PositionSetterB>("Idle", Vector3 { 0, 2, 0 }, [](PositionSetterB*) {});
    Frame();
    EXPECT_EQ(Position(flat->get_gameObject()), (Vector3 { 4, 2, 6 }));
    EXPECT_EQ(Position(exact->get_gameObject()), (Vector3 { 4, 5, 6 }));
    EXPECT_EQ(Position(idle->get_gameObject()), (Vector3 { 0, 2, 0 }));

    RandomScaler* scaler = Make<RandomScaler>("Pulse", Vector3 {}, [](RandomScaler* s) {
        s->baseScale = 1.0f;
        s->amplitude = 0.2f;
        s->frequency = 3.0f;
        s->randomPhase = true;
    });
    EXPECT_GE(scaler->phase, 0.0f);
    EXPECT_LE(scaler->phase, 1.0f);
    // At frequency 3 a pulse lasts about 105 frames, so 300 frames cover nearly three of them,
    // from whatever phase was drawn.
    for (int frame = 0; frame < 300; ++frame)
    {
        Frame();
        const Vector3 scale = scaler->get_transform()->get_localScale();
        ASSERT_GE(scale.x, 1.0f) << frame;
        ASSERT_LE(scale.x, 1.2f + 1e-6f) << frame;
        ASSERT_EQ(scale.y, scale.x);
        ASSERT_EQ(scale.z, scale.x);
    }
}

TEST_F(RandomMoversTest, SpawnersAndChildActivatorsDrawOnce)
{
    GameObject* prefabs[3] = { MakeObject("Bird"), MakeObject("Fish"), MakeObject("Frog") };
    Transform* points[3] = { MakeAt("Spot 1", Vector3 { 1, 0, 0 })->get_transform(), MakeAt("Spot 2", Vector3 { 2, 0, 0 })->get_transform(),
        MakeAt("Spot 3", Vector3 { 3, 0, 0 })->get_transform() };
    RandomPoseSpawner* spawner = Make<RandomPoseSpawner>("Spawner", Vector3 {}, [&](RandomPoseSpawner* s) {
        s->prefab1 = prefabs[0];
        s->prefab2 = prefabs[1];
        s->prefab3 = prefabs[2];
        s->spawnPoint1 = points[0];
        s->spawnPoint2 = points[1];
        s->spawnPoint3 = points[2];
    });
    ASSERT_NE(spawner->chosenPoint, nullptr);
    // The prefab's draw has been overwritten by now, so lastRoll can be checked only against the
    // point.
    EXPECT_EQ(spawner->chosenPoint, points[spawner->lastRoll]) << "the last draw picks the point";
    const std::string copyName = Utf8(spawner->chosenPrefab->get_name()) + "(Clone)";
    GameObject* copy = GameObject::Find(OrvaneNewString(copyName.c_str()));
    ASSERT_TRUE(Game::Alive(copy));
    EXPECT_EQ(Position(copy), spawner->chosenPoint->get_position());

    GameObject* parent = MakeObject("Variants");
    // Kept inactive until the children exist: the set-up runs on activation and counts the
    // children it finds then.
    parent->SetActive(false);
    GameObject* children[3] = { MakeObject("A", parent), MakeObject("B", parent), MakeObject("C", parent) };
    AddConfigured<RandomChildActivator>(parent, [](RandomChildActivator*) {});
    parent->SetActive(true);
    int shown = 0;
    // Which child is shown is random, so only the number of active ones is tested.
    for (GameObject* child : children)
        shown += child->get_activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);

    // The failure inside set-up reaches the console and not the test, so the capture has to begin
    // before the component is added.
    ConsoleCapture console;
    GameObject* lonely = MakeObject("No children");
    AddConfigured<RandomChildActivator>(lonely, [](RandomChildActivator*) {});
    EXPECT_TRUE(console.Contains("out of bounds"));
    // The failed draw leaves the object itself active.
    EXPECT_TRUE(lonely->get_activeSelf());
}
}
