/*
 * Runs a character with a real agent and animator over a flat navigation mesh and checks its
 * walks, the gather cycle, the warp and refused orders. MakeCharacter builds it inactive, lets the
 * test fill in its fields and then activates it; the first Frame afterwards runs SetUp2. Most
 * tests therefore pass one frame before giving an order, since set-up may issue a walk or warp of
 * its own. Loops that wait for a state have a frame limit, so a walk that never ends fails the
 * test and does not hang it.
 */
#include <gtest/gtest.h>

#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

class NavCharacterTest : public GameTesting::StorySceneTest
{
protected:
    // The player must exist under its lookup name before a character's first frame, when SetUp2
    // searches for it as the gather target.
    void SetUp() override
    {
        StorySceneTest::SetUp();
        LoadFlatNavMesh();
        player = MakeObject(Lit(ObjectPlayer).c_str());
        player->get_transform()->set_position(Vector3 { 30, 0, 25 });
    }

    // A character standing at the position with a model and its animator; `configure` sets its
    // fields before its set-up runs.
    template<class Configure>
    NavCharacter* MakeCharacter(Vector3 position, Configure configure)
    {
        GameObject* object = MakeWalker("Character", position);
        object->SetActive(false);
        GameObject* model = MakeObject("Model", object);
        // The fixture keeps only the animator of the character made last, and Speed reads that
        // one.
        animator = MakeAnimator(model);
        Add<AmbientAnimator>(model);
        NavCharacter* character = Add<NavCharacter>(object);
        character->model = model;
        configure(character);
        object->SetActive(true);
        return character;
    }
    NavCharacter* MakeCharacter(Vector3 position)
    {
        return MakeCharacter(position, [](NavCharacter*) {});
    }
    GameObject* Point(const char* name, Vector3 position)
    {
        GameObject* object = MakeObject(name);
        object->get_transform()->set_position(position);
        return object;
    }
    float Speed() const { return AnimatorFloat(animator, AnimParamSpeed); }
    static float Distance(GameObject* a, GameObject* b) { return Vector3::Distance(Position(a), Position(b)); }

    GameObject* player = nullptr;
    VorelEngine::Animator* animator = nullptr;
};

TEST_F(NavCharacterTest, AWalkToAWaypointEndsOnArrivalWithTheSpeedParameter)
{
    GameObject* far = Point("Far", Vector3 { 15, 0, 5 });
    NavCharacter* character = MakeCharacter(Vector3 { 5, 0, 5 }, [&](NavCharacter* c) {
        c->waypoint1 = far;
        // With its own transform as start point the character is warped onto the spot where it
        // stands, which avoids the walk to waypoint 2 that set-up orders otherwise.
        c->startPoint = c->get_transform();
    });
    Frame();
    character->WalkToWaypoint(1);
    EXPECT_TRUE(character->walking);
    EXPECT_EQ(Speed(), 1.0f);
    EXPECT_EQ(character->arrivalDistance, 0.1f);
    for (int frame = 0; frame < 600 && character->walking; ++frame)
        Frame();
    EXPECT_FALSE(character->walking);
    EXPECT_EQ(Speed(), 0.0f);
    // The walk ends below 0.1 of remaining distance; 0.2 leaves some room for how the agent comes
    // to rest.
    EXPECT_LT(Distance(character->get_gameObject(), far), 0.2f);
    // Arrival at a numbered waypoint keeps the index, which the patrol needs to choose the other
    // end next.
    EXPECT_EQ(character->waypointIndex, 1);
}

TEST_F(NavCharacterTest, WaypointZeroHaltsTheAgentButLeavesTheWalkAndOthersOnlyStoreTheIndex)
{
    GameObject* far = Point("Far", Vector3 { 25, 0, 5 });
    NavCharacter* character = MakeCharacter(Vector3 { 5, 0, 5 }, [&](NavCharacter* c) {
        c->waypoint1 = far;
        c->startPoint = c->get_transform();
    });
    Frame();
    character->WalkToWaypoint(1);
    Frames(30);
    // Number 5 has no destination of its own, so the agent keeps the one from waypoint 1 and must
    // come more than 0.5 closer in the next half second.
    character->WalkToWaypoint(5);
    EXPECT_EQ(character->waypointIndex, 5);
    const float before = Distance(character->get_gameObject(), far);
    Frames(30);
    EXPECT_LT(Distance(character->get_gameObject(), far), before - 0.5f) << "still heading for waypoint 1";

    // Put back by hand, so that the check after the zero order can show that zero is not stored.
    character->waypointIndex = 1;
    character->WalkToWaypoint(0);
    EXPECT_TRUE(character->walking);
    EXPECT_EQ(Speed(), 1.0f);
    EXPECT_EQ(character->waypointIndex, 1);
    // The hold makes the agent's own position its destination, so the remaining distance drops
    // below 0.1 and Tick ends the walk within a few frames.
    for (int frame = 0; frame < 120 && character->walking; ++frame)
        Frame();
    EXPECT_FALSE(character->walking) << "the stop in place counts as an arrival";
    const float stopped = Distance(character->get_gameObject(), far);
    Frames(30);
    EXPECT_NEAR(Distance(character->get_gameObject(), far), stopped, 0.3f);
}

