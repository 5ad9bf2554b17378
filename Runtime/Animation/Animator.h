#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Plays an animator controller on its game object.
class Animator : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animator, Behaviour)
public:
    explicit Animator(MemLabelId label) : Behaviour(label) {}

    // Builds and frees the generic binding name table that clips and animators look names up in.
    static void InitializeClass();
    static void CleanupClass();
};

void RegisterAnimatorType();
