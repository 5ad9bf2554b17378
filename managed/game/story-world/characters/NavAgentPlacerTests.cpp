/*
 * Drives a placement pad frame by frame on a flat navigation mesh and checks when it arms, where
 * it puts the player, how long taps stay blocked and what its follow-up does. The fixture supplies
 * a player that carries a disabled StoryDirector, and MakePad builds pads whose scene data is
 * complete before they wake. PlayerAt warps the player and then runs one frame, so the
 * expectations after it see exactly one further tick. Waits are counted at 60 frames a second,
 * with a check just before and just after the moment something is due.
 */
#include <gtest/gtest.h>

#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/characters/NavAgentPlacer.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/WaypointMover.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Quaternion;
using VorelEngine::Vector3;

class NavAgentPlacerTest : public GameTesting::StorySceneTest
{
protected:
    // The player has to exist under its lookup name before a pad is made, because a pad finds it
    // by name at set-up. The marker is needed too: a placement moves it along with the player.
    void SetUp() override
    {
        StorySceneTest::SetUp();
        LoadFlatNavMesh();
        player = MakeWalker(Lit(ObjectPlayer).c_str(), Vector3 { 11, 0, 10 });
        director = Add<StoryDirector>(player);
        director->set_enabled(false);   // only its placement is used here
        director->destinationMarker = MakeObject("Marker");
    }

    // A pad at the position facing 90 degrees about y; `configure` sets its scene data before its
    // set-up runs.
    template<class Configure>
    NavAgentPlacer* MakePad(const char* name, Vector3 position, Configure configure)
    {
        GameObject* object = MakeObject(name);
        // An inactive object holds back the set-up of its components, so position, heading and
        // scene data can still be written in any order until the object is activated.
        object->SetActive(false);
        object->get_transform()->set_position(position);
        object->get_transform()->set_rotation(Quaternion::Euler(0, 90, 0));
        NavAgentPlacer* pad = Add<NavAgentPlacer>(object);
        configure(pad);
        object->SetActive(true);
        return pad;
    }
    // Pad A at (10, 0, 10) placing onto pad B at (30, 0, 30), which places back onto A.
    void MakePair()
    {
        // The two pads refer to each other, so B's bare object is made first for A to point at. B
        // gets its component and its way back to A while still inactive, and wakes only when both
        // links exist.
        GameObject* bObject = MakeObject("PadB");
        bObject->SetActive(false);
        padA = MakePad("PadA", Vector3 { 10, 0, 10 }, [&](NavAgentPlacer* p) { p->placementPoint = bObject; });
        bObject->get_transform()->set_position(Vector3 { 30, 0, 30 });
        padB = Add<NavAgentPlacer>(bObject);
        padB->placementPoint = padA->get_gameObject();
        bObject->SetActive(true);
    }
    // Moves the player through its agent and not its transform, so the agent's own position agrees
    // with where the player stands when the pad measures the distance.
    void PlayerAt(Vector3 position)
    {
        director->agent->Warp(position);
        Frame();
    }

    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
    NavAgentPlacer* padA = nullptr;
    NavAgentPlacer* padB = nullptr;
};

TEST_F(NavAgentPlacerTest, APadArmsBeyondFourFiresWithinTwoAndLeavesItsPairedPadDisarmed)
{
    MakePair();
    Frames(3);    // spawned within 2 of pad A: nothing until the player has been beyond 4
    EXPECT_FALSE(padA->armed);
    EXPECT_LT(Vector3::Distance(Position(player), Vector3 { 11, 0, 10 }), 0.01f);
    // At 13.9 the player is 3.9 from pad A, still inside the arming distance of 4; the next step
    // to 14.1 makes it 4.1 and arms the pad.
    PlayerAt(Vector3 { 13.9f, 0, 10 });   // between 2 and 4 changes nothing
    EXPECT_FALSE(padA->armed);
    PlayerAt(Vector3 { 14.1f, 0, 10 });
    EXPECT_TRUE(padA->armed);
    // At 2.5 away the pad neither fires nor loses its arming: once armed it stays so until it
    // fires.
    PlayerAt(Vector3 { 12.5f, 0, 10 });
    EXPECT_TRUE(padA->armed);
    EXPECT_TRUE(padB->armed);             // the player is far from pad B
    // This is 1.9 away, inside the firing distance of 2, so the whole placement happens in this
    // one frame.
    PlayerAt(Vector3 { 11.9f, 0, 10 });

    EXPECT_FALSE(padA->armed);
    // Pad B was armed a moment ago and the player now stands on it. Had the placement not disarmed
    // B, it would fire and send the player back to A.
    EXPECT_FALSE(padB->armed);
    EXPECT_LT(Vector3::Distance(Position(player), Vector3 { 30, 0, 30 }), 0.01f);
    EXPECT_EQ(Position(director->destinationMarker), (Vector3 { 30, 0, 30 }));
    EXPECT_NEAR(player->get_transform()->get_eulerAngles().y, 90.0f, 0.01f);
    // Taps are blocked for exactly the first second; the arrival at pad B does not bounce back.
    for (int frame = 1; frame < 60; ++frame)
    {
        // The placement frame counts as frame 0: the flag must hold through frames 1 to 59 and be
        // gone after frame 60.
        Frame();
        ASSERT_TRUE(StoryGlobals::placementFlag) << frame;
    }
    Frame();
    EXPECT_FALSE(StoryGlobals::placementFlag);
    Frames(30);
    EXPECT_LT(Vector3::Distance(Position(player), Vector3 { 30, 0, 30 }), 0.01f);
    EXPECT_FALSE(padB->armed);
}

