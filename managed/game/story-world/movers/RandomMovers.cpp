/*
 * Turns, moves, scales and spawns scene objects through small components that the engine drives by
 * message. SetUp runs on "Awake", draws the random values and starts coroutines; Tick runs on
 * "Update" and writes the transform. The delay coroutines move nothing themselves: they wait, then
 * change a field that the next Tick reads, so the fields are the only link between the two.
 * Wandering and repeated placing have no per-frame step and live wholly in their coroutines. The
 * registrations at the end tie these names to the engine. Some motions scale with frame time,
 * while the swings, the bob and the pulse advance by a fixed amount per frame.
 */
#include "managed/game/story-world/movers/RandomMovers.h"

#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/story-director/StoryGlobals.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// Points along negative x, so a positive angle about it turns the opposite way to one about (1, 0,
// 0). Both the spinner and the orbiter use it, so changing the sign reverses the x motion of both.
constexpr Vector3 kAxisX = { -1.0f, 0.0f, 0.0f };
constexpr Vector3 kAxisY = { 0.0f, 1.0f, 0.0f };
constexpr Vector3 kAxisZ = { 0.0f, 0.0f, 1.0f };

Vector3 PositionOf(GameObject* object)
{
    return Need(object)->get_transform()->get_position();
}

// The hold shared by the members that wait for a trigger object: true when the motion runs this
// frame. A held member is released, in the same frame, once the trigger object is nearer than the
// trigger distance to the point measured from; a distance of 0 or less leaves the release to code.
template<class MeasuredFrom>
bool Released(bool& held, float triggerDistance, GameObject* triggerObject, MeasuredFrom measuredFrom)
{
    // A member that is not held returns before the trigger object or the measuring point is read,
    // so neither has to be set for it.
    if (!held)
        return true;
    // This also returns before the trigger object is read, so a member released by code alone
    // needs none.
    if (triggerDistance <= 0.0f)
        return false;
    // The comparison is strict: with a trigger distance of 3, an object at exactly 3 keeps the
    // hold and one at 2.9 ends it. measuredFrom is a callable so that its point is looked up only
    // when it is needed.
    if (!(Vector3::Distance(PositionOf(triggerObject), measuredFrom()) < triggerDistance))
        return false;
    // held refers to the caller's own field, so the release lasts: the trigger object may walk
    // away again without stopping the motion.
    held = false;
    return true;
}

// Each enabled local axis in the order x, y, z, turned by the angle.
void SpinAxes(Transform* transform, bool x, bool y, bool z, float degrees)
{
    // Turns about different axes do not commute, so another order would give a different pose when
    // more than one axis is enabled.
    if (x)
        transform->Rotate(kAxisX * degrees);
    if (y)
        transform->Rotate(kAxisY * degrees);
    if (z)
        transform->Rotate(kAxisZ * degrees);
}

// Maps 0, 1 and 2 to the first three points and whatever else to the fourth; both callers pass 0
// to 3.
GameObject* WandererPoint(RandomWanderer* self, int32_t index)
{
    switch (index)
    {
    case 0: return self->point1;
    case 1: return self->point2;
    case 2: return self->point3;
    default: return self->point4;
    }
}

// A missing point leaves the wanderer where it is, which lets a scene fill fewer than four points.
// Only the position is taken over, not the rotation.
void JumpTo(RandomWanderer* self, GameObject* point)
{
    if (Game::Alive(point))
        self->get_transform()->set_position(point->get_transform()->get_position());
}

OrvaneCoroutine ReleaseAfterDelay(SlerpRotatorA* self)
{
    co_yield Game::Seconds(self->startDelay);
    self->waiting = false;
}

// Stops the spin by zeroing the rate and not by a flag, so code that writes a new rate afterwards
// sets the object spinning again.
OrvaneCoroutine StopSpinning(RandomAxisSpinner* self)
{
    co_yield Game::Seconds(self->spinDuration);
    self->degreesPerSecond = 0.0f;
}

OrvaneCoroutine StartTurning(RandomTurner* self)
{
    co_yield Game::Seconds(self->turnStartDelay);
    self->turning = true;
}

