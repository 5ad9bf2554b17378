/*
 * Walks a character by giving its navigation agent destinations and mirroring the walk into the
 * model's animator. Set-up caches the agent, starts the chosen routines and issues the first
 * order; WalkToWaypoint turns a number into a destination and an arrival distance, and Tick
 * compares the remaining distance with it to end the walk. The routines are coroutines that wait
 * and then issue orders through the same methods. They share waypointIndex, walking and
 * gatherCancelled with Tick and do not wait for each other, so with several running the latest
 * order wins.
 */
#include "managed/game/story-world/characters/NavCharacter.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"

using namespace VorelEngine;
using Game::Need;
using VorelEngine::AI::NavMeshAgent;

namespace
{
Vector3 PositionOf(Component* component)
{
    return Need(component)->get_transform()->get_position();
}

Vector3 PositionOf(GameObject* object)
{
    return Need(object)->get_transform()->get_position();
}

void SpawnAt(GameObject* prefab, Transform* where)
{
    Object::Instantiate(prefab, where->get_position(), where->get_rotation());
}

// Only raises the flag; nothing in this file lowers it again.
void SetAnimatorBool(NavCharacter* self, GameLiteral name)
{
    ModelAnimator(self->model)->SetBool(GameText(name), true);
}

void SetAnimatorFloat(NavCharacter* self, GameLiteral name, float value)
{
    ModelAnimator(self->model)->SetFloat(GameText(name), value);
}

float WholeSeconds(int32_t from, int32_t to)
{
    return static_cast<float>(Random::Range(from, to));
}

// A walking character is skipped by going back to the random wait, so the walk is looked at again
// only after another full wait. Once the gesture has begun, the spawn and both cues follow even if
// a walk starts in the half second between. The cues need gatherTarget to carry a StoryDirector,
// as the player does.
OrvaneCoroutine GestureAndSound(NavCharacter* self)
{
    for (;;)
    {
        co_yield Game::Seconds(WholeSeconds(3, 5));
        if (self->walking)
            continue;
        SetAnimatorBool(self, AnimParamActionC);
        co_yield Game::Seconds(0.5f);
        SpawnAt(self->spawnPrefab, self->get_transform());
        StoryDirector* director = Need(Need(self->gatherTarget)->GetComponent<StoryDirector>());
        PlayStoryCue(director->globalsObject, 36);
        PlayStoryCue(director->globalsObject, 37);
    }
}

// Repeats the current order every few seconds. Arrival at waypoint 1 or 2 keeps the index, so the
// character is sent back there if it has been moved; with index 0 the order is merely a hold.
OrvaneCoroutine WalkAgain(NavCharacter* self)
{
    for (;;)
    {
        co_yield Game::Seconds(WholeSeconds(2, 4));
        self->WalkToCurrentWaypoint();
    }
}

// After the first 4 s one round takes 1.5 + 1 + 4 = 6.5 s. The gesture is raised only while
// standing but lowered in every round, so a walk that starts during the gesture cannot leave it
// raised.
OrvaneCoroutine GestureThenWalk(NavCharacter* self)
{
    co_yield Game::Seconds(4.0f);
    for (;;)
    {
        if (!self->walking)
            SetAnimatorFloat(self, AnimParamGestureA, 1.0f);
        co_yield Game::Seconds(1.5f);
        SetAnimatorFloat(self, AnimParamGestureA, 0.0f);
        co_yield Game::Seconds(1.0f);
        self->WalkToCurrentWaypoint();
        co_yield Game::Seconds(4.0f);
    }
}

// Index 1 leads to 2 and every other index to 1, so a character that has not walked yet starts
// with waypoint 1. The loop does not wait for arrival: a leg that takes longer than the random
// wait is cut short by the next one.
OrvaneCoroutine Patrol(NavCharacter* self)
{
    for (;;)
    {
        co_yield Game::Seconds(WholeSeconds(8, 16));
        self->WalkToWaypoint(self->waypointIndex == 1 ? 2 : 1);
    }
}

// Tick starts this when a gather walk arrives. The target may move away during the first pause, so
// the distance is measured again before anything is spawned.
OrvaneCoroutine Gather(NavCharacter* self)
{
    co_yield Game::Seconds(2.0f);
    if (Vector3::Distance(PositionOf(self), PositionOf(self->gatherTarget)) < 3.0f && Game::Alive(self->spawnPrefab))
        SpawnAt(self->spawnPrefab, self->gatherTarget->get_transform());
    co_yield Game::Seconds(2.0f);
    // Read only after both pauses, so a warp at any time in these 4 s stops the next walk, unless
    // a new gather order has cleared the flag meanwhile.
    if (!self->gatherCancelled)
        self->WalkToWaypoint(NavCharacter::kGatherWaypoint);
}

OrvaneCoroutine PauseAndTurnBack(NavCharacter* self)
{
    co_yield Game::Seconds(1.0f);
    // There is no wait between the hold and the stop, so Tick cannot see a walking character with
    // no distance left and take it for an arrival.
    self->HoldPosition();
    self->StopWalk();
    SetAnimatorFloat(self, AnimParamGestureB, 1.0f);
    co_yield Game::Seconds(1.0f);
    SetAnimatorFloat(self, AnimParamGestureB, 0.0f);
    // The index was left alone during the pause and still names the waypoint the character was
    // heading for: on the way to 1 it turns to 2, otherwise to 1.
    self->WalkToWaypoint(self->waypointIndex == 1 ? 2 : 1);
}

OrvaneCoroutine WalkToSecondLater(NavCharacter* self)
{
    co_yield Game::Seconds(WholeSeconds(2, 4));
    self->WalkToWaypoint(2);
}
}

