#pragma once

#include "Runtime/BaseClasses/Component.h"

// Position, rotation and scale of a game object in its hierarchy.
class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component)
public:
    explicit Transform(MemLabelId label) : Component(label) {}
};

void RegisterTransformType();