OrvaneCoroutine StopTurning(RandomTurner* self)
{
    co_yield Game::Seconds(self->turnStopDelay);
    self->turning = false;
}

OrvaneCoroutine VaryPace(RandomTurner* self)
{
    for (;;)
    {
        // The upper bound of the integer range is exclusive, so the wait is a whole number of
        // seconds from 1 to 6.
        co_yield Game::Seconds(static_cast<float>(Random::Range(1, 7)));
        // The current speed decides the next one, so no separate state is kept. A start at 1.0 is
        // not above 1 and goes to 4.0, then 0.5, then 4.0 again.
        self->forwardSpeed = self->forwardSpeed > 1.0f ? 0.5f : 4.0f;
    }
}

OrvaneCoroutine WanderInOrder(RandomWanderer* self)
{
    // Holds the addresses of the waits, not their values, so a wait changed while the wanderer
    // runs counts from the next time it is reached.
    const float* waits[4] = { &self->wait1, &self->wait2, &self->wait3, &self->wait4 };
    while (!self->stopped)
    {
        for (int32_t index = 0; index < 4; ++index)
        {
            // The wait comes before the jump, so the object stays at its scene position for wait1
            // and spends wait2 at the first point.
            co_yield Game::Seconds(*waits[index]);
            JumpTo(self, WandererPoint(self, index));
        }
        // The stop flag is read between cycles, so setting it in the middle of one still lets the
        // remaining points be visited.
        if (self->stopAfterCycle)
            self->stopped = true;
    }
}

OrvaneCoroutine WanderAtRandom(RandomWanderer* self)
{
    while (!self->stopped)
    {
        // The slot is read on every pass of a gated wanderer, so a slot that goes back to 0 halts
        // the jumps again. The draw gives 0 to 3 and may repeat the point the object already
        // stands on.
        if (!(self->progressGated && StoryGlobals::Slot(82) == 0))
            JumpTo(self, WandererPoint(self, Random::Range(0, 4)));
        // A gated wanderer keeps its one-second rhythm after the gate opens, so it then jumps once
        // a second, against once a minute without the gate.
        co_yield Game::Seconds(self->progressGated ? 1.0f : 60.0f);
        // A cycle here is a single pass, not a visit to all four points as in the ordered walk.
        if (self->stopAfterCycle)
            self->stopped = true;
    }
}

OrvaneCoroutine PlaceRepeatedly(RandomPlacer* self)
{
    for (;;)
    {
        // Drawn anew on each pass and stored in the field, so the pauses vary and the scene's own
        // interval is overwritten.
        if (self->randomInterval)
            self->interval = Random::Range(self->intervalMin, self->intervalMax);
        Transform* own = self->get_transform();
        const Vector3 position = own->get_position();
        // Without a range, the object's current world coordinate serves as the offset. It is read
        // again on each pass, so it accumulates: with the anchor at x 10, an object at x 1 goes to
        // 11 and then to 21.
        float dx = position.x;
        float dz = position.z;
        // The minimum alone decides whether there is a range, so 0 to 5 counts as none, while -1
        // to 1 is drawn from.
        if (self->offsetXMin != 0.0f)
            dx = Random::Range(self->offsetXMin, self->offsetXMax);
        if (self->offsetZMin != 0.0f)
            dz = Random::Range(self->offsetZMin, self->offsetZMax);
        const Vector3 anchor = PositionOf(self->anchor);
        // The height always comes from the anchor; the object's own y is dropped at the first
        // placement.
        own->set_position(Vector3 { anchor.x + dx, anchor.y, anchor.z + dz });
        co_yield Game::Seconds(self->interval);
    }
}
}

void SlerpRotatorA::SetUp()
{
    // With no delay the hold is left as the scene set it, so an object configured to wait for its
    // trigger still waits.
    if (!(startDelay > 0.0f))
        return;
    waiting = true;
    StartCoroutine(Routine1());
}