// Runs as Awake, ahead of SetUp2, which already needs the agent for its warp or first walk.
void NavCharacter::SetUp()
{
    agent = GetComponent<NavMeshAgent>();
}

// The order of steps matters: the gather target is found before a gather walk can use it, and the
// waypoints are looked up before waypoint2 may become that target. When several orders apply, the
// last one stands: without a start point but with gatherAtStart, the walk to 2 is replaced by 9 in
// the same call.
void NavCharacter::SetUp2()
{
    gatherTarget = GameObject::Find(GameText(ObjectPlayer));
    // The routines can be started before the waypoints are looked up because each of them begins
    // with a wait of seconds and touches no waypoint until then.
    if (runPatrolLoop)
        StartCoroutine(PatrolLoop());
    if (runRoutine3)
        StartCoroutine(Routine3());
    if (runRoutine2)
        StartCoroutine(Routine2());
    if (runRoutine1)
        StartCoroutine(Routine1());
    // The lookup replaces references set in the scene, even when no object of that name is found.
    if (findWaypointsByName)
    {
        waypoint1 = GameObject::Find(GameText(ObjectWaypoint1));
        waypoint2 = GameObject::Find(GameText(ObjectWaypoint2));
    }
    if (Game::Alive(startPoint))
        Need(agent)->Warp(startPoint->get_position());
    else
        WalkToWaypoint(2);
    if (gatherAtStart)
        WalkToWaypoint(kGatherWaypoint);
    if (gatherAtWaypoint2)
    {
        // From here on the character no longer follows the player: Tick and Gather both read this
        // field.
        gatherTarget = waypoint2;
        WalkToWaypoint(kGatherWaypoint);
    }
    if (runRoutine7)
        StartCoroutine(Routine7());
}

void NavCharacter::Tick()
{
    NavMeshAgent* own = Need(agent);
    if (own->get_isOnNavMesh())
    {
        remainingDistance = own->get_remainingDistance();
        // The comparison is strict, so a remaining distance equal to arrivalDistance does not end
        // the walk. The walking test keeps a standing character from arriving again every frame.
        if (remainingDistance < arrivalDistance && walking)
        {
            StopWalk();
            // The agent still has its destination, up to 3.0 ahead for a gather walk, and would
            // move on with a standing animation if it were not held.
            HoldPosition();
            if (waypointIndex == kGatherWaypoint)
            {
                // Cleared before the chase below is reached; with 9 still stored, that block would
                // start the walk again in this same frame.
                waypointIndex = 0;
                SetAnimatorBool(this, gatherAtWaypoint2 ? AnimParamActionD : AnimParamActionE);
                StartCoroutine(ApproachThenGather());
            }
        }
    }
    // A gather target can move, so its position is set anew each frame. As long as the index is 9
    // this also restarts a walk that something else has stopped, so whoever wants to end the chase
    // must change the index.
    if (waypointIndex == kGatherWaypoint && own->get_isOnNavMesh())
    {
        own->set_destination(PositionOf(gatherTarget));
        StartWalk();
    }
}

// Off the mesh nothing changes, not even the index. Zero only holds the agent and keeps both index
// and walk state, while a number without a branch, such as 5, is stored and starts the walk but
// leaves destination and arrival distance from the order before.
void NavCharacter::WalkToWaypoint(int32_t n)
{
    NavMeshAgent* own = Need(agent);
    if (!own->get_isOnNavMesh())
        return;
    if (n == 0)
    {
        HoldPosition();
        return;
    }
    waypointIndex = n;
    if (n == 1 || n == 2)
    {
        GameObject* waypoint = n == 1 ? waypoint1 : waypoint2;
        Transform* lookTarget = n == 1 ? lookTarget1 : lookTarget2;
        // Without a live waypoint the earlier destination stays, yet the arrival distance is set
        // and the walk still starts.
        if (Game::Alive(waypoint))
            own->set_destination(waypoint->get_transform()->get_position());
        arrivalDistance = 0.1f;
        if (Game::Alive(lookTarget))
            currentLookTarget = lookTarget;
    }
    else if (n == kGatherWaypoint)
    {
        own->set_destination(PositionOf(gatherTarget));
        arrivalDistance = 3.0f;
        // Lifts the cancellation left by an earlier warp, so that the gather cycle can repeat.
        gatherCancelled = false;
    }
    StartWalk();
}