TEST_F(NavAgentPlacerTest, TheStageActionsRunOnlyAtTheirStages)
{
    GameObject* target = MakeObject("Target");
    target->get_transform()->set_position(Vector3 { 30, 0, 30 });
    GameObject* lowered = MakeObject("Lowered");
    lowered->get_transform()->set_localPosition(Vector3 { 0, 2, 0 });
    GameObject* stageObject = MakeObject("Gate");
    WaypointMover* mover = Add<WaypointMover>(stageObject);
    mover->advanceOnArrival = true;
    mover->set_enabled(false);   // a route without stops; only its start is watched
    // Stage 22 is the control in which neither action may run. Both actions are switched on in
    // every round, so the stage alone decides which one takes effect.
    struct Case
    {
        int32_t stage;
        bool hidden;
        bool started;
    };
    for (const Case& c : { Case { 22, false, false }, Case { 23, true, false }, Case { 17, false, true } })
    {
        StoryGlobals::storyStage = c.stage;
        // Each round undoes what an earlier one may have changed: the hidden object, the started
        // route and the lowered height.
        stageObject->SetActive(true);
        mover->waitForStart = true;
        lowered->get_transform()->set_localPosition(Vector3 { 0, 2, 0 });
        // The player is sent about 14 away before the pad exists, so the first frame after the
        // pad's set-up arms it.
        PlayerAt(Vector3 { 20, 0, 20 });
        NavAgentPlacer* pad = MakePad("Pad", Vector3 { 10, 0, 10 }, [&](NavAgentPlacer* p) {
            p->placementPoint = target;
            p->stage23Action = true;
            p->stage17Action = true;
            p->stageObject = stageObject;
            p->loweredObject = lowered;
        });
        Frame();
        PlayerAt(Vector3 { 10, 0, 10 });
        EXPECT_FALSE(pad->armed) << c.stage;
        EXPECT_EQ(!stageObject->get_activeSelf(), c.hidden) << c.stage;
        EXPECT_EQ(Position(lowered).y, c.hidden ? -0.5f : 2.0f) << c.stage;
        EXPECT_EQ(!mover->waitForStart, c.started) << c.stage;
        // The pads of all rounds share one position and the same targets. Left active, this one
        // would arm and fire again in the next round.
        pad->get_gameObject()->SetActive(false);
    }
}

TEST_F(NavAgentPlacerTest, TheCompanionIsSentFromThePlacementPointFiveSecondsAfterThePlacement)
{
    GameObject* target = MakeObject("Target");
    target->get_transform()->set_position(Vector3 { 30, 0, 30 });
    GameObject* companionObject = MakeWalker("Companion", Vector3 { 5, 0, 35 });
    GameObject* model = MakeObject("Model", companionObject);
    MakeAnimator(model);
    Add<AmbientAnimator>(model);
    NavCharacter* companion = Add<NavCharacter>(companionObject);
    companion->model = model;
    companion->waypoint2 = MakeObject("Waypoint2");
    companion->waypoint2->get_transform()->set_position(Vector3 { 35, 0, 35 });
    GameObject* routeObject = MakeObject("Route");
    WaypointMover* route = Add<WaypointMover>(routeObject);
    route->advanceOnArrival = true;
    route->waitForStart = true;
    // The pad's activateObjects stays unset and the route object is inactive, so the test can tell
    // starting a route from showing it.
    routeObject->SetActive(false);
    MakePad("Pad", Vector3 { 10, 0, 10 }, [&](NavAgentPlacer* p) {
        p->placementPoint = target;
        p->sendCompanion = true;
        p->companion = companionObject;
        p->routeObject = routeObject;
    });
    PlayerAt(Vector3 { 20, 0, 20 });
    Frame();
    // Without a start point the companion's own set-up sent it towards waypoint 2. Holding it lets
    // that walk end as an arrival far from the target, so a walk seen at the end must come from a
    // later order.
    companion->HoldPosition();
    PlayerAt(Vector3 { 10, 0, 10 });
    // Five seconds are 300 frames: after 298 nothing may have happened yet, and after 301 the
    // companion must stand at the placement point with the route started.
    Frames(298);
    EXPECT_TRUE(route->waitForStart);
    EXPECT_GT(Vector3::Distance(Position(companionObject), Vector3 { 30, 0, 30 }), 1.0f);
    Frames(3);
    EXPECT_EQ(companion->startPoint, target->get_transform());
    EXPECT_LT(Vector3::Distance(Position(companionObject), Vector3 { 30, 0, 30 }), 0.01f);
    EXPECT_FALSE(route->waitForStart);   // started though the pad never showed it
    EXPECT_FALSE(routeObject->get_activeSelf());
    EXPECT_FALSE(companion->walking);
    // The companion first stands at the placement point; within the next four seconds it must have
    // set off for waypoint 2.
    Frames(240);
    EXPECT_TRUE(companion->walking);
    EXPECT_EQ(companion->waypointIndex, 2);
}
}
