/*
 * Moves objects after others, frame by frame. Most ticks go through StepTowards, which moves the
 * object and returns the distance left, and the component decides on arrival from that or from
 * DistanceTo, which only measures. Waiting is left to coroutines, which check or change the
 * component after their pause. The registrations at the end tie set-ups, ticks and calls to the
 * names the engine uses, and decide which set-ups run early and which late.
 */
#include "managed/game/story-world/movers/Followers.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/graphics/Renderer.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/movers/RandomMovers.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// Every position of a target or anchor object is read through here, so a missing one ends in Need.
Vector3 PositionOf(GameObject* object)
{
    return Need(object)->get_transform()->get_position();
}

// One step of at most speed x frame time towards the target; the distance left after it.
float StepTowards(Component* self, GameObject* target, float speed)
{
    Transform* own = self->get_transform();
    const Vector3 goal = PositionOf(target);
    // MoveTowards does not overshoot: at speed 3 and a frame of 0.02 s the step is 0.06, and with
    // only 0.04 left the object lands on the goal and the result is 0.
    const Vector3 position = Vector3::MoveTowards(own->get_position(), goal, speed * Time::get_deltaTime());
    own->set_position(position);
    return Vector3::Distance(goal, position);
}

float DistanceTo(Component* self, GameObject* target)
{
    return Vector3::Distance(PositionOf(target), self->get_transform()->get_position());
}

// The follower keeps ticking during the 4 s, so it stays with a moving target until it is hidden.
OrvaneCoroutine CaptionThenHide(RangeFollower* self)
{
    StoryGlobals::PostCaption(self->caption);
    co_yield Game::Seconds(4.0f);
    self->get_gameObject()->SetActive(false);
}

OrvaneCoroutine BlinkOut(BlinkMover* self)
{
    co_yield Game::Seconds(3.0f);
    // A recall within the 3 s has changed the target, so the renderer stays on. The routine runs
    // once per set-up; a later departure does not hide the object.
    if (!Object::op_Equality(self->currentTarget, self->awayPoint))
        co_return;
    Renderer* renderer = self->GetComponent<Renderer>();
    if (Game::Alive(renderer))
        renderer->set_enabled(false);
}
}

void NamedTargetFollower::SetUp()
{
    playerObject = GameObject::Find(GameText(ObjectPlayer));
    // A target assigned in the scene beforehand is kept.
    if (!Game::Alive(currentTarget))
        currentTarget = restTarget;
}

void NamedTargetFollower::Tick()
{
    const float left = StepTowards(this, currentTarget, speed);
    // Only a trip started by Begin turns back. The way home starts with the next tick, as this
    // tick's step is already done.
    if (returnOnArrival && left < 0.1f)
    {
        currentTarget = restTarget;
        returnOnArrival = false;
    }
}

void NamedTargetFollower::Begin()
{
    // The trip is set before the cue, so a failed cue look-up does not stop it.
    currentTarget = destination;
    returnOnArrival = true;
    // Kinds 1 to 4 give cues 16 to 19; any other kind travels silently.
    if (kind >= 1 && kind <= 4)
        PlayCueThroughPlayer(playerObject, 15 + kind);
}

void NamedTargetFollower::ReturnToRest() { currentTarget = restTarget; }
void NamedTargetFollower::SendToDestination() { currentTarget = destination; }

void NamedTargetFollower::EventHandler1()
{
    // Any target other than the rest target, even one set from elsewhere, leads back to rest.
    currentTarget = Object::op_Equality(currentTarget, restTarget) ? destination : restTarget;
}

void FollowerLauncher::SetUp()
{
    Launch();
}

// The follower and the rotator are independent: either may be absent. Without a rotator the
// position does not advance.
void FollowerLauncher::Launch()
{
    NamedTargetFollower* follower = GetComponent<NamedTargetFollower>();
    if (Game::Alive(follower))
        follower->Begin();
    SlerpRotatorA* rotator = GetComponent<SlerpRotatorA>();
    if (!Game::Alive(rotator))
        return;
    // Counts 1, 2, 3, 4 and back to 1; the first launch turns 0 into 1.
    position = position + 1 > 4 ? 1 : position + 1;
    Transform* poses[4] = { pose1, pose2, pose3, pose4 };
    rotator->fromPose = poses[position - 1];
    // The remainder closes the circle: position 1 turns from pose1 to pose2, position 4 from pose4
    // (index 3) to pose1 (4 % 4 = 0).
    rotator->toPose = poses[position % 4];
    // The progress goes back to 0 along with the new poses, so the turn begins at its start pose;
    // clearing waiting lets it run.
    rotator->progress = 0.0f;
    rotator->waiting = false;
}

