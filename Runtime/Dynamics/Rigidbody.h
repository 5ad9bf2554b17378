#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

namespace PhysicsKit
{
class RigidDynamic;
}

// Puts its game object under the physics simulation.
class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component)
public:
    explicit Rigidbody(MemLabelId label) : Component(label) {}

    // What colliders read of their body. The body's own operations fill these in.
    // The body's dynamic actor, whose user data is this body; null while the body has none.
    PhysicsKit::RigidDynamic* GetKitActor() const { return m_Actor; }
    // Makes the actor when the body should have one and it is missing.
    void EnsureKitActor() {}
    // Recomputes mass, centre and inertia from the actor's shapes.
    void UpdateMassDistribution() {}
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    bool GetIsKinematic() const { return m_IsKinematic; }

protected:
    PhysicsKit::RigidDynamic* m_Actor = nullptr;
    int32_t m_CollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_IsKinematic = false;
};

void RegisterRigidbodyType();
