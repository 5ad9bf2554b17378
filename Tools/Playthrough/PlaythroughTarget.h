#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Math/Geometry/Rect.h"

// Where a playthrough taps an object: a point of the host screen, in pixels from its top left.
struct PlaythroughTapPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

class Transform;
struct Vector3f;

// The active object of that name; "PARENT > CHILD" names an active object CHILD anywhere below
// the active object PARENT (labels of one kind under each character). Null when there is none.
Transform* FindPlaythroughObject(const std::string& name);

// The screen point of the active object of that name (as FindPlaythroughObject takes it). A UI object (a rect transform under a
// canvas) is tapped at the fraction (fx, fy) of its rect, from its bottom left; any other object
// at its collider's centre, else its position, moved by the world offset when one is given,
// through the main camera (the camera tagged so, else the one on the object "Main Camera"). False,
// with the cause naming the object, when there is no such object or main camera, when a UI object
// is given an offset, when the point lies off screen or behind the camera, or when the camera's
// ray through it first meets another object's collider (which the cause names too). The colliders
// of the object, of its children and of the objects it lies under count as its own (a figure's
// bone is tapped on the figure's shape); a point without a collider of its own (an object without
// one, or an offset point) may lie in front of whatever else the ray meets.
bool FindPlaythroughTapPoint(const std::string& objectName, float fx, float fy, PlaythroughTapPoint& point, std::string& error,
    const Vector3f* worldOffset = nullptr);

// A screen point where the main camera's ray first meets a collider of an object tagged "Ground"
// about two units from the world point (tried on four sides of it): where a ground hold beside
// the player walks it. False when no side offers one.
bool FindPlaythroughGroundPoint(const Vector3f& beside, PlaythroughTapPoint& point);

// The screen point of a world point through the main camera, in pixels from the screen's top
// left. False when there is no main camera or the point lies behind it or off screen.
bool FindPlaythroughScreenPoint(const Vector3f& world, PlaythroughTapPoint& point);

// Where a ray straight down from the world point first meets a collider (the ground under it);
// false when it meets none.
bool FindPlaythroughGroundBelow(const Vector3f& from, Vector3f& ground);

// The screen rectangle, in pixels from the bottom left, that the active UI object of that name
// covers on an overlay canvas. False, with the cause, when there is no such object or it lies on
// no overlay canvas.
bool FindPlaythroughScreenRect(const std::string& objectName, Rectf& rect, std::string& error);

// The main camera's background colour in 8-bit channels, as the frame shows where nothing draws.
// False when there is no main camera.
bool FindPlaythroughBackground(uint8_t rgb[3]);

// How opaque the canvas groups above the active UI object of that name let it draw (their alphas'
// product, 0 to 1); -1 when there is no such object.
float PlaythroughGroupAlpha(const std::string& objectName);

// Whether the whole of the active object of that name is in view: its tap point is found (as
// FindPlaythroughTapPoint finds it, nothing in front), and every corner of its enabled collider's
// bounds, or without one of its enabled renderer's, lies on screen in front of the main camera.
// False with the cause.
bool IsPlaythroughObjectInView(const std::string& objectName, std::string& error);

// Raises a one-finger touch of that phase (a UITouchPhase value) and tap count at the point
// through the host's scripted touch path, as a finger on the screen would.
void RaisePlaythroughTouch(int phase, const PlaythroughTapPoint& point, int tapCount = 1);
