/*
 * Moves an object towards its current stop each frame, while either a coroutine or a distance
 * check in Tick picks that stop. Both go through Take, which writes currentTarget and currentSpeed
 * as a pair for Tick to read. SetUp takes stop 1 before any other step, so a held mover has a
 * target too. The coroutine can be started by SetUp, by the trigger test in Tick or by StartRoute,
 * but not in arrival mode.
 */
#include "managed/game/story-world/movers/WaypointMover.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/services/logging/Debug.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// Pointers to members let one index reach the separately named fields of a stop on any mover; the
// table itself holds no state of an object.
struct StopFields
{
    GameObject* WaypointMover::*waypoint;
    float WaypointMover::*speed;
    float WaypointMover::*wait;
};

#define WAYPOINT_STOP(n) { &WaypointMover::waypoint##n, &WaypointMover::speed##n, &WaypointMover::wait##n }
// Entry k - 1 belongs to stop k: Waypoint(3) reads kStops[2], which names waypoint3. Callers must
// keep k within 1 ... 8.
constexpr StopFields kStops[WaypointMover::kStopCount] = { WAYPOINT_STOP(1), WAYPOINT_STOP(2), WAYPOINT_STOP(3), WAYPOINT_STOP(4),
    WAYPOINT_STOP(5), WAYPOINT_STOP(6), WAYPOINT_STOP(7), WAYPOINT_STOP(8) };
#undef WAYPOINT_STOP

Vector3 PositionOf(GameObject* object)
{
    return Need(object)->get_transform()->get_position();
}

// Target and speed change together, so Tick does not move towards one stop at the speed of
// another. Presence is not tested here.
void Take(WaypointMover* self, int32_t k)
{
    self->currentTarget = self->Waypoint(k);
    self->currentSpeed = self->Speed(k);
}

void DrawLine(Vector3 from, Vector3 to)
{
    // DrawRay takes a direction, not an end point, hence the difference.
    Debug::DrawRay(from, to - from, Color::get_yellow());
}

// One run of the timed route. A missing stop is skipped after its wait; a route that does not
// loop clears routeActive at its end, so every later run ends at once.
OrvaneCoroutine TimedRoute(WaypointMover* self)
{
    // The flag is read only between laps: clearing it during a lap lets that lap finish.
    while (self->routeActive)
    {
        Take(self, 1);
        co_yield Game::Seconds(self->wait1);
        for (int32_t k = 2; k <= WaypointMover::kStopCount; ++k)
        {
            // With stop 3 missing and waits of 1 s, stop 2 stays the target from 1 s to 3 s, and
            // then stop 4 is taken.
            if (Game::Alive(self->Waypoint(k)))
                Take(self, k);
            co_yield Game::Seconds(self->Wait(k));
        }
        // Reached after wait8, so the last stop gets its full wait. The flag belongs to the mover,
        // so clearing it also ends any other run after its current lap.
        if (!self->loopRoute)
            self->routeActive = false;
    }
}
}

GameObject* WaypointMover::Waypoint(int32_t k) { return this->*kStops[k - 1].waypoint; }
float WaypointMover::Speed(int32_t k) { return this->*kStops[k - 1].speed; }
float WaypointMover::Wait(int32_t k) { return this->*kStops[k - 1].wait; }

void WaypointMover::ctor()
{
    // TimedRoute tests this on entry; if it were false, the first run would end before taking a
    // stop.
    routeActive = true;
}

void WaypointMover::SetUp()
{
    Take(this, 1);
    if (!waitForStart && !advanceOnArrival)
        StartCoroutine(Routine1());
}

void WaypointMover::Tick()
{
    Transform* own = get_transform();
    const Vector3 position = own->get_position();
    // Read before the hold is tested, so a held mover needs a present target as well; otherwise
    // the step ends here.
    const Vector3 target = PositionOf(currentTarget);
    DrawLine(position, target);
    // The route's lines join present stops only: a gap in the route must not stop the mover.
    for (int32_t k = 1; k < kStopCount; ++k)
    {
        if (Game::Alive(Waypoint(k)) && Game::Alive(Waypoint(k + 1)))
            DrawLine(Waypoint(k)->get_transform()->get_position(), Waypoint(k + 1)->get_transform()->get_position());
    }

    // The distance is tested first, so triggerObject may stay unset while triggerDistance is 0.
    if (waitForStart && triggerDistance > 0.0f && Vector3::Distance(PositionOf(triggerObject), position) < triggerDistance)
    {
        // Cleared before the start so that the trigger fires once; the code then falls through and
        // the mover moves in this same frame.
        waitForStart = false;
        if (!advanceOnArrival)
            StartCoroutine(Routine1());
    }
    if (waitForStart)
        return;

    if (advanceOnArrival && Vector3::Distance(target, position) < 0.1f)
    {
        bool advanced = false;
        // After Take the target equals Waypoint(k + 1), so without the flag the next pass would
        // match again and run on through the route in one frame. If one object serves as two
        // stops, the lower number matches.
        for (int32_t k = 1; k < kStopCount && !advanced; ++k)
        {
            if (Object::op_Equality(currentTarget, Waypoint(k)) && Game::Alive(Waypoint(k + 1)))
            {
                Take(this, k + 1);
                advanced = true;
            }
        }
        // Only stop 8 wraps: a looping arrival route that lacks it ends at its last reachable
        // stop.
        if (!advanced && Object::op_Equality(currentTarget, waypoint8) && Game::Alive(waypoint1) && loopRoute)
            Take(this, 1);
    }
    // Looks up currentTarget again because the block above may have changed it. MoveTowards does
    // not overshoot, so the mover comes to rest exactly on the stop.
    own->set_position(Vector3::MoveTowards(position, PositionOf(currentTarget), currentSpeed * Time::get_deltaTime()));
}

void WaypointMover::StartRoute()
{
    waitForStart = false;
    // In arrival mode Tick does the advancing, so clearing the hold is enough. After a finished
    // timed route the new run sees routeActive false and takes no stop.
    if (!advanceOnArrival)
        StartCoroutine(Routine1());
}

System::Collections::IEnumerator* WaypointMover::Routine1() { return TimedRoute(this); }

// The runtime finds methods by the names given here: Awake runs SetUp and Update runs Tick, so
// renaming a C++ method must leave the string alone.
ORVANE_CLASS(WaypointMover, "", "WaypointMover", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waitForStart, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(currentTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(advanceOnArrival, kOrvaneFieldPublic);
    ORVANE_FIELD(loopRoute, kOrvaneFieldPublic);
#define WAYPOINT_STOP_FIELDS(n)                      \
    ORVANE_FIELD(waypoint##n, kOrvaneFieldPublic);   \
    ORVANE_FIELD(speed##n, kOrvaneFieldPublic);      \
    ORVANE_FIELD(wait##n, kOrvaneFieldPublic);
    WAYPOINT_STOP_FIELDS(1)
    WAYPOINT_STOP_FIELDS(2)
    WAYPOINT_STOP_FIELDS(3)
    WAYPOINT_STOP_FIELDS(4)
    WAYPOINT_STOP_FIELDS(5)
    WAYPOINT_STOP_FIELDS(6)
    WAYPOINT_STOP_FIELDS(7)
    WAYPOINT_STOP_FIELDS(8)
#undef WAYPOINT_STOP_FIELDS
    ORVANE_FIELD(currentSpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(routeActive, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &WaypointMover::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &WaypointMover::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &WaypointMover::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StartRoute", &WaypointMover::StartRoute, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &WaypointMover::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