void SlerpRotatorA::Tick()
{
    // The distance is measured from the separate anchor, not from the object that swings, unlike
    // in the other members that can be held.
    if (!Released(waiting, triggerDistance, triggerObject, [this] { return PositionOf(triggerAnchor); }))
        return;
    if (pingPong)
    {
        // The direction changes only once progress has passed an end, so it overshoots by up to a
        // step. With a step of 0.25 it runs 1.0, 1.25, 1.0 and, at the other end, 0, -0.25, 0.
        // Slerp clamps the fraction, so the object rests at the end pose for those frames.
        progress += direction == 0 ? step : -step;
        if (progress > 1.0f)
            direction = 1;
        if (progress < 0.0f)
            direction = 0;
    }
    else if (progress < 1.0f)
    {
        // Reaching the end and holding there are separate frames: with a step of 0.25 the fourth
        // frame arrives at 1.0 and the fifth sets the hold.
        progress += step;
    }
    else
    {
        // The swing holds at its end until code releases it again.
        waiting = true;
        // Turns off the release by distance; otherwise a trigger object still standing near the
        // anchor would end the hold in the next frame. Code that clears the hold must also set
        // progress back below 1, or the next Tick lands here again.
        triggerDistance = 0.0f;
    }
    // Both poses are read again each frame, so a pose that moves during the swing is followed.
    get_transform()->set_rotation(Quaternion::Slerp(Need(fromPose)->get_rotation(), Need(toPose)->get_rotation(), progress));
}

System::Collections::IEnumerator* SlerpRotatorA::Routine1() { return ReleaseAfterDelay(this); }

void SlerpRotatorB::Tick()
{
    // Once done, the target's rotation is no longer written, which leaves other code free to turn
    // it.
    if (phase > 1)
        return;
    progress += phase == 0 ? step : -step;
    Need(target)->get_transform()->set_rotation(Quaternion::Slerp(Need(fromPose)->get_rotation(), Need(toPose)->get_rotation(), progress));
    // Passing 1 starts the way back in the next frame. With a step of 0.25 the way out takes five
    // frames to 1.25 and the way back six to -0.25, where a replay then begins.
    if (phase == 0 && progress > 1.0f)
        phase = 1;
    if (phase == 1 && progress < 0.0f)
        phase = 2;
}

void PivotOrbiter::Tick()
{
    Transform* own = get_transform();
    if (!Released(waitForTrigger, triggerDistance, triggerObject, [own] { return own->get_position(); }))
        return;
    // Scaled by frame time, so 90 degrees a second makes a quarter turn in a second at whatever
    // frame rate.
    const float angle = degreesPerSecond * Time::get_deltaTime();
    if (orbitX)
        own->RotateAround(Need(pivot)->get_position(), kAxisX, angle);
    if (orbitY)
        own->RotateAround(Need(pivot)->get_position(), kAxisY, angle);
    if (orbitZ)
        own->RotateAround(Need(pivot)->get_position(), kAxisZ, angle);
}

void SineOscillator::SetUp()
{
    // Replaces the phase set in the scene, so objects with equal settings do not bob in step.
    phase = Random::get_value();
}

void SineOscillator::Tick()
{
    Transform* own = get_transform();
    if (!Released(waitForTrigger, triggerDistance, triggerObject, [own] { return own->get_position(); }))
        return;
    // Returns before the phase advances, so the bob pauses without losing its place.
    if (!Game::Alive(anchor))
        return;
    // The sine takes radians. At frequency 1 and 0.01 per frame a full bob lasts about 628 frames;
    // at frequency 3, about 209.
    const float offset = Mathf::Sin(phase * frequency) * amplitude;
    const Vector3 around = anchor->get_position();
    const Vector3 position = own->get_position();
    // An axis that is not moved is written back with the object's own value, so another script can
    // still drive it.
    nextX = moveX ? around.x + offset : position.x;
    nextY = moveY ? around.y + offset : position.y;
    nextZ = moveZ ? around.z + offset : position.z;
    own->set_position(Vector3 { nextX, nextY, nextZ });
    phase += 0.01f;
}

