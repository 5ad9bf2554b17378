#pragma once

#include "Runtime/BaseClasses/Component.h"

// Base of the constraints between two bodies.
class Joint : public Component
{
    DECLARE_OBJECT_CLASS(Joint, Component)
public:
    explicit Joint(MemLabelId label) : Component(label) {}
};

void RegisterJointType();
