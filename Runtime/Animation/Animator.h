#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Plays an animator controller on its game object.
class Animator : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animator, Behaviour)
public:
    explicit Animator(MemLabelId label) : Behaviour(label) {}
};

void RegisterAnimatorType();
