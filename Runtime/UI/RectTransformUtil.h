#pragma once

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// Snapping of UI coordinates to whole pixels of a pixel-perfect screen-space canvas, and the
// point-in-rectangle test of the event system.

// The point, in the element's space, moved onto the pixel grid; unchanged unless there is an
// element and a canvas, the canvas is not world space, its root's scale factor is not 0 and it
// is pixel perfect.
Vector2f PixelAdjustPoint(const Vector2f& point, const Transform* element, const Canvas* canvas);
// The element's rect with each edge moved onto the pixel grid under the same conditions;
// (0, 0, 0, 0) without an element.
Rectf PixelAdjustRect(RectTransform* element, const Canvas* canvas);
// The rect transform of the canvas's game object; null without either.
RectTransform* GetCanvasRectTransform(const Canvas& canvas);
// Whether a screen point lies on the element's rectangle: through the camera's ray when one is
// given, else in the world's x-y plane, edges included.
bool PointInRectangle(const Vector2f& screenPoint, RectTransform* element, const Camera* camera);
}
