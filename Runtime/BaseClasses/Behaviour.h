#pragma once

#include "Runtime/BaseClasses/Component.h"

// A component that can be enabled and disabled.
class Behaviour : public Component
{
    DECLARE_OBJECT_CLASS(Behaviour, Component)
public:
    explicit Behaviour(MemLabelId label) : Component(label) {}
};

void RegisterBehaviourType();