void NavCharacter::WarpToWaypoint()
{
    // Without a start point there is nowhere to return to, so the character is moved to the origin
    // and switched off.
    if (!Game::Alive(startPoint))
    {
        get_transform()->set_position(Vector3::get_zero());
        get_gameObject()->SetActive(false);
        return;
    }
    // Clearing the index keeps Tick from resuming the chase, and the flag stops a Gather that is
    // still waiting. With gatherAtWaypoint2 all of this is skipped, so index 9 survives and the
    // walk goes on from the start point.
    if (!gatherAtWaypoint2)
    {
        waypointIndex = 0;
        gatherCancelled = true;
        StopWalk();
    }
    Need(agent)->Warp(startPoint->get_position());
    // Spawned after the warp, so the object appears where the character arrives and not where it
    // left.
    if (Game::Alive(spawnPrefab))
        SpawnAt(spawnPrefab, get_transform());
}

void NavCharacter::StartRoutine6()
{
    StartCoroutine(Routine6());
}

void NavCharacter::StartWalk()
{
    if (walking)
        return;
    walking = true;
    SetSpeed(1.0f);
}

void NavCharacter::StopWalk()
{
    if (!walking)
        return;
    walking = false;
    SetSpeed(0.0f);
}

void NavCharacter::SetSpeed(float value)
{
    SetAnimatorFloat(this, AnimParamSpeed, value);
}

// Brings the remaining distance down to nothing without touching the walk state. If walking is
// still set, Tick then takes the hold for an arrival, with the gather sequence if the index is 9.
void NavCharacter::HoldPosition()
{
    Need(agent)->set_destination(get_transform()->get_position());
}

System::Collections::IEnumerator* NavCharacter::Routine1() { return GestureAndSound(this); }
System::Collections::IEnumerator* NavCharacter::Routine2() { return WalkAgain(this); }
System::Collections::IEnumerator* NavCharacter::Routine3() { return GestureThenWalk(this); }
System::Collections::IEnumerator* NavCharacter::PatrolLoop() { return Patrol(this); }
System::Collections::IEnumerator* NavCharacter::ApproachThenGather() { return Gather(this); }
System::Collections::IEnumerator* NavCharacter::Routine6() { return PauseAndTurnBack(this); }
System::Collections::IEnumerator* NavCharacter::Routine7() { return WalkToSecondLater(this); }

ORVANE_CLASS(NavCharacter, "", "NavCharacter", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(model, kOrvaneFieldPublic);
    ORVANE_FIELD(remainingDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(waypointIndex, kOrvaneFieldPublic);
    ORVANE_FIELD(waypoint1, kOrvaneFieldPublic);
    ORVANE_FIELD(waypoint2, kOrvaneFieldPublic);
    ORVANE_FIELD(lookTarget1, kOrvaneFieldPublic);
    ORVANE_FIELD(lookTarget2, kOrvaneFieldPublic);
    ORVANE_FIELD(currentLookTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(startPoint, kOrvaneFieldPublic);
    ORVANE_FIELD(homeObject, kOrvaneFieldPublic);
    ORVANE_FIELD(relocateObject, kOrvaneFieldPublic);
    ORVANE_FIELD(relocatePoint, kOrvaneFieldPublic);
    ORVANE_FIELD(runRoutine1, kOrvaneFieldPublic);
    ORVANE_FIELD(findWaypointsByName, kOrvaneFieldPublic);
    ORVANE_FIELD(gatherAtStart, kOrvaneFieldPublic);
    ORVANE_FIELD(runRoutine3, kOrvaneFieldPublic);
    ORVANE_FIELD(runRoutine2, kOrvaneFieldPublic);
    ORVANE_FIELD(gatherAtWaypoint2, kOrvaneFieldPublic);
    ORVANE_FIELD(runPatrolLoop, kOrvaneFieldPublic);
    ORVANE_FIELD(runRoutine7, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(agent, kOrvaneFieldPublic);
    ORVANE_FIELD(walking, kOrvaneFieldPublic);
    ORVANE_FIELD(gatherTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(arrivalDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(gatherCancelled, kOrvaneFieldPublic);
    // The runtime knows these methods by the quoted names, which differ from the C++ names for
    // Awake, Start and Update. StartWalk, StopWalk, SetSpeed and HoldPosition are not registered
    // and can be reached from C++ only.
    ORVANE_METHOD("Awake", &NavCharacter::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Start", &NavCharacter::SetUp2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &NavCharacter::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WalkToWaypoint", &NavCharacter::WalkToWaypoint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WalkToCurrentWaypoint", &NavCharacter::WalkToCurrentWaypoint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WarpToWaypoint", &NavCharacter::WarpToWaypoint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StartRoutine6", &NavCharacter::StartRoutine6, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &NavCharacter::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine2", &NavCharacter::Routine2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine3", &NavCharacter::Routine3, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PatrolLoop", &NavCharacter::PatrolLoop, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApproachThenGather", &NavCharacter::ApproachThenGather, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine6", &NavCharacter::Routine6, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine7", &NavCharacter::Routine7, kOrvaneInstance, kOrvaneNotVirtual);
}
