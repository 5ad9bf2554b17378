#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2f.h"

struct Matrix4x4f;

namespace UI
{
class Canvas;

// Size of a display in pixels: the display's rendering size for 0 < display < display count,
// otherwise the screen's size.
Vector2f GetDisplaySize(int32_t display);

// Sizes, centres and scales a root screen-space canvas to its display or its camera's viewport;
// with place, also puts a camera canvas in front of its camera and lays out every child canvas.
// Nested canvases, world-space canvases and canvases without a RectTransform are left alone.
void LayoutScreenSpaceCanvas(Canvas& canvas, bool place);
// Puts a root screen-space-camera canvas at its plane distance in front of its camera, facing
// the way the camera faces; nothing when the canvas' transform is an ancestor of the camera's.
void PlaceCameraCanvas(Canvas& canvas);

// Orthographic projection over the target display's pixels (z -1000..1000) times the root
// canvas' local-to-world matrix.
Matrix4x4f GetOverlayProjection(const Canvas& canvas);
// Projection from GetOverlayProjection, view and world identity, on the current device.
void SetOverlayMatrices(const Canvas& canvas);
}
