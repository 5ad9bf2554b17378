/*
 * Sets forces, torques and velocities on the rigid body of the component's own object and
 * registers the components with the managed runtime. The tables at the end bind SetUp to Awake
 * and, for the scatter, Tick to Update, which is how the engine comes to call them. The body has
 * to be present when the object wakes: Need raises a null reference otherwise, and the rest of
 * that set-up is skipped.
 */
#include "managed/game/story-world/movers/PhysicsPushers.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/physics/Rigidbody.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// The integer form of Range leaves out its upper end, so (2, 10) gives 2 to 9. The draw is made on
// integers and only then widened to float.
float WholeNumber(int32_t from, int32_t to)
{
    return static_cast<float>(Random::Range(from, to));
}

// Waits before it pushes, so the first push comes 16 s after the start and not together with the
// set-up force.
OrvaneCoroutine PushEvery16Seconds(PhysicsImpulse* self)
{
    for (;;)
    {
        co_yield Game::Seconds(16.0f);
        Need(self->body)->AddForce(Vector3 { 100.0f, 0.0f, 100.0f });
    }
}
}

void PhysicsPush::SetUp()
{
    body = GetComponent<Rigidbody>();
    Need(body)->AddForce(Vector3 { forceX, forceY, forceZ });
    body->AddTorque(Vector3 { torqueX, torqueY, torqueZ });
}

void PhysicsScatter::SetUp()
{
    if (!keepMotion)
    {
        speed = WholeNumber(2, 10);
        spin = WholeNumber(2, 10);
        Rigidbody* body = Need(GetComponent<Rigidbody>());
        // The random vector has a length of at most 1, so the drawn speed is an upper limit: with
        // 9 the body starts at anything from 0 to 9.
        body->set_velocity(Random::get_insideUnitSphere() * speed);
        body->set_angularVelocity(Random::get_insideUnitSphere() * spin);
    }
    if (scatterOnStart)
        Scatter();
    if (lifetime > 0.0f)
        Object::Destroy(get_gameObject(), lifetime);
}

void PhysicsScatter::Tick()
{
    // An inactive object gets no more updates, so nothing here shows it again, even if it is moved
    // back up.
    if (get_transform()->get_position().y < -150.0f)
        get_gameObject()->SetActive(false);
}

void PhysicsScatter::Scatter()
{
    Rigidbody* body = Need(GetComponent<Rigidbody>());
    // The draws follow a fixed order, force before torque and x, y, z within each; another order
    // would give other throws from the same random state.
    const float x = WholeNumber(-100, 100);
    const float y = WholeNumber(0, 300);
    const float z = WholeNumber(-100, 100);
    body->AddForce(Vector3 { x, y, z });
    const float torqueX = WholeNumber(0, 100);
    const float torqueY = WholeNumber(0, 100);
    const float torqueZ = WholeNumber(0, 100);
    body->AddTorque(Vector3 { torqueX, torqueY, torqueZ });
}

void PhysicsImpulse::SetUp()
{
    body = GetComponent<Rigidbody>();
    Need(body)->AddForce(Vector3 { startImpulse, 0.0f, startImpulse });
    // Comes after the Need check, so without a body the exception leaves set-up first and the
    // repeating push never starts.
    StartCoroutine(Routine1());
}

void PhysicsImpulse::Push()
{
    Need(body)->AddForce(Vector3 { pushImpulse, 0.0f, pushImpulse });
}

System::Collections::IEnumerator* PhysicsImpulse::Routine1() { return PushEvery16Seconds(this); }

ORVANE_CLASS(PhysicsPush, "", "PhysicsPush", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(forceX, kOrvaneFieldPublic);
    ORVANE_FIELD(forceY, kOrvaneFieldPublic);
    ORVANE_FIELD(forceZ, kOrvaneFieldPublic);
    ORVANE_FIELD(torqueX, kOrvaneFieldPublic);
    ORVANE_FIELD(torqueY, kOrvaneFieldPublic);
    ORVANE_FIELD(torqueZ, kOrvaneFieldPublic);
    ORVANE_FIELD(body, kOrvaneFieldPublic);
    // Tick is not registered, so this component has no work per frame.
    ORVANE_METHOD("Awake", &PhysicsPush::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(PhysicsScatter, "", "PhysicsScatter", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(lifetime, kOrvaneFieldPublic);
    ORVANE_FIELD(keepMotion, kOrvaneFieldPublic);
    ORVANE_FIELD(scatterOnStart, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(spin, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &PhysicsScatter::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &PhysicsScatter::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Scatter", &PhysicsScatter::Scatter, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(PhysicsImpulse, "", "PhysicsImpulse", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(startImpulse, kOrvaneFieldPublic);
    ORVANE_FIELD(pushImpulse, kOrvaneFieldPublic);
    ORVANE_FIELD(body, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &PhysicsImpulse::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Push", &PhysicsImpulse::Push, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &PhysicsImpulse::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