void RangeFollower::Tick()
{
    // Measured before this tick's step, so an arrival is noticed one tick after the step that made
    // it. The flag keeps later ticks from starting the routine again.
    if (DistanceTo(this, target) < 0.1f && !arrived)
    {
        arrived = true;
        StartCoroutine(Routine1());
    }
    StepTowards(this, target, speed);
}

void RangeFollower::PostCaptionAndHide()
{
    StoryGlobals::PostCaption(caption);
    get_gameObject()->SetActive(false);
}

System::Collections::IEnumerator* RangeFollower::Routine1() { return CaptionThenHide(this); }

void TargetFollowerA::Tick()
{
    // The jump to the reset point happens in the same tick as the arrival.
    if (StepTowards(this, target, speed) < 0.1f)
        get_transform()->set_position(Need(resetPoint)->get_position());
}

void TargetFollowerB::Tick()
{
    // Tested before the step: within 0.5 the object stands still, and it moves again once the
    // target gets further away.
    if (keepDistance && DistanceTo(this, target) <= 0.5f)
        return;
    StepTowards(this, target, speed);
}

void ActivatingFollower::SetUp()
{
    playerObject = GameObject::Find(GameText(ObjectPlayer));
}

void ActivatingFollower::Tick()
{
    if (speed > 0.0f)
        StepTowards(this, target, speed);
    // The comparison is strict, so a trigger distance of 0 never fires. The movement above goes on
    // after the trigger if the object stays visible.
    if (triggered || !(DistanceTo(this, target) < triggerDistance))
        return;
    // The prefab takes the place and rotation of the target, not of this object; the transform can
    // still be read after the target is switched off.
    Transform* where = target->get_transform();
    target->SetActive(false);
    Object::Instantiate(spawnPrefab, where->get_position(), where->get_rotation());
    // The harbour stage has a cue of its own, 26; all other stages play 7.
    PlayCueThroughPlayer(playerObject, StoryGlobals::storyStage == kStageHarbour ? 26 : 7);
    if (hideSelf)
        get_gameObject()->SetActive(false);
    triggered = true;
}

void OffsetFollower::SetUp()
{
    // Measured before the player is placed, so the offset comes from the scene's layout. Own
    // position (0, 5, -8) and target (2, 0, 2) give (-2, 5, -10), and the rig then follows the
    // player to the spawn point with it.
    offset = get_transform()->get_position() - Need(target)->get_position();
    if (placePlayerAtStart)
        Need(target->GetComponent<StoryDirector>())->PlacePlayerAtSpawn();
}

void OffsetFollower::Tick()
{
    Transform* own = get_transform();
    // Each frame covers a share of the remaining gap: speed 5 and a frame of 0.02 s cover a tenth,
    // so the motion slows as it gets near.
    own->set_position(Vector3::Lerp(own->get_position(), Need(target)->get_position() + offset, speed * Time::get_deltaTime()));
}

void TransformFollower::Tick()
{
    Transform* own = get_transform();
    Transform* leading = Need(leader)->get_transform();
    // A leader heading of 30 degrees gives -30 here; pitch and roll are set to zero.
    own->set_eulerAngles(Vector3 { 0.0f, -leading->get_eulerAngles().y, 0.0f });
    const Vector3 leaderPosition = leading->get_position();
    const Vector3 anchorPosition = PositionOf(anchor);
    anchorDistance = Vector3::Distance(anchorPosition, leaderPosition);
    // With the anchor at (4, 0, 116), the leader at (1, 0, 120) and a depth offset of 2, the
    // distance is 5 and the object goes to x 9, z 118, keeping its own height. Up to z 110 only
    // the heading and the stored distance change.
    if (leaderPosition.z > 110.0f)
        own->set_position(Vector3 { anchorPosition.x + anchorDistance, own->get_position().y, leaderPosition.z - depthOffset });
}

void SnapMover::Tick()
{
    if (!Game::Alive(target))
        return;
    const Vector3 now = target->get_transform()->get_position();
    // While the target rests, the object may be moved by others without being pulled back. A
    // target that begins at the origin causes no jump until it moves.
    if (Vector3::op_Inequality(now, lastTargetPosition))
        get_transform()->set_position(now);
    lastTargetPosition = now;
}

void BlinkMover::SetUp()
{
    currentTarget = awayPoint;
    StartCoroutine(Routine1());
}

void BlinkMover::Tick()
{
    StepTowards(this, currentTarget, speed);
}

// Changing the target also cancels a pending vanish, since the routine compares targets after its
// pause; the renderer is switched on in case it has already vanished.
void BlinkMover::Recall()
{
    currentTarget = homePoint;
    Renderer* renderer = GetComponent<Renderer>();
    if (Game::Alive(renderer))
        renderer->set_enabled(true);
}

void BlinkMover::EventHandler1() { currentTarget = awayPoint; }

System::Collections::IEnumerator* BlinkMover::Routine1() { return BlinkOut(this); }

