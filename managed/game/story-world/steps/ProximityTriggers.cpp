/*
 * Small scene components that compare a distance each frame and react when it passes a limit:
 * playing cues, turning, spawning, animating, fading an overlay or redirecting followers. Most
 * keep a flag that stops them from reacting again at once, and some start a coroutine that clears
 * it after a wait. The leave trigger and the follower toggle work as a pair through the global
 * StoryGlobals::triggerLatch. The registrations at the end bind these C++ methods to the names the
 * runtime calls, such as Awake and Update.
 */
#include "managed/game/story-world/steps/ProximityTriggers.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// Straight-line distance in all three axes, so a difference in height counts too.
float DistanceTo(Component* self, GameObject* other)
{
    return Vector3::Distance(self->get_transform()->get_position(), Need(other)->get_transform()->get_position());
}

// The hold of the look-at and the spawner: true when the component acts this frame.
bool Released(Component* self, bool& waitForApproach, float approachDistance, GameObject* approacher)
{
    // The flag is the caller's own field, passed by reference. Once cleared it stays cleared, so
    // the component keeps acting even after the approacher has moved away again.
    if (!waitForApproach)
        return true;
    // No distance can be below zero, so such a limit can never be met. Returning here also means
    // the approacher is not touched and may be left unset.
    if (approachDistance <= 0.0f)
        return false;
    if (!(DistanceTo(self, approacher) < approachDistance))
        return false;
    waitForApproach = false;
    return true;
}

// Clears the block on ProximityRandomTrigger after a random whole number of seconds. If the player
// is still in range by then, the next Tick fires again.
OrvaneCoroutine Rearm(ProximityRandomTrigger* self)
{
    co_yield Game::Seconds(static_cast<float>(Random::Range(5, 8)));
    self->triggered = false;
}

// The reaction runs in stages: the animator flag at 2 s, the copy and the warp at 3.5 s, then a
// random pause before busy is cleared. Tick ignores the subject for that whole time.
OrvaneCoroutine React(ProximityAnimator* self)
{
    co_yield Game::Seconds(2.0f);
    ModelAnimator(self->actor)->SetBool(GameText(AnimParamActionE), true);
    co_yield Game::Seconds(1.5f);
    // The copy is made before the warp below. In the opposite order the subject would already have
    // been moved when SpawnAt is given it.
    GameObject* copy = SpawnAt(self->spawnPrefab, self->subject);
    Need(copy)->get_transform()->set_localScale(self->subject->get_transform()->get_localScale());
    NavCharacter* character = self->subject->GetComponent<NavCharacter>();
    // A subject without a NavCharacter or a start point stays where it is. If that is within
    // range, a new reaction begins once busy is cleared.
    if (Game::Alive(character) && Game::Alive(character->startPoint))
        character->WarpToWaypoint();
    co_yield Game::Seconds(static_cast<float>(Random::Range(1, 3)));
    self->busy = false;
}

OrvaneCoroutine Rearm(ProximityRoutineTrigger* self)
{
    co_yield Game::Seconds(3.0f);
    self->armed = true;
}

NamedTargetFollower* FollowerOf(GameObject* object)
{
    return Need(Need(object)->GetComponent<NamedTargetFollower>());
}

// Every direct child's follower gets the chosen target; a child without one ends the walk there.
void RetargetChildren(Component* self, bool toRest)
{
    Transform* own = self->get_transform();
    // Read once before the loop, which is sound because the loop only changes a follower's target
    // and leaves the list of children alone.
    const int32_t count = own->get_childCount();
    for (int32_t index = 0; index < count; ++index)
    {
        NamedTargetFollower* follower = FollowerOf(own->GetChild(index)->get_gameObject());
        // Writes the target field directly, whereas FollowerTargetToggle goes through the
        // follower's SendToDestination and ReturnToRest.
        follower->currentTarget = toRest ? follower->restTarget : follower->destination;
    }
}
}

void ProximityRandomTrigger::SetUp()
{
    // Looked up once. If no player exists at this point, the field stays empty and Tick returns
    // early each frame.
    player = GameObject::Find(GameText(ObjectPlayer));
}

