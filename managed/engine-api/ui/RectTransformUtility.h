#pragma once
// Screen points against UI rectangles, and pixel snapping for pixel-perfect canvases.
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/math/Ray.h"
#include "managed/engine-api/math/Rect.h"

namespace VorelEngine
{
struct Camera;
struct Canvas;
struct RectTransform;

struct RectTransformUtility : OrvaneObject
{
    static OrvaneArrayOf<Vector3>* s_Corners;  // four corners of scratch space, made by the class constructor
    static void cctor();

    // A null camera stands for a screen-space overlay canvas; a null rectangle contains nothing.
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera)
    {
        return PointInRectangle(screenPoint, rect, camera);
    }
    static bool PointInRectangle(Vector2 screenPoint, RectTransform* rect, Camera* camera);
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* element, Canvas* canvas);
    static Rect PixelAdjustRect(RectTransform* rect, Canvas* canvas);

    // Without a camera: from 100 units in front of the screen point, straight along +z.
    static Ray ScreenPointToRay(Camera* camera, Vector2 screenPoint);
    // False, with a zero point, when the ray misses the rectangle's plane. A null rectangle
    // raises NullReferenceException.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector3* worldPoint);
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector2* localPoint);

    // Mirrors the pivot on the axis (0 or 1; another raises the vector index error) and, unless
    // keeping the positioning, the anchored position and the anchors; recursively first every
    // child that is exactly a rect transform, which never keeps its positioning. Null does nothing.
    static void MirrorLayoutAlongAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    // The same with x and y of the pivot and size delta swapped, and unless keeping the
    // positioning of the anchored position and the anchors.
    static void SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
    static Vector2 Transpose(Vector2 value) { return Vector2 { value.y, value.x }; }
};
}
