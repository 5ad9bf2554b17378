#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace PhysicsKit
{
class Shape;
}
class Collider;
class Rigidbody;

// One contact point of a reported shape pair, as the kit saw it from side A.
struct ContactEntry
{
    Collider* colliderA;
    Collider* colliderB;
    Vector3f point;
    Vector3f normal;  // from B towards A
    float separation;
};

// A reported shape pair: the parameter of "OnCollisionEnter", "OnCollisionStay" and
// "OnCollisionExit". Made during the step's fetch and destroyed by the same step's dispatch.
struct Collision
{
    int32_t events = 0;    // the kit's pair events: 4 touch found, 8 persists, 16 lost
    uint8_t flipped = 0;   // 1 while the record is sent to side B
    Rigidbody* bodyA = nullptr;  // null for a static actor
    Rigidbody* bodyB = nullptr;
    Collider* colliderA = nullptr;  // null once destroyed before the dispatch
    Collider* colliderB = nullptr;
    Vector3f impulse;           // sum of the points' impulses
    Vector3f relativeVelocity;  // A's linear velocity minus B's
    dynamic_array<ContactEntry> contacts { kMemPhysics };
};

// A trigger pair found (4) or lost (16) in the step. A side is null when its collider was
// destroyed while inside; the other side still hears of the loss.
struct TriggerRecord
{
    int32_t status;
    Collider* trigger;
    Collider* other;
    PhysicsKit::Shape* triggerShape;  // the kit's shapes of the pair, which key the pair maps
    PhysicsKit::Shape* otherShape;
};

// The managed value type "ContactPoint", laid out bit for bit.
struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderInstanceID;
    int32_t otherColliderInstanceID;
    float separation;
};
static_assert(sizeof(ScriptingContactPoint) == 36);

// The managed "Collision" a handler receives: it describes the other side of the record, seen
// from the receiving side. Null without the physics module's managed classes.
ScriptingObjectPtr CreateManagedCollision(const Collision& record);