void ProximityRandomTrigger::Tick()
{
    // The order matters: the player is checked before DistanceTo uses it, and a trigger that is
    // still blocked skips the measurement.
    if (!Game::Alive(player) || triggered || !(DistanceTo(this, player) < triggerDistance))
        return;
    GameObject* globalsObject = Need(player->GetComponent<StoryDirector>())->globalsObject;
    // Only the cues depend on this object. Without it the trigger still counts as fired and goes
    // through its wait.
    if (Game::Alive(globalsObject))
    {
        // The flags are independent, so several cues can start in the same frame, in the order
        // listed here.
        const struct
        {
            bool play;
            int32_t cue;
        } cues[] = { { playCue4, 4 }, { playCue28, 28 }, { playCue20, 20 }, { playCue25, 25 }, { playCue35, 35 } };
        for (const auto& entry : cues)
        {
            if (entry.play)
                PlayStoryCue(globalsObject, entry.cue);
        }
    }
    triggered = true;
    StartCoroutine(Routine1());
}

System::Collections::IEnumerator* ProximityRandomTrigger::Routine1() { return Rearm(this); }

void ProximityLookAt::Tick()
{
    if (!Released(this, waitForApproach, approachDistance, approacher))
        return;
    // Runs each frame after the release, so the object keeps following a moving target.
    get_transform()->LookAt(Need(lookTarget)->get_transform(), Vector3::get_up());
}

void ProximitySpawner::ctor()
{
    // A new spawner starts with one copy due; Tick clears the flag when it has made it.
    pending = true;
}

void ProximitySpawner::Tick()
{
    // Checked before the prefab, so the hold can be used up while no prefab is set. The copy is
    // then made on the first frame that has one, wherever the approacher is.
    if (!Released(this, waitForApproach, approachDistance, approacher))
        return;
    if (!Game::Alive(prefab) || !pending)
        return;
    if (spawnAtOrigin)
        Object::Instantiate(prefab, Vector3::get_zero(), Quaternion::get_identity());
    else
        Object::Instantiate(prefab, get_transform()->get_position(), get_transform()->get_rotation());
    pending = false;
}

void DistanceProbe::Tick()
{
    // When the target is gone, distance keeps its last measured value.
    if (Game::Alive(target))
        distance = DistanceTo(this, target);
}

void ProximityAnimator::SetUp()
{
    Need(GetComponent<TargetFacer>())->target = subject;
}

void ProximityAnimator::Tick()
{
    if (busy || !(DistanceTo(this, subject) < 4.0f))
        return;
    // Setting busy after the start is fine because the routine waits 2 s before it does anything
    // and clears the flag only at its end.
    StartCoroutine(Routine1());
    busy = true;
}

System::Collections::IEnumerator* ProximityAnimator::Routine1() { return React(this); }

// Acts once, when this object comes within 0.5 of the overlay object, and what it does depends on
// the story stage. After that, distance stops being updated as well.
void ProximityFader::Tick()
{
    if (done)
        return;
    distance = DistanceTo(this, overlayObject);
    if (!(distance < 0.5f))
        return;
    int32_t stage = StoryGlobals::storyStage;
    if (SceneStageOf(stage) == kStageHub)
    {
        // Rewinds the rotator to the start and lifts its wait, so the turn plays from the
        // beginning.
        SlerpRotatorA* rotator = Need(Need(rotatorObject)->GetComponent<SlerpRotatorA>());
        rotator->progress = 0.0f;
        rotator->waiting = false;
        overlayObject->SetActive(false);
        StoryGlobals::StoreSlot(77, 1);
    }
    stage = StoryGlobals::storyStage;
    if (stage == kStageOrchardGateOpen || stage == kStageWalledOrchard)
    {
        NarrationOverlay* overlay = Need(overlayObject->GetComponent<NarrationOverlay>());
        overlay->Dismiss();
        Need(Need(overlay->fadeObject)->GetComponent<CanvasGroup>())->set_alpha(0.0f);
        overlayObject->SetActive(false);
    }
    if (stage == kStageFord || stage == kStageHarbour)
        overlayObject->SetActive(false);
    // Set whatever the stage was. Coming close during a stage that none of the branches handles
    // therefore uses the fader up too.
    done = true;
}

void ProximityRoutineTrigger::SetUp()
{
    player = GameObject::Find(GameText(ObjectPlayer));
}

void ProximityRoutineTrigger::Tick()
{
    // Without a player there is nothing to measure; the test is skipped, as the other proximity
    // components skip theirs, rather than failing every frame.
    if (!Game::Alive(player))
        return;
    distance = DistanceTo(this, player);
    // Fires only while the latch is set. Toggle then sends the follower off and clears the latch,
    // so the following frames do not toggle it back although the player is still far away.
    if (armed && distance > leaveDistance && StoryGlobals::triggerLatch)
        Need(Need(toggleObject)->GetComponent<FollowerTargetToggle>())->Toggle();
}