void RandomAxisSpinner::SetUp()
{
    if (randomStartAngle)
    {
        // The start angle turns at the scene's rate, before a random rate replaces it.
        const int32_t turns = Random::Range(1, 100);
        // The angle is a frame's worth of spin times 1 to 99. At 10 degrees a second and a 1/60 s
        // frame, 60 turns give 10 degrees; a scene rate of 0 gives no start angle at all.
        SpinAxes(get_transform(), spinX, spinY, spinZ, Time::get_deltaTime() * degreesPerSecond * static_cast<float>(turns));
    }
    if (randomSpeed)
        degreesPerSecond = static_cast<float>(Random::Range(22, 222));
    // A held spinner gets no timer here, or its duration would run out during the hold. Its
    // release starts the timer instead, in Tick or in the handler.
    if (!waitForTrigger && spinDuration > 0.0f)
        StartCoroutine(Routine1());
}

void RandomAxisSpinner::Tick()
{
    Transform* own = get_transform();
    // Must be read before Released clears the field: held before and free after marks the one
    // frame in which the timer has to start.
    const bool wasHeld = waitForTrigger;
    if (!Released(waitForTrigger, triggerDistance, triggerObject, [own] { return own->get_position(); }))
        return;
    if (wasHeld && spinDuration > 0.0f)
        StartCoroutine(Routine1());
    SpinAxes(own, spinX, spinY, spinZ, Time::get_deltaTime() * degreesPerSecond);
}

// Starts the timer itself because Tick will find the hold already cleared and so will not see a
// release.
void RandomAxisSpinner::EventHandler1()
{
    waitForTrigger = false;
    if (spinDuration > 0.0f)
        StartCoroutine(Routine1());
}

System::Collections::IEnumerator* RandomAxisSpinner::Routine1() { return StopSpinning(this); }

void RandomTurner::SetUp()
{
    // The delay only sets turning later and does not clear it now, so a turner meant to walk
    // straight at first needs it off in its scene settings.
    if (turnStartDelay > 0.0f)
        StartCoroutine(Routine1());
    else
        turning = true;
    // Counted from set-up, not from the start of turning: a start delay of 0.5 and a stop delay of
    // 1.0 leave half a second of turning.
    if (turnStopDelay > 0.0f)
        StartCoroutine(Routine2());
    if (varySpeed)
        StartCoroutine(Routine3());
}

void RandomTurner::Tick()
{
    Transform* own = get_transform();
    const float dt = Time::get_deltaTime();
    if (turning)
    {
        const Vector3 position = own->get_position();
        const Vector3 toward = PositionOf(target);
        // Arguments in the order x, z give 0 degrees towards positive z and 90 towards positive x;
        // the factor turns radians into degrees. Height is left out, so the turner stays upright
        // when its target is above or below it.
        const float yaw = std::atan2(toward.x - position.x, toward.z - position.z) * 57.29578f;
        // The fraction applies to the angle that remains, so the turn slows as it closes in. At
        // 1/60 s, a turnRate of 3 covers 5 percent of it per frame, and 60 or more faces the
        // target at once.
        own->set_rotation(Quaternion::Slerp(own->get_rotation(), Quaternion::Euler(0.0f, yaw, 0.0f), dt * turnRate));
    }
    // Runs after the turn, so the step follows the new heading; it also runs while turning is off.
    own->Translate(Vector3 { 0.0f, 0.0f, forwardSpeed * dt });
}

System::Collections::IEnumerator* RandomTurner::Routine1() { return StartTurning(this); }
System::Collections::IEnumerator* RandomTurner::Routine2() { return StopTurning(this); }
System::Collections::IEnumerator* RandomTurner::Routine3() { return VaryPace(this); }

void RandomWanderer::SetUp()
{
    // The order is chosen once; changing randomOrder later has no effect on the running coroutine.
    StartCoroutine(randomOrder ? Routine2() : Routine1());
}

System::Collections::IEnumerator* RandomWanderer::Routine1() { return WanderInOrder(this); }
System::Collections::IEnumerator* RandomWanderer::Routine2() { return WanderAtRandom(this); }

// The coroutine runs up to its first wait inside StartCoroutine, so the object is already placed
// when set-up ends.
void RandomPlacer::SetUp()
{
    StartCoroutine(Routine1());
}

System::Collections::IEnumerator* RandomPlacer::Routine1() { return PlaceRepeatedly(this); }

