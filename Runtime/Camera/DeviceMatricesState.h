#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"

class Camera;
class GfxDevice;
struct Plane;

// Saves the device's world, view and projection matrices and puts them back when it goes out of
// scope (projection, view, then world), re-deriving the device's frustum planes.
class DeviceMatricesState
{
public:
    explicit DeviceMatricesState(GfxDevice& device);
    ~DeviceMatricesState();
    DeviceMatricesState(const DeviceMatricesState&) = delete;
    DeviceMatricesState& operator=(const DeviceMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The six planes of the device's projection x view into "vorel_CameraWorldClipPlanes0".."5".
void SetupDeviceFrustumPlanes(GfxDevice& device);
// Projection over the unit square (0..1 both ways) with an identity view.
void SetOrthoProjectionUnitSquare(GfxDevice& device, float nearPlane, float farPlane);
// Projection over a pixel rectangle, depth -1..100; the view becomes identity when asked.
void SetPixelOrthoProjection(const Rectf& rect, GfxDevice& device, bool resetView);
// The device viewport from a float rectangle, rounded as pixel rectangles are.
void SetDeviceViewportRect(GfxDevice& device, const Rectf& rect);
// Viewport and pixel projection over a display's rectangle (the screen's).
void SetupDisplayPixelViewport(GfxDevice& device, int32_t displayIndex);

// The camera's culling planes from worldToClip. Unless the camera's view is explicit (and force is
// clear), the near and far planes are rebuilt from its position and axis; baseDistance receives
// the distance that per-layer cull distances are added to, and the far plane is moved out by
// farDistance.
void CalculateCullingPlanes(const Camera& camera, Plane planes[6], const Matrix4x4f& worldToClip, float& baseDistance, bool force, float farDistance);
