#pragma once
// Components that steer a view or an orientation every frame: the two-finger pinch zoom of the
// main camera, whose field of view is kept across scenes; the facer that turns its object about
// the vertical towards a target in range unless its character walks; and a mouse-and-keyboard
// fly camera.
#include "managed/game/GameScript.h"

struct PinchZoom : VorelEngine::MonoBehaviour
{
    float zoomSpeed;  // degrees of field of view per pixel of change in finger distance

    void SetUp();
    void Tick();
};

struct TargetFacer : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;  // set and cleared by story code
    float range;                      // turns only while the target is nearer
    float turnSpeed;                  // interpolation rate per second
    bool limitYaw;                    // keeps the heading within -140 ... -120 degrees
    bool held;                        // the character on this object walks; recomputed each frame

    void SetUp() {}
    void Tick();
};

struct FreeLookCamera : VorelEngine::MonoBehaviour
{
    bool lockCursor;
    float lookSensitivity;  // degrees per unit of look input
    float moveSpeed;        // units per second
    float smoothing;        // rotation interpolation rate per second
    float yaw;              // degrees
    float pitch;            // degrees, within -90 ... 90

    void ctor();
    void SetUp();
    void Tick();
};
