/*
 * Fits root screen-space canvases to a display or a camera viewport and builds the matrices for
 * drawing overlays. LayoutScreenSpaceCanvas sets size and scale, and hands the position and
 * rotation of a camera canvas to PlaceCameraCanvas when asked to place it. GetOverlayProjection
 * uses the same display size as the layout, so canvas units and pixels agree when
 * SetOverlayMatrices loads it on the device. The canvas must therefore be laid out before its
 * overlay matrices are taken.
 */
#include "Runtime/UI/CanvasLayout.h"

#include <cmath>

#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/Display/Displays.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransformUtil.h"

namespace UI
{
namespace
{
bool DiffersFrom(const Vector3f& a, const Vector3f& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

// Compares components, not orientations: q and -q turn a vector the same way but count as
// different here.
bool DiffersFrom(const Quaternionf& a, const Quaternionf& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}
}

Vector2f GetDisplaySize(int32_t display)
{
    int32_t width = 0;
    int32_t height = 0;
    // Display 0, an index out of range and a display whose record cannot be read all fall through
    // to the screen's size.
    if (display > 0 && display < VorelDisplayCount() && DisplayRecordAt(display, &width, &height))
        return Vector2f(static_cast<float>(width), static_cast<float>(height));
    const ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
}

void LayoutScreenSpaceCanvas(Canvas& canvas, bool place)
{
    const int32_t storedMode = canvas.GetRenderMode();
    RectTransform* rect = GetCanvasRectTransform(canvas);
    if ((storedMode == kRenderModeScreenSpaceOverlay || storedMode == kRenderModeScreenSpaceCamera) && rect != nullptr && canvas.IsRootCanvas())
    {
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        const float scale = canvas.GetScaleFactor();
        // The stored mode admits the canvas, but the effective mode picks the branch: a
        // camera-mode canvas whose effective mode differs is sized to its display.
        Camera* camera = canvas.GetEffectiveRenderMode() == kRenderModeScreenSpaceCamera ? canvas.GetWorldCamera() : nullptr;
        Vector2f size;
        float localScale = scale;
        if (camera != nullptr)
        {
            const Rectf viewport = camera->GetScreenViewportRect();
            size = Vector2f(viewport.width, viewport.height);
            if (viewport.height != 0.0f && !std::isnan(viewport.height))
                localScale = scale * camera->GetFrustumSizeAtDistance(canvas.GetPlaneDistance()).y / viewport.height;
        }
        else
            size = GetDisplaySize(canvas.GetTargetDisplay());

        // Dividing by the factor cancels the scaling: 1024 pixels at factor 2 make 512 units,
        // which scale 2 stretches back to 1024.
        rect->SetSizeDelta(Vector2f(size.x / scale, size.y / scale));
        const Vector3f scaleVector(localScale, localScale, localScale);
        if (camera != nullptr)
        {
            if (DiffersFrom(rect->GetLocalScale(), scaleVector))
                rect->SetLocalScale(scaleVector);
            if (place)
                PlaceCameraCanvas(canvas);
        }
        else
        {
            // The pivot is the rect's middle, so half the display size centres it: (512, 384) on
            // 1024 by 768.
            rect->SetLocalPosition(Vector3f(size.x * 0.5f, size.y * 0.5f, 0.0f));
            rect->SetLocalRotation(Quaternionf::identity);
            rect->SetLocalScale(scaleVector);
            rect->SyncAnchoredPositionFromLocalPosition(true);
        }
        rect->QueueHierarchyChanges();
    }
    if (!place)
        return;
    for (Canvas* child : canvas.GetChildCanvases())
        LayoutScreenSpaceCanvas(*child, true);
}

void PlaceCameraCanvas(Canvas& canvas)
{
    if (!canvas.IsRootCanvas() || canvas.GetEffectiveRenderMode() != kRenderModeScreenSpaceCamera)
        return;
    Camera* camera = canvas.GetWorldCamera();
    RectTransform* rect = GetCanvasRectTransform(canvas);
    if (camera == nullptr || rect == nullptr || camera->GetGameObjectPtr() == nullptr)
        return;
    Transform* cameraTransform = camera->GetGameObject().QueryTransform();
    // Moving a canvas that holds its own camera would move the camera too, and the target would
    // run ahead at every placement.
    if (cameraTransform == nullptr || cameraTransform == rect || cameraTransform->IsChildOf(*rect))
        return;

    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform->GetPositionAndRotation(cameraPosition, cameraRotation);
    const Vector3f direction = camera->GetLensShiftOffset();
    const Vector3f target = cameraPosition + RotateVectorByQuat(cameraRotation, direction * canvas.GetPlaneDistance());
    bool changed = false;
    // The limit is on the squared distance, so shifts up to 1e-5 units are ignored and do not
    // dirty the transform.
    if (SqrMagnitude(target - rect->GetPosition()) > 1e-10f)
    {
        rect->SetPosition(target);
        changed = true;
    }
    if (DiffersFrom(rect->GetRotation(), cameraRotation))
    {
        rect->SetRotation(cameraRotation);
        changed = true;
    }
    if (changed)
        rect->UpdateIfTransformChanged(true);
}

Matrix4x4f GetOverlayProjection(const Canvas& canvas)
{
    const Vector2f size = GetDisplaySize(canvas.GetTargetDisplay());
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, size.x, 0.0f, size.y, -1000.0f, 1000.0f);
    const GameObject* gameObject = canvas.GetRootCanvas().GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform != nullptr)
        projection.MultiplyInPlace(transform->GetLocalToWorldMatrix());
    return projection;
}

void SetOverlayMatrices(const Canvas& canvas)
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(GetOverlayProjection(canvas));
    device.UpdateViewProjectionMatrix();
    // The root canvas' matrix is already part of the projection; a world matrix on top would apply
    // it twice.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
}
}
