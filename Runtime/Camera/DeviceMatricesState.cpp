/*
 * Keeps the device's matrices, its combined view-projection and its frustum plane vectors in step.
 * SetOrtho, shared by the pixel and unit-square projections, writes the matrices first, then has
 * the device combine them, then derives the planes; the DeviceMatricesState destructor follows the
 * same order when it restores. CalculateCullingPlanes stands apart: it fills planes owned by the
 * caller from a camera and leaves the device alone.
 */
#include "Runtime/Camera/DeviceMatricesState.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Vector4f.h"

DeviceMatricesState::DeviceMatricesState(GfxDevice& device)
    : m_Device(device)
    , m_World(device.GetWorldMatrix())
    , m_View(device.GetViewMatrix())
    , m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatricesState::~DeviceMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    m_Device.UpdateViewProjectionMatrix();
    SetupDeviceFrustumPlanes(m_Device);
}

void SetupDeviceFrustumPlanes(GfxDevice& device)
{
    // The index is looked up on the first call and kept. The loop below reaches planes 1 to 5 by
    // adding to it, so the six vectors need consecutive indices.
    static const int32_t firstPlane = GetBuiltinVectorIndex("vorel_CameraWorldClipPlanes0");
    Matrix4x4f worldToClip;
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), &worldToClip);
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    for (int index = 0; index < 6; ++index)
        device.SetBuiltinVector(firstPlane + index, Vector4f(planes[index].normal.x, planes[index].normal.y, planes[index].normal.z, planes[index].distance));
}

namespace
{
void SetOrtho(GfxDevice& device, float left, float right, float bottom, float top, float nearPlane, float farPlane, bool resetView)
{
    Matrix4x4f projection;
    projection.SetOrtho(left, right, bottom, top, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    if (resetView)
        device.SetViewMatrix(Matrix4x4f::identity);
    device.UpdateViewProjectionMatrix();
    SetupDeviceFrustumPlanes(device);
}
}

void SetOrthoProjectionUnitSquare(GfxDevice& device, float nearPlane, float farPlane)
{
    SetOrtho(device, 0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane, true);
}

void SetPixelOrthoProjection(const Rectf& rect, GfxDevice& device, bool resetView)
{
    SetOrtho(device, rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f, resetView);
}

void SetDeviceViewportRect(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(RectfToRectInt(rect));
}

void SetupDisplayPixelViewport(GfxDevice& device, int32_t displayIndex)
{
    const ScreenManager* screen = GetScreenManager();
    const Rectf rect = screen != nullptr ? screen->GetDisplayRect(displayIndex) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    SetDeviceViewportRect(device, rect);
    SetPixelOrthoProjection(rect, device, true);
}

void CalculateCullingPlanes(const Camera& camera, Plane planes[6], const Matrix4x4f& worldToClip, float& baseDistance, bool force, float farDistance)
{
    ExtractProjectionPlanes(worldToClip, planes);
    // With an explicit view the extracted near and far planes stay, and the base is chosen so that
    // base plus farDistance gives back the extracted far distance.
    if (!camera.IsWorldToCameraImplicit() && !force)
    {
        baseDistance = planes[5].distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    Vector3f backward(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float length = Magnitude(backward);
    // An axis of almost no length cannot be normalized, so a fixed -z takes its place.
    backward = length > 1e-5f ? backward / length : Vector3f(0.0f, 0.0f, -1.0f);
    const float along = Dot(position, backward);
    // A camera at z = 10 whose backward axis is (0, 0, -1) has along = -10. With near 0.3 the near
    // plane gets normal +z and distance -10.3; with farDistance 50 the far plane starts at 10,
    // which is also baseDistance, and ends at 60.
    planes[4] = Plane(-backward, along - camera.GetNear());
    planes[5] = Plane(backward, -along);
    baseDistance = -along;
    planes[5].distance += farDistance;
}