void ProximityRoutineTrigger::EventHandler1()
{
    // Keeps Tick from toggling for the next 3 s, until the routine arms the trigger again.
    armed = false;
    StartCoroutine(Routine1());
}

System::Collections::IEnumerator* ProximityRoutineTrigger::Routine1() { return Rearm(this); }

// Switches the follower between its two targets, with the global latch as the memory: set means it
// is at rest and goes out next. The latch is shared, so toggles on different objects alternate
// together. It is changed last, after the follower has been found and sent.
void FollowerTargetToggle::Toggle()
{
    const bool latched = StoryGlobals::triggerLatch;
    NamedTargetFollower* follower = FollowerOf(followerObject);
    if (latched)
    {
        follower->SendToDestination();
        StoryGlobals::triggerLatch = false;
    }
    else
    {
        follower->ReturnToRest();
        StoryGlobals::triggerLatch = true;
    }
}

// The two handlers differ only in the flag: true sends the children's followers to rest, false to
// their destinations.
void ChildFollowerRetargeter::EventHandler1() { RetargetChildren(this, true); }
void ChildFollowerRetargeter::EventHandler2() { RetargetChildren(this, false); }

ORVANE_CLASS(ProximityRandomTrigger, "", "ProximityRandomTrigger", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(playCue4, kOrvaneFieldPublic);
    ORVANE_FIELD(playCue28, kOrvaneFieldPublic);
    ORVANE_FIELD(playCue20, kOrvaneFieldPublic);
    ORVANE_FIELD(playCue25, kOrvaneFieldPublic);
    ORVANE_FIELD(playCue35, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(triggered, kOrvaneFieldPublic);
    // The quoted name is what the runtime looks up, so SetUp and Tick can be renamed in C++ but
    // these strings have to stay.
    ORVANE_METHOD("Awake", &ProximityRandomTrigger::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximityRandomTrigger::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ProximityRandomTrigger::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ProximityLookAt, "", "ProximityLookAt", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waitForApproach, kOrvaneFieldPublic);
    ORVANE_FIELD(approachDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(approacher, kOrvaneFieldPublic);
    ORVANE_FIELD(lookTarget, kOrvaneFieldPublic);
    ORVANE_METHOD("Update", &ProximityLookAt::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &ProximityLookAt::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ProximitySpawner, "", "ProximitySpawner", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waitForApproach, kOrvaneFieldPublic);
    ORVANE_FIELD(approachDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(approacher, kOrvaneFieldPublic);
    ORVANE_FIELD(prefab, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnAtOrigin, kOrvaneFieldPublic);
    ORVANE_FIELD(pending, kOrvaneFieldPublic);
    // Registered as the constructor so that pending is already true on a newly created component.
    ORVANE_METHOD(".ctor", &ProximitySpawner::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximitySpawner::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &ProximitySpawner::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(DistanceProbe, "", "DistanceProbe", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(distance, kOrvaneFieldPublic);
    ORVANE_METHOD("Update", &DistanceProbe::Tick, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ProximityAnimator, "", "ProximityAnimator", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(actor, kOrvaneFieldPublic);
    ORVANE_FIELD(subject, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(busy, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &ProximityAnimator::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximityAnimator::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ProximityAnimator::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ProximityFader, "", "ProximityFader", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(overlayObject, kOrvaneFieldPublic);
    ORVANE_FIELD(rotatorObject, kOrvaneFieldPublic);
    ORVANE_FIELD(distance, kOrvaneFieldPublic);
    ORVANE_FIELD(done, kOrvaneFieldPublic);
    ORVANE_METHOD("Update", &ProximityFader::Tick, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ProximityRoutineTrigger, "", "ProximityRoutineTrigger", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(toggleObject, kOrvaneFieldPublic);
    ORVANE_FIELD(leaveDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(distance, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(armed, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &ProximityRoutineTrigger::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximityRoutineTrigger::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &ProximityRoutineTrigger::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ProximityRoutineTrigger::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(FollowerTargetToggle, "", "FollowerTargetToggle", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(followerObject, kOrvaneFieldPublic);
    ORVANE_METHOD("Toggle", &FollowerTargetToggle::Toggle, kOrvaneInstance, kOrvaneNotVirtual);
}

// Has no fields to register, since it works purely on the children of its own transform.
ORVANE_CLASS(ChildFollowerRetargeter, "", "ChildFollowerRetargeter", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("EventHandler1", &ChildFollowerRetargeter::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler2", &ChildFollowerRetargeter::EventHandler2, kOrvaneInstance, kOrvaneNotVirtual);
}
