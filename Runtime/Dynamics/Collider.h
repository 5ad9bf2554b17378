#pragma once

#include "Runtime/BaseClasses/Component.h"

// Base of the physics shapes.
class Collider : public Component
{
    DECLARE_OBJECT_CLASS(Collider, Component)
public:
    explicit Collider(MemLabelId label) : Component(label) {}
};

void RegisterColliderType();