// Set-ups answer the engine's first message, except where they call into components of other
// objects or of their own object: the launcher's follower and the director must have run their
// own set-up first, so those answer the message after every first one.
#define FOLLOWER_SETUP(Type) ORVANE_METHOD("Awake", &Type::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
#define FOLLOWER_LATE_SETUP(Type) ORVANE_METHOD("Start", &Type::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
#define FOLLOWER_TICK(Type) ORVANE_METHOD("Update", &Type::Tick, kOrvaneInstance, kOrvaneNotVirtual);
// The registered name is the C++ member's own name turned into text, so renaming a member changes
// the name it is found by.
#define FOLLOWER_CALL(Type, Name) ORVANE_METHOD(#Name, &Type::Name, kOrvaneInstance, kOrvaneNotVirtual);

// In these registrations an empty set-up or tick is left out, so the engine does not call it.
ORVANE_CLASS(NamedTargetFollower, "", "NamedTargetFollower", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(currentTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(restTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(destination, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(kind, kOrvaneFieldPublic);
    ORVANE_FIELD(playerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(returnOnArrival, kOrvaneFieldPublic);
    FOLLOWER_SETUP(NamedTargetFollower)
    FOLLOWER_TICK(NamedTargetFollower)
    FOLLOWER_CALL(NamedTargetFollower, Begin)
    FOLLOWER_CALL(NamedTargetFollower, ReturnToRest)
    FOLLOWER_CALL(NamedTargetFollower, SendToDestination)
    FOLLOWER_CALL(NamedTargetFollower, EventHandler1)
}
ORVANE_CLASS(FollowerLauncher, "", "FollowerLauncher", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(kind, kOrvaneFieldPublic);
    ORVANE_FIELD(position, kOrvaneFieldPublic);
    ORVANE_FIELD(pose1, kOrvaneFieldPublic);
    ORVANE_FIELD(pose2, kOrvaneFieldPublic);
    ORVANE_FIELD(pose3, kOrvaneFieldPublic);
    ORVANE_FIELD(pose4, kOrvaneFieldPublic);
    FOLLOWER_LATE_SETUP(FollowerLauncher)
    FOLLOWER_CALL(FollowerLauncher, Launch)
}
ORVANE_CLASS(RangeFollower, "", "RangeFollower", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(caption, kOrvaneFieldPublic);
    ORVANE_FIELD(arrived, kOrvaneFieldPublic);
    FOLLOWER_TICK(RangeFollower)
    FOLLOWER_CALL(RangeFollower, PostCaptionAndHide)
    FOLLOWER_CALL(RangeFollower, Routine1)
}
ORVANE_CLASS(TargetFollowerA, "", "TargetFollowerA", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(resetPoint, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    FOLLOWER_TICK(TargetFollowerA)
}
ORVANE_CLASS(TargetFollowerB, "", "TargetFollowerB", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(keepDistance, kOrvaneFieldPublic);
    FOLLOWER_TICK(TargetFollowerB)
}
ORVANE_CLASS(ActivatingFollower, "", "ActivatingFollower", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(hideSelf, kOrvaneFieldPublic);
    ORVANE_FIELD(linkedObject, kOrvaneFieldPublic);
    ORVANE_FIELD(playerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(triggered, kOrvaneFieldPublic);
    FOLLOWER_SETUP(ActivatingFollower)
    FOLLOWER_TICK(ActivatingFollower)
}
ORVANE_CLASS(OffsetFollower, "", "OffsetFollower", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(placePlayerAtStart, kOrvaneFieldPublic);
    ORVANE_FIELD(offset, kOrvaneFieldPublic);
    FOLLOWER_LATE_SETUP(OffsetFollower)
    FOLLOWER_TICK(OffsetFollower)
}
ORVANE_CLASS(TransformFollower, "", "TransformFollower", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(leader, kOrvaneFieldPublic);
    ORVANE_FIELD(anchor, kOrvaneFieldPublic);
    ORVANE_FIELD(depthOffset, kOrvaneFieldPublic);
    ORVANE_FIELD(anchorDistance, kOrvaneFieldPublic);
    FOLLOWER_TICK(TransformFollower)
}
ORVANE_CLASS(SnapMover, "", "SnapMover", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(lastTargetPosition, kOrvaneFieldPublic);
    FOLLOWER_TICK(SnapMover)
}
ORVANE_CLASS(BlinkMover, "", "BlinkMover", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(homePoint, kOrvaneFieldPublic);
    ORVANE_FIELD(awayPoint, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(currentTarget, kOrvaneFieldPublic);
    // The early message gives the mover its away point before its first tick needs a target.
    FOLLOWER_SETUP(BlinkMover)
    FOLLOWER_TICK(BlinkMover)
    FOLLOWER_CALL(BlinkMover, Recall)
    FOLLOWER_CALL(BlinkMover, EventHandler1)
    FOLLOWER_CALL(BlinkMover, Routine1)
}
