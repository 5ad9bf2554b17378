/*
 * Turns screen points into points on the plane of a rect, hands hit tests and pixel adjustment to
 * native bindings, and mirrors or transposes layout values through a hierarchy of rects. The
 * conversions build on one another: the local one calls the world one, which takes its ray from
 * ScreenPointToRay and intersects it with the plane. Both zero their output first, so a false
 * result still leaves a defined value. The layout functions handle children before the rect they
 * were given.
 */
#include "managed/engine-api/ui/RectTransformUtility.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Plane.h"
#include "managed/engine-api/ui/Canvas.h"

namespace
{
using VorelEngine::Canvas;
using VorelEngine::Rect;
using VorelEngine::RectTransform;
using VorelEngine::Vector2;

// Each pointer is passed to OrvaneInternalCall together with the full name of its binding, so the
// signature here has to match the native function registered under that name.
bool (*s_PointInRectangle)(Vector2*, RectTransform*, VorelEngine::Camera*) = nullptr;
void (*s_PixelAdjustPoint)(Vector2*, VorelEngine::Transform*, Canvas*, Vector2*) = nullptr;
void (*s_PixelAdjustRect)(RectTransform*, Canvas*, Rect*) = nullptr;

// Each child that is exactly a rect transform, the child count read afresh at every step.
template<class Visit>
void ForEachRectChild(RectTransform* rect, Visit&& visit)
{
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
    {
        VorelEngine::Transform* child = rect->GetChild(i);
        // The class has to match exactly. A plain transform is skipped, and rects below it are not
        // reached either.
        if (child != nullptr && child->klass == OrvaneClassOf<RectTransform>())
            visit(static_cast<RectTransform*>(child));
    }
}

// Screen points of overlay canvases are cast from this far in front of the canvas plane.
constexpr float kOverlayRayDistance = 100.0f;
}

namespace VorelEngine
{
OrvaneArrayOf<Vector3>* RectTransformUtility::s_Corners = nullptr;

void RectTransformUtility::cctor() { s_Corners = OrvaneNewArrayOf<Vector3>(4); }

bool RectTransformUtility::PointInRectangle(Vector2 screenPoint, RectTransform* rect, Camera* camera)
{
    return OrvaneInternalCall(s_PointInRectangle,
        "VorelEngine.RectTransformUtility::PointInRectangle_Injected(VorelEngine.Vector2&,VorelEngine.RectTransform,VorelEngine.Camera)")(
        &screenPoint, rect, camera);
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* element, Canvas* canvas)
{
    Vector2 result {};
    OrvaneInternalCall(s_PixelAdjustPoint,
        "VorelEngine.RectTransformUtility::PixelAdjustPoint_Injected(VorelEngine.Vector2&,VorelEngine.Transform,VorelEngine.Canvas,VorelEngine.Vector2&)")(
        &point, element, canvas, &result);
    return result;
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    Rect result {};
    OrvaneInternalCall(s_PixelAdjustRect,
        "VorelEngine.RectTransformUtility::PixelAdjustRect_Injected(VorelEngine.RectTransform,VorelEngine.Canvas,VorelEngine.Rect&)")(rect, canvas, &result);
    return result;
}

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, Vector2 screenPoint)
{
    if (Object::op_Inequality(camera, nullptr))
        return camera->ScreenPointToRay(ToVector3(screenPoint));
    Ray ray {};
    // The point (10, 20) gives an origin of (10, 20, -100), so a canvas plane at z = 0 is met
    // after 100 units.
    ray.ctor(Vector3 { screenPoint.x, screenPoint.y, -kOverlayRayDistance }, Vector3 { 0.0f, 0.0f, 1.0f });
    return ray;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector3* worldPoint)
{
    *worldPoint = Vector3 { 0.0f, 0.0f, 0.0f };
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    // Unlike a missed plane, a null rect raises; the output has already been zeroed by then.
    if (rect == nullptr)
        OrvaneRaiseNullReference();
    Plane plane {};
    // The normal is the rect's own -z, which for an unrotated rect points back at the overlay ray.
    // The plane has no edges, so a point outside the rectangle still converts.
    plane.ctor(rect->get_rotation() * Vector3 { 0.0f, 0.0f, -1.0f }, rect->get_position());
    float distance = 0.0f;
    if (!plane.Raycast(ray, &distance))
        return false;
    *worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector2* localPoint)
{
    *localPoint = Vector2 { 0.0f, 0.0f };
    Vector3 worldPoint {};
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, &worldPoint))
        return false;
    // A null rect has already raised in the call above. The point lies on the rect's own plane, so
    // its local z is zero apart from rounding and can be dropped.
    const Vector3 local = rect->InverseTransformPoint(worldPoint);
    *localPoint = Vector2 { local.x, local.y };
    return true;
}

void RectTransformUtility::MirrorLayoutAlongAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (Object::op_Equality(rect, nullptr))
        return;
    // Children get keepPositioning as false whatever the caller passed: only the top rect may stay
    // in place, while its contents move to the other side.
    if (recursive)
        ForEachRectChild(rect, [axis](RectTransform* child) { MirrorLayoutAlongAxis(child, axis, false, true); });
    Vector2 pivot = rect->get_pivot();
    // A pivot of 0.25 becomes 0.75. An axis other than 0 or 1 raises here, before this rect is
    // changed.
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Saved because the next line overwrites it. The two anchors trade places so that the minimum
    // stays the smaller one: 0.2..0.5 becomes 0.5..0.8.
    const float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (Object::op_Equality(rect, nullptr))
        return;
    if (recursive)
        ForEachRectChild(rect, [](RectTransform* child) { SwapLayoutAxes(child, false, true); });
    rect->set_pivot(Transpose(rect->get_pivot()));
    // The size is swapped even when the position is kept, since width and height change roles
    // along with the axes.
    rect->set_sizeDelta(Transpose(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(Transpose(rect->get_anchoredPosition()));
    rect->set_anchorMin(Transpose(rect->get_anchorMin()));
    rect->set_anchorMax(Transpose(rect->get_anchorMax()));
}
}

ORVANE_CLASS(VorelEngine::RectTransformUtility, "VorelEngine", "RectTransformUtility", kUIModuleImage, System::Object)
{
    using VorelEngine::RectTransformUtility;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(s_Corners, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&RectTransformUtility::cctor);
}
