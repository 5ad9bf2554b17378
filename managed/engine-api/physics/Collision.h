#pragma once
// What a collision handler receives: the other side of a touching pair, with its contact points,
// written by the engine field by field.
#include <cstddef>
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/physics/PhysicsModule.h"

namespace VorelEngine
{
// One contact point, laid out bit for bit as the engine writes it.
struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }
};
static_assert(sizeof(ContactPoint) == 36);

struct Collision : OrvaneObject
{
    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    Component* m_Rigidbody;  // the other side's body; null for a static collider
    Component* m_Collider;   // the other side's collider
    OrvaneArrayOf<ContactPoint>* m_Contacts;

    Vector3 get_impulse() const { return m_Impulse; }
    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    Component* get_rigidbody() const { return m_Rigidbody; }
    Component* get_collider() const { return m_Collider; }
    OrvaneArrayOf<ContactPoint>* get_contacts() const { return m_Contacts; }
};
}
