#include "Runtime/UI/RectTransformUtil.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Geometry/Ray.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
// M x (p, 1) with the projective divide; a w too close to 0 gives the origin.
Vector3f TransformProjective(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

float Snap(float value, float origin, float scale)
{
    return origin + std::floor(scale * (value - origin) + 0.5f) / scale;
}

// What snapping needs: the element-to-snapping-canvas matrix, its inverse, the snapping rect's
// origin and the scale factor. False when the point is to stay as it is.
struct PixelGrid
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    Vector2f origin;
    float scale;

    bool Prepare(const Transform* element, const Canvas* canvas)
    {
        if (element == nullptr || canvas == nullptr || canvas->GetEffectiveRenderMode() == kRenderModeWorldSpace)
            return false;
        scale = canvas->GetScaleFactor();
        if (scale == 0.0f || !canvas->GetPixelPerfect())
            return false;
        const Canvas* snapping = canvas;
        while (snapping->GetParentCanvas() != nullptr && snapping->GetParentCanvas()->GetPixelPerfect())
            snapping = snapping->GetParentCanvas();
        RectTransform* rect = GetCanvasRectTransform(*snapping);
        if (rect == nullptr)
            return false;
        const Rectf area = rect->GetRect();
        origin = Vector2f(area.x, area.y);
        MultiplyMatrices4x4(rect->GetWorldToLocalMatrix(), element->GetLocalToWorldMatrix(), &toCanvas);
        InvertMatrixGaussJordan(toCanvas, &fromCanvas);
        return true;
    }

    Vector2f Adjust(const Vector2f& point) const
    {
        Vector3f inCanvas = TransformProjective(toCanvas, Vector3f(point.x, point.y, 0.0f));
        inCanvas.x = Snap(inCanvas.x, origin.x, scale);
        inCanvas.y = Snap(inCanvas.y, origin.y, scale);
        const Vector3f back = TransformProjective(fromCanvas, inCanvas);
        return Vector2f(back.x, back.y);
    }
};

bool InsideQuadByCrossing(const Vector2f& p, const Vector2f* corners)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector2f& a = corners[i];
        const Vector2f& b = corners[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
}

RectTransform* GetCanvasRectTransform(const Canvas& canvas)
{
    const GameObject* gameObject = canvas.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<RectTransform*>(gameObject->QueryComponentByType(&RectTransform::s_TypeRecord)) : nullptr;
}

Vector2f PixelAdjustPoint(const Vector2f& point, const Transform* element, const Canvas* canvas)
{
    PixelGrid grid;
    if (!grid.Prepare(element, canvas))
        return point;
    return grid.Adjust(point);
}

Rectf PixelAdjustRect(RectTransform* element, const Canvas* canvas)
{
    if (element == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf area = element->GetRect();
    PixelGrid grid;
    if (!grid.Prepare(element, canvas))
        return area;
    const float midX = area.x + area.width * 0.5f;
    const float midY = area.y + area.height * 0.5f;
    const Vector2f left = grid.Adjust(Vector2f(area.x, midY));
    const Vector2f bottom = grid.Adjust(Vector2f(midX, area.y));
    const Vector2f right = grid.Adjust(Vector2f(area.x + area.width, midY));
    const Vector2f top = grid.Adjust(Vector2f(midX, area.y + area.height));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* element, const Camera* camera)
{
    if (element == nullptr)
        return false;
    const Rectf area = element->GetRect();
    const Vector3f corners[4] = {
        element->TransformPoint(Vector3f(area.x, area.y, 0.0f)),
        element->TransformPoint(Vector3f(area.x, area.y + area.height, 0.0f)),
        element->TransformPoint(Vector3f(area.x + area.width, area.y + area.height, 0.0f)),
        element->TransformPoint(Vector3f(area.x + area.width, area.y, 0.0f)),
    };
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) || IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    const Vector2f flat[4] = { Vector2f(corners[0].x, corners[0].y), Vector2f(corners[1].x, corners[1].y), Vector2f(corners[2].x, corners[2].y),
        Vector2f(corners[3].x, corners[3].y) };
    if (InsideQuadByCrossing(screenPoint, flat))
        return true;
    for (int i = 0; i < 4; ++i)
    {
        const Vector2f closest = ClosestPointOnSegment2D(screenPoint, flat[i], flat[(i + 1) % 4]);
        if (closest.x == screenPoint.x && closest.y == screenPoint.y)
            return true;
    }
    return false;
}
}
