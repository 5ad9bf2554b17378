#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Renders the scene from a point of view into a target.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    explicit Camera(MemLabelId label) : Behaviour(label) {}
};

void RegisterCameraType();
