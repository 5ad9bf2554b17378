#pragma once
// Keeps a character's line box readable wherever the camera stands: after every frame's moves it
// rescales the box so that its size on screen stays within a range of the size it has at a usual
// viewing distance (not huge near the camera, not tiny far off), and shifts it so that it stays
// inside the screen. It goes on the box object that the narration overlay places and shows; the
// box stands upright, its half extents at its scene scale given below.
#include "managed/game/GameScript.h"

struct LineBoxFitter : VorelEngine::MonoBehaviour
{
    static constexpr float kViewingDistance = 11.0f;  // along the view, where the box shows at its scene size
    static constexpr float kSmallest = 0.8f;          // of that size on screen, at most this much smaller
    static constexpr float kLargest = 1.25f;          // and at most this much larger
    static constexpr float kHalfWidth = 1.3f;         // world units at the scene scale, a little over the boards
    static constexpr float kHalfHeight = 0.7f;
    static constexpr float kMarginPixels = 12.0f;

    VorelEngine::Vector3 sceneScale;   // run time: the scale the scene gave the box
    VorelEngine::Vector3 placed;       // run time: where the box was put, before any shift
    VorelEngine::Vector3 written;      // run time: the position this component last set
    bool started;                      // run time

    // The scale factor that brings a box at this depth along the view within the range.
    static float ScaleAtDepth(float depth);
    void Fit();
};
