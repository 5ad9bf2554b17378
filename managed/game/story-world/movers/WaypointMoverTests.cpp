/*
 * Runs movers through simulated frames and checks which stop they head for, how fast they go and
 * where they come to rest. MakeMover lays out the stops and sets the mode, Frames advances the
 * scene, and Heading turns the current target back into a stop number. The expected values count
 * on 60 frames a second. The cases cover the hold, the timed route, overlapping runs, arrival mode
 * and a missing first stop.
 */
#include <gtest/gtest.h>

#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/game/story-world/movers/MoverSceneTest.h"
#include "managed/game/story-world/movers/WaypointMover.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

class WaypointMoverTest : public GameTesting::MoverSceneTest
{
protected:
    // Stops 1 ... 8 at x = 10 k, each with speed k and a wait of 1 s; a stop not in `present` is
    // left null.
    WaypointMover* MakeMover(bool held, bool arrival, bool loop, std::initializer_list<int> present = { 1, 2, 3, 4, 5, 6, 7, 8 })
    {
        // Each call replaces the stops of the one before, so Heading answers only for the newest
        // mover.
        for (int k = 1; k <= 8; ++k)
            stops[k] = nullptr;
        for (int k : present)
            stops[k] = MakeAt("Stop", Vector3 { 10.0f * static_cast<float>(k), 0, 0 });
        // The callback has to fill the fields before SetUp runs, because SetUp copies stop 1 into
        // currentTarget and currentSpeed.
        return Make<WaypointMover>("Mover", Vector3 {}, [&](WaypointMover* m) {
            EXPECT_TRUE(m->routeActive) << "true from construction";
            m->waitForStart = held;
            m->advanceOnArrival = arrival;
            m->loopRoute = loop;
            GameObject** waypoints[] = { &m->waypoint1, &m->waypoint2, &m->waypoint3, &m->waypoint4, &m->waypoint5, &m->waypoint6,
                &m->waypoint7, &m->waypoint8 };
            float* speeds[] = { &m->speed1, &m->speed2, &m->speed3, &m->speed4, &m->speed5, &m->speed6, &m->speed7, &m->speed8 };
            float* waits[] = { &m->wait1, &m->wait2, &m->wait3, &m->wait4, &m->wait5, &m->wait6, &m->wait7, &m->wait8 };
            for (int k = 1; k <= 8; ++k)
            {
                *waypoints[k - 1] = stops[k];
                *speeds[k - 1] = static_cast<float>(k);
                *waits[k - 1] = 1.0f;
            }
        });
    }
    // The stop number the mover heads for; 0 for none of them.
    int Heading(WaypointMover* mover)
    {
        for (int k = 1; k <= 8; ++k)
        {
            // The null test keeps a mover without a target from matching a missing stop.
            if (stops[k] != nullptr && mover->currentTarget == stops[k])
                return k;
        }
        return 0;
    }

    // Nine entries, so that stop k sits at index k; entry 0 stays null.
    GameObject* stops[9] = {};
};

TEST_F(WaypointMoverTest, AHeldMoverWaitsForStartRouteOrItsTriggerObject)
{
    WaypointMover* mover = MakeMover(true, false, false);
    EXPECT_EQ(Heading(mover), 1);
    EXPECT_EQ(mover->currentSpeed, 1.0f);
    Frames(120);
    EXPECT_EQ(Position(mover->get_gameObject()), (Vector3 {})) << "no trigger distance: only code releases it";
    mover->StartRoute();
    EXPECT_FALSE(mover->waitForStart);
    // 30 frames are 0.5 s, which at speed 1 gives x = 0.5.
    Frames(30);
    EXPECT_NEAR(Position(mover->get_gameObject()).x, 0.5f, 1e-4f);

    GameObject* walker = MakeAt("Walker", Vector3 { 0, 0, 5 });
    WaypointMover* near = MakeMover(true, false, false);
    near->triggerDistance = 5.0f;
    near->triggerObject = walker;
    Frames(10);
    EXPECT_TRUE(near->waitForStart) << "exactly the distance is not nearer";
    walker->get_transform()->set_position(Vector3 { 0, 0, 4.9f });
    Frame();
    EXPECT_FALSE(near->waitForStart);
    EXPECT_GT(Position(near->get_gameObject()).x, 0.0f) << "it moves in the frame of its release";
    // The wait at stop 1 is 60 frames; one more lets the routine take stop 2.
    Frames(61);
    EXPECT_EQ(Heading(near), 2) << "and its timed route runs";
}