void DirectionalMover::Tick()
{
    Transform* own = get_transform();
    own->Translate(Vector3 { 0.0f, verticalSpeed * Time::get_deltaTime(), 0.0f });
    // Read after the move, so the ceiling and floor tests below see this frame's height.
    Vector3 position = own->get_position();
    if (ceilingHeight > 0.0f && position.y > ceilingHeight)
    {
        position.y = resetHeight;
        own->set_position(position);
    }
    // Grows per frame, not per second, and only when strictly below -5: a speed of -5 stays
    // constant, while -6 becomes -7, then -8.
    if (verticalSpeed < -5.0f)
        verticalSpeed -= 1.0f;
    // The speed test keeps an object that rises from below -2 from being replaced.
    if (Game::Alive(spawnPrefab) && verticalSpeed < 0.0f && position.y < -2.0f)
    {
        Object::Instantiate(spawnPrefab, position, own->get_rotation());
        // An inactive object gets no more Ticks, so a fall spawns one copy. The object is hidden,
        // not destroyed, and can be activated again.
        get_gameObject()->SetActive(false);
    }
}

void RandomPoseSpawner::SetUp()
{
    GameObject* prefabs[3] = { prefab1, prefab2, prefab3 };
    Transform* points[3] = { spawnPoint1, spawnPoint2, spawnPoint3 };
    // Prefab and point are drawn independently, which allows nine pairings. The second draw
    // overwrites this one, so lastRoll ends as the index of the point.
    lastRoll = Random::Range(0, 3);
    chosenPrefab = prefabs[lastRoll];
    lastRoll = Random::Range(0, 3);
    chosenPoint = points[lastRoll];
    // The point gives only the position; the copy takes its rotation from the spawner.
    Object::Instantiate(chosenPrefab, Need(chosenPoint)->get_position(), get_transform()->get_rotation());
}

void RandomChildActivator::SetUp()
{
    Transform* own = get_transform();
    // Without children the range is empty and the draw gives 0; GetChild below then fails with an
    // out-of-bounds error.
    const int32_t shown = Random::Range(0, own->get_childCount());
    System::Collections::IEnumerator* children = own->GetEnumerator();
    // Hides all the children before one is shown, so the result does not depend on which were
    // active in the scene.
    while (children->MoveNext())
        OrvaneCast<Transform>(children->get_Current())->get_gameObject()->SetActive(false);
    own->GetChild(shown)->get_gameObject()->SetActive(true);
}

void PositionSetterA::Tick()
{
    Transform* own = get_transform();
    const Vector3 toward = PositionOf(target);
    own->set_position(Vector3 { toward.x, own->get_position().y, toward.z });
}

void PositionSetterB::Tick()
{
    if (Game::Alive(target))
        get_transform()->set_position(target->get_transform()->get_position());
}

void RandomScaler::SetUp()
{
    if (randomPhase)
        phase = Random::get_value();
}

void RandomScaler::Tick()
{
    // The absolute value folds the negative half of the wave upwards, so the scale never drops
    // below baseScale and pulses twice per sine period. A base of 1 and an amplitude of 0.2 give
    // 1.0 to 1.2.
    const float scale = std::fabs(Mathf::Sin(phase * frequency) * amplitude) + baseScale;
    phase += 0.01f;
    get_transform()->set_localScale(Vector3 { scale, scale, scale });
}

// Set-ups answer the engine's first message; per-frame steps that do nothing are no message, so
// they cost no frame.
#define MOVER_SETUP(Type) ORVANE_METHOD("Awake", &Type::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
#define MOVER_TICK(Type) ORVANE_METHOD("Update", &Type::Tick, kOrvaneInstance, kOrvaneNotVirtual);
#define MOVER_HANDLER(Type) ORVANE_METHOD("EventHandler1", &Type::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
// Pastes the number into both the registered name and the member, so MOVER_ROUTINE(RandomTurner,
// 2) registers "Routine2" for RandomTurner::Routine2.
#define MOVER_ROUTINE(Type, n) ORVANE_METHOD("Routine" #n, &Type::Routine##n, kOrvaneInstance, kOrvaneNotVirtual);

