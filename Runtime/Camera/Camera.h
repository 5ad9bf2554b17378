#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Renders the scene from a point of view into a target.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    explicit Camera(MemLabelId label) : Behaviour(label) {}

    // An enabled camera on an active game object is one of the render manager's cameras.
    void AddToManager() override;
    void RemoveFromManager() override;
};

// The built-in tag of the main camera's game object.
enum { kMainCameraTag = 5 };

// The first enabled Camera (or subclass) on the active game objects tagged kMainCameraTag, in
// the order of the tagged active-object list; null when none.
Camera* FindMainCamera();

void RegisterCameraType();