TEST_F(WaypointMoverTest, TheTimedRouteWaitsOutAMissingStopAndEndsForGood)
{
    // Stop 3 is missing: stop 2 is taken at 1 s and kept through the wait of stop 3, until stop 4
    // comes at 3 s. Stop 8 is taken at 7 s and its wait ends at 8 s, so at 12 s the route is over.
    WaypointMover* mover = MakeMover(false, false, false, { 1, 2, 4, 5, 6, 7, 8 });
    const struct
    {
        float at;     // seconds after set-up, halfway between the changes
        int heading;
    } timeline[] = { { 0.5f, 1 }, { 1.5f, 2 }, { 2.5f, 2 }, { 3.5f, 4 }, { 4.5f, 5 }, { 7.5f, 8 }, { 12.0f, 8 } };
    const float start = Time();
    for (const auto& point : timeline)
    {
        while (Time() - start < point.at)
            Frame();
        EXPECT_EQ(Heading(mover), point.heading) << point.at;
        if (point.heading == 4)
        {
            EXPECT_EQ(mover->currentSpeed, 4.0f);
        }
    }
    EXPECT_FALSE(mover->routeActive);

    // The route is over: a restart clears nothing but the hold, and the mover stays on stop 8.
    Frames(60 * 12);
    // Since 7 s the mover has headed for x = 80 at speed 8, which is ample time; MoveTowards ends
    // exactly on the stop, so equality holds.
    EXPECT_EQ(Position(mover->get_gameObject()), Position(stops[8]));
    // The new run finds routeActive false and ends before it can take stop 1.
    mover->StartRoute();
    Frames(240);
    EXPECT_EQ(Heading(mover), 8);
    EXPECT_EQ(Position(mover->get_gameObject()), Position(stops[8]));
}

TEST_F(WaypointMoverTest, ALoopingTimedRouteStartsOverAndTwoRunsStepOnTheirOwn)
{
    WaypointMover* looping = MakeMover(false, false, true);
    // Eight waits of 1 s make one lap; the extra 30 frames lie halfway through the first wait of
    // the next.
    Frames(60 * 8 + 30);
    EXPECT_EQ(Heading(looping), 1) << "after stop 8 comes stop 1 without a pause";
    EXPECT_TRUE(looping->routeActive);

    WaypointMover* twice = MakeMover(true, false, false);
    twice->StartRoute();
    // The second run starts 1.5 s after the first. The first takes stops 3 and 4 at 2 s and 3 s,
    // the second takes stops 2 and 3 at 2.5 s and 3.5 s, which gives the order 3, 2, 4, 3.
    Frames(90);
    EXPECT_EQ(Heading(twice), 2);
    twice->StartRoute();
    EXPECT_EQ(Heading(twice), 1) << "a second run starts at stop 1 while the first goes on";
    const int heading[] = { 3, 2, 4, 3 };  // at 2.25 s, 2.75 s, 3.25 s, 3.75 s: the runs take turns
    Frames(45);
    for (int expected : heading)
    {
        EXPECT_EQ(Heading(twice), expected);
        Frames(30);
    }
}

TEST_F(WaypointMoverTest, ArrivalModeAdvancesWithinATenthAndStopsAtAGap)
{
    // The arrival test is a strict less-than, so exactly 0.1f must not advance.
    const struct
    {
        float offset;
        bool advances;
    } cases[] = { { 0.1f, false }, { 0.0999f, true } };
    for (const auto& c : cases)
    {
        WaypointMover* mover = MakeMover(false, true, false);
        stops[1]->get_transform()->set_position(Vector3 {});
        mover->get_transform()->set_position(Vector3 { c.offset, 0, 0 });
        mover->speed1 = 0.0f;
        // SetUp has already copied speed1, so both values need clearing to keep the mover at its
        // offset until the distance is tested.
        mover->currentSpeed = 0.0f;
        ASSERT_EQ(Vector3::Distance(Position(stops[1]), Position(mover->get_gameObject())), c.offset);
        Frame();
        EXPECT_EQ(Heading(mover), c.advances ? 2 : 1) << c.offset;
        VorelEngine::Object::DestroyImmediate(mover->get_gameObject());
    }

    // Stop 1 takes about 10 s at speed 1 and stop 2 about 5 s at speed 2, so 20 s is enough to
    // come to rest. Looping does not help, as only stop 8 wraps, and routeActive stays true
    // because only the timed route clears it.
    WaypointMover* gap = MakeMover(false, true, true, { 1, 2, 4, 5, 6, 7, 8 });
    Frames(60 * 20);
    EXPECT_EQ(Heading(gap), 2);
    EXPECT_EQ(Position(gap->get_gameObject()), Position(stops[2])) << "a missing stop ends an arrival route";
    EXPECT_TRUE(gap->routeActive);

    WaypointMover* loop = MakeMover(false, true, true);
    int previous = Heading(loop);
    bool wrapped = false;
    // Ten units per stop at speeds 1 ... 8 take 10 × (1 + 1/2 + ... + 1/8), about 27.2 s, so the
    // wrap falls within the limit of 30 s.
    for (int frame = 0; frame < 60 * 30 && !wrapped; ++frame)
    {
        Frame();
        wrapped = previous == 8 && Heading(loop) == 1;
        previous = Heading(loop);
    }
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(loop->currentSpeed, 1.0f) << "back to stop 1 at speed1";
}

TEST_F(WaypointMoverTest, AMissingTargetEndsTheStepBeforeTheMove)
{
    // Without stop 1 the target is null from SetUp on. Tick raises when it looks up the target's
    // position, before the arrival step, so the present stops 2 and 3 are not reached.
    WaypointMover* mover = MakeMover(false, true, false, { 2, 3 });
    ConsoleCapture console;
    Frames(3);
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    EXPECT_EQ(Position(mover->get_gameObject()), (Vector3 {}));
}
}
