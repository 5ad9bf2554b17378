/*
 * Declares a Behaviour type that adds no state of its own, and its registration function.
 */
#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Captures its surroundings for reflections.
class ReflectionProbe : public Behaviour
{
    DECLARE_OBJECT_CLASS(ReflectionProbe, Behaviour)
public:
    explicit ReflectionProbe(MemLabelId label) : Behaviour(label) {}
};

void RegisterReflectionProbeType();
