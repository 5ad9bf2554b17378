#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// A light source in the scene.
class Light : public Behaviour
{
    DECLARE_OBJECT_CLASS(Light, Behaviour)
public:
    explicit Light(MemLabelId label) : Behaviour(label) {}
};

void RegisterLightType();
