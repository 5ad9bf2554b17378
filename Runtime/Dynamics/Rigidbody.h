#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Dynamics/PhysicsBodyNode.h"

// Puts its game object under the physics simulation.
class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component)
public:
    explicit Rigidbody(MemLabelId label) : Component(label) { m_BodyNode.rigidbody = this; }

    // The body as the physics step sees it.
    PhysicsBodyNode& GetBodyNode() { return m_BodyNode; }

private:
    PhysicsBodyNode m_BodyNode;
};

void RegisterRigidbodyType();