// The fields here and in the registrations below are listed in the order in which their structs
// declare them.
ORVANE_CLASS(SlerpRotatorA, "", "SlerpRotatorA", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waiting, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerAnchor, kOrvaneFieldPublic);
    ORVANE_FIELD(startDelay, kOrvaneFieldPublic);
    ORVANE_FIELD(fromPose, kOrvaneFieldPublic);
    ORVANE_FIELD(toPose, kOrvaneFieldPublic);
    ORVANE_FIELD(step, kOrvaneFieldPublic);
    ORVANE_FIELD(pingPong, kOrvaneFieldPublic);
    ORVANE_FIELD(progress, kOrvaneFieldPublic);
    ORVANE_FIELD(direction, kOrvaneFieldPublic);
    MOVER_SETUP(SlerpRotatorA)
    MOVER_TICK(SlerpRotatorA)
    MOVER_HANDLER(SlerpRotatorA)
    MOVER_ROUTINE(SlerpRotatorA, 1)
}
// Its SetUp is empty, so no "Awake" entry is made; the same holds for the other types registered
// without MOVER_SETUP.
ORVANE_CLASS(SlerpRotatorB, "", "SlerpRotatorB", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(fromPose, kOrvaneFieldPublic);
    ORVANE_FIELD(toPose, kOrvaneFieldPublic);
    ORVANE_FIELD(step, kOrvaneFieldPublic);
    ORVANE_FIELD(progress, kOrvaneFieldPublic);
    ORVANE_FIELD(phase, kOrvaneFieldPublic);
    MOVER_TICK(SlerpRotatorB)
}
ORVANE_CLASS(PivotOrbiter, "", "PivotOrbiter", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waitForTrigger, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(pivot, kOrvaneFieldPublic);
    ORVANE_FIELD(orbitX, kOrvaneFieldPublic);
    ORVANE_FIELD(orbitY, kOrvaneFieldPublic);
    ORVANE_FIELD(orbitZ, kOrvaneFieldPublic);
    ORVANE_FIELD(degreesPerSecond, kOrvaneFieldPublic);
    MOVER_TICK(PivotOrbiter)
    MOVER_HANDLER(PivotOrbiter)
}
ORVANE_CLASS(SineOscillator, "", "SineOscillator", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waitForTrigger, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(moveX, kOrvaneFieldPublic);
    ORVANE_FIELD(moveY, kOrvaneFieldPublic);
    ORVANE_FIELD(moveZ, kOrvaneFieldPublic);
    ORVANE_FIELD(anchor, kOrvaneFieldPublic);
    ORVANE_FIELD(amplitude, kOrvaneFieldPublic);
    ORVANE_FIELD(frequency, kOrvaneFieldPublic);
    ORVANE_FIELD(phase, kOrvaneFieldPublic);
    ORVANE_FIELD(nextX, kOrvaneFieldPublic);
    ORVANE_FIELD(nextY, kOrvaneFieldPublic);
    ORVANE_FIELD(nextZ, kOrvaneFieldPublic);
    MOVER_SETUP(SineOscillator)
    MOVER_TICK(SineOscillator)
    MOVER_HANDLER(SineOscillator)
}
ORVANE_CLASS(RandomAxisSpinner, "", "RandomAxisSpinner", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waitForTrigger, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(degreesPerSecond, kOrvaneFieldPublic);
    ORVANE_FIELD(spinX, kOrvaneFieldPublic);
    ORVANE_FIELD(spinY, kOrvaneFieldPublic);
    ORVANE_FIELD(spinZ, kOrvaneFieldPublic);
    ORVANE_FIELD(randomStartAngle, kOrvaneFieldPublic);
    ORVANE_FIELD(randomSpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(spinDuration, kOrvaneFieldPublic);
    MOVER_SETUP(RandomAxisSpinner)
    MOVER_TICK(RandomAxisSpinner)
    MOVER_HANDLER(RandomAxisSpinner)
    MOVER_ROUTINE(RandomAxisSpinner, 1)
}
ORVANE_CLASS(RandomTurner, "", "RandomTurner", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(forwardSpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(turnRate, kOrvaneFieldPublic);
    ORVANE_FIELD(turnStartDelay, kOrvaneFieldPublic);
    ORVANE_FIELD(turnStopDelay, kOrvaneFieldPublic);
    ORVANE_FIELD(varySpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(turning, kOrvaneFieldPublic);
    MOVER_SETUP(RandomTurner)
    MOVER_TICK(RandomTurner)
    MOVER_ROUTINE(RandomTurner, 1)
    MOVER_ROUTINE(RandomTurner, 2)
    MOVER_ROUTINE(RandomTurner, 3)
}
// Has no "Update" entry: after set-up, its coroutine alone moves the object.
ORVANE_CLASS(RandomWanderer, "", "RandomWanderer", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(point1, kOrvaneFieldPublic);
    ORVANE_FIELD(wait1, kOrvaneFieldPublic);
    ORVANE_FIELD(point2, kOrvaneFieldPublic);
    ORVANE_FIELD(wait2, kOrvaneFieldPublic);
    ORVANE_FIELD(point3, kOrvaneFieldPublic);
    ORVANE_FIELD(wait3, kOrvaneFieldPublic);
    ORVANE_FIELD(point4, kOrvaneFieldPublic);
    ORVANE_FIELD(wait4, kOrvaneFieldPublic);
    ORVANE_FIELD(randomOrder, kOrvaneFieldPublic);
    ORVANE_FIELD(progressGated, kOrvaneFieldPublic);
    ORVANE_FIELD(stopAfterCycle, kOrvaneFieldPublic);
    ORVANE_FIELD(stopped, kOrvaneFieldPublic);
    MOVER_SETUP(RandomWanderer)
    MOVER_ROUTINE(RandomWanderer, 1)
    MOVER_ROUTINE(RandomWanderer, 2)
}
ORVANE_CLASS(RandomPlacer, "", "RandomPlacer", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(anchor, kOrvaneFieldPublic);
    ORVANE_FIELD(interval, kOrvaneFieldPublic);
    ORVANE_FIELD(randomInterval, kOrvaneFieldPublic);
    ORVANE_FIELD(intervalMin, kOrvaneFieldPublic);
    ORVANE_FIELD(intervalMax, kOrvaneFieldPublic);
    ORVANE_FIELD(offsetXMin, kOrvaneFieldPublic);
    ORVANE_FIELD(offsetXMax, kOrvaneFieldPublic);
    ORVANE_FIELD(offsetZMin, kOrvaneFieldPublic);
    ORVANE_FIELD(offsetZMax, kOrvaneFieldPublic);
    MOVER_SETUP(RandomPlacer)
    MOVER_ROUTINE(RandomPlacer, 1)
}
ORVANE_CLASS(DirectionalMover, "", "DirectionalMover", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(resetHeight, kOrvaneFieldPublic);
    ORVANE_FIELD(verticalSpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(ceilingHeight, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    MOVER_TICK(DirectionalMover)
}
ORVANE_CLASS(RandomPoseSpawner, "", "RandomPoseSpawner", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(prefab1, kOrvaneFieldPublic);
    ORVANE_FIELD(prefab2, kOrvaneFieldPublic);
    ORVANE_FIELD(prefab3, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint1, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint2, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint3, kOrvaneFieldPublic);
    ORVANE_FIELD(lastRoll, kOrvaneFieldPublic);
    ORVANE_FIELD(chosenPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(chosenPoint, kOrvaneFieldPublic);
    MOVER_SETUP(RandomPoseSpawner)
}
ORVANE_CLASS(RandomChildActivator, "", "RandomChildActivator", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    MOVER_SETUP(RandomChildActivator)
}
ORVANE_CLASS(PositionSetterA, "", "PositionSetterA", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    MOVER_TICK(PositionSetterA)
}
ORVANE_CLASS(PositionSetterB, "", "PositionSetterB", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    MOVER_TICK(PositionSetterB)
}
ORVANE_CLASS(RandomScaler, "", "RandomScaler", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(baseScale, kOrvaneFieldPublic);
    ORVANE_FIELD(frequency, kOrvaneFieldPublic);
    ORVANE_FIELD(amplitude, kOrvaneFieldPublic);
    ORVANE_FIELD(phase, kOrvaneFieldPublic);
    ORVANE_FIELD(randomPhase, kOrvaneFieldPublic);
    MOVER_SETUP(RandomScaler)
    MOVER_TICK(RandomScaler)
}
