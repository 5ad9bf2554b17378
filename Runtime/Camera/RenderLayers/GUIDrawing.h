#pragma once

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"

// The drawing state the immediate-mode GUI sets before it draws: the matrix from GUI
// coordinates to clip space (and back) and the pixel size of the target, used to snap GUI
// rectangles to whole pixels. Main thread only.

// Stores copies of the GUI clip matrix and its inverse (both identity at start).
void SetGUIClipMatrices(const Matrix4x4f& guiToClip, const Matrix4x4f& clipToGUI);
const Matrix4x4f& GetGUIClipMatrix();
const Matrix4x4f& GetGUIInverseClipMatrix();

// Snapping is off while either component is 0 or less.
void SetGUIScreenSize(const Vector2f& size);
Vector2f GetGUIScreenSize();

// The GUI point whose pixel is the nearest whole pixel of point; pixel receives that pixel.
// Without a screen size both are the point unchanged.
Vector2f GUIPointToPixelSnapped(const Vector2f& point, Vector2f& pixel);
// Snaps both corners; pixel receives the pixel rectangle built the same way.
Rectf GUIRectToPixelSnapped(const Rectf& rect, Rectf& pixel);

// The device viewport from a rectangle in pixels, rounded to whole pixels.
void SetGUIViewport(const Rectf& pixels);