TEST_F(NavCharacterTest, ARemainingDistanceEqualToTheArrivalDistanceDoesNotEndAWalk)
{
    NavCharacter* character = MakeCharacter(Vector3 { 5, 0, 5 }, [&](NavCharacter* c) { c->startPoint = c->get_transform(); });
    GameObject* here = Point("Here", Vector3 { 5, 0, 5 });
    // The waypoint lies where the character stands, which gives a remaining distance of exactly 0
    // to compare with.
    character->waypoint1 = here;
    Frame();
    character->WalkToWaypoint(1);
    Frames(3);
    ASSERT_FALSE(character->walking) << "already there";
    character->WalkToWaypoint(1);
    // Changed after the order, because WalkToWaypoint sets the distance to 0.1 itself. Now 0 < 0
    // is false and the walk lasts; with 0.0001 below, the next frame ends it.
    character->arrivalDistance = 0.0f;
    Frames(3);
    EXPECT_EQ(character->remainingDistance, 0.0f);
    EXPECT_TRUE(character->walking);
    character->arrivalDistance = 0.0001f;
    Frame();
    EXPECT_FALSE(character->walking);

    // A walk to waypoint 1 without one still arms the arrival and starts the walk.
    character->waypoint1 = nullptr;
    // Any value other than 0.1 would do here; it makes visible that the order sets the distance
    // even without a waypoint.
    character->arrivalDistance = 3.0f;
    character->WalkToWaypoint(1);
    EXPECT_EQ(character->arrivalDistance, 0.1f);
    EXPECT_TRUE(character->walking);
}

TEST_F(NavCharacterTest, TheGatherCycleFollowsThePlayerStopsNearItSpawnsThereAndWalksAgain)
{
    GameObject* prefab = MakeObject("Gift");
    GameObject* start = Point("Start", Vector3 { 5, 0, 25 });
    NavCharacter* character = MakeCharacter(Vector3 { 5, 0, 25 }, [&](NavCharacter* c) {
        c->startPoint = start->get_transform();
        c->gatherAtStart = true;
        c->spawnPrefab = prefab;
    });
    Frame();
    EXPECT_EQ(character->gatherTarget, player);
    EXPECT_EQ(character->waypointIndex, 9);
    EXPECT_EQ(character->arrivalDistance, 3.0f);
    // The walk is 25 long, so after a second the character is still on its way when the player
    // moves; only a destination renewed each frame brings it to the new place.
    Frames(60);
    player->get_transform()->set_position(Vector3 { 25, 0, 35 });
    int frame = 0;
    for (; frame < 900 && character->walking; ++frame)
        Frame();
    ASSERT_FALSE(character->walking);
    // The walk ends at the first frame below 3.0 of remaining distance; the 0.3 on top is
    // tolerance.
    EXPECT_LT(Distance(character->get_gameObject(), player), 3.3f) << "followed the moved player";
    EXPECT_EQ(character->waypointIndex, 0);
    // Action E belongs to a gather at the player; action D would mean gatherAtWaypoint2, which is
    // not set here.
    EXPECT_TRUE(AnimatorBool(animator, AnimParamActionE));
    EXPECT_FALSE(AnimatorBool(animator, AnimParamActionD));
    EXPECT_EQ(Speed(), 0.0f);

    // Two seconds are 120 frames: after 119 there must be no copy yet, and after 121 there must be
    // one. The search uses the copy's name, since the template itself is in the scene as Gift.
    Frames(119);
    EXPECT_FALSE(Game::Alive(GameObject::Find(OrvaneNewString("Gift(Clone)"))));
    Frames(2);
    GameObject* gift = GameObject::Find(OrvaneNewString("Gift(Clone)"));
    ASSERT_TRUE(Game::Alive(gift)) << "spawned 2 s after the stop, the player still within 3";
    EXPECT_EQ(Position(gift), Position(player));
    // 121 + 118 = 239 frames after the stop, one short of the 240 that both pauses take together.
    // The loop below then allows the walk to start one or two frames later.
    Frames(118);
    EXPECT_FALSE(character->walking);
    int again = 0;
    while (again < 4 && !character->walking)
    {
        Frame();
        ++again;
    }
    EXPECT_TRUE(character->walking) << "walks again 2 s after the spawn";
    EXPECT_EQ(character->waypointIndex, 9);
    EXPECT_LE(again, 2);

    // The warp cancels the cycle.
    character->WarpToWaypoint();
    EXPECT_EQ(character->waypointIndex, 0);
    EXPECT_TRUE(character->gatherCancelled);
    EXPECT_FALSE(character->walking);
    EXPECT_NEAR(Vector3::Distance(Position(character->get_gameObject()), Vector3 { 5, 0, 25 }), 0.0f, 0.01f);
}

TEST_F(NavCharacterTest, WithoutAStartPointTheSetUpWalksToWaypointTwoAndTheWarpRemovesTheCharacter)
{
    GameObject* second = Point("Second", Vector3 { 10, 0, 10 });
    NavCharacter* character = MakeCharacter(Vector3 { 5, 0, 5 }, [&](NavCharacter* c) { c->waypoint2 = second; });
    // The first frame runs the set-up, which finds no start point and orders the walk to waypoint
    // 2.
    Frame();
    EXPECT_EQ(character->waypointIndex, 2);
    EXPECT_TRUE(character->walking);
    Frames(10);
    character->WarpToWaypoint();
    EXPECT_FALSE(character->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Position(character->get_gameObject()), Vector3::get_zero());
}

TEST_F(NavCharacterTest, AWalkRequestOffTheMeshChangesNothing)
{
    NavCharacter* character = MakeCharacter(Vector3 { 5, 0, 5 }, [&](NavCharacter* c) { c->startPoint = c->get_transform(); });
    // No frame has passed yet, but activation has already cached the agent, so it can be moved far
    // off the mesh before SetUp2 runs.
    character->agent->Warp(Vector3 { 500, 0, 500 });
    ASSERT_FALSE(character->agent->get_isOnNavMesh());
    character->WalkToWaypoint(9);
    EXPECT_EQ(character->waypointIndex, 0);
    EXPECT_FALSE(character->walking);
    // Runs a frame after the refused order; Tick reads the remaining distance and follows a target
    // only while the agent is on the mesh.
    Frame();
}
}
