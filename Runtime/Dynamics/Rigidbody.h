#pragma once

#include "Runtime/BaseClasses/Component.h"

// Puts its game object under the physics simulation.
class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component)
public:
    explicit Rigidbody(MemLabelId label) : Component(label) {}
};

void RegisterRigidbodyType();
