#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector3f.h"

// What LOD bookkeeping keys a camera by.
struct CameraLODParameters
{
    uint32_t cullingMask = 0;
    InstanceID cameraInstanceID = 0;
    int32_t reserved = 0;
};

enum CameraPropertiesFlags : uint32_t
{
    kCameraPropertiesCullLights = 1u << 2,
    kCameraPropertiesCullProbes = 1u << 3,
    kCameraPropertiesStereo = 1u << 4,
};

// Everything the culling jobs, LOD selection and shadow culling need of one camera, filled once
// per culling pass on the main thread (Camera::FillCameraProperties) and read by jobs after.
struct CameraProperties
{
    CullingParameters common;                 // planes, layer distances, LOD parameters
    float farDistance = 0.0f;
    int32_t reservedWord = 0;
    uint32_t flags = 0;                       // CameraPropertiesFlags
    CameraLODParameters lodParameters;
    float stereoSeparation = 0.0f;
    Matrix4x4f stereoWorldToCamera = Matrix4x4f::identity;
    Matrix4x4f stereoProjection = Matrix4x4f::identity;
    uint32_t cullingMask = 0;
    uint64_t sceneCullingMask = 0x8000000000000000ull;
    Rectf pixelViewport;
    Vector3f viewDirection {0.0f, 0.0f, 1.0f};
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float aspect = 1.0f;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f clipToWorld = Matrix4x4f::identity;
    Vector3f up {0.0f, 1.0f, 0.0f};
    Vector3f right {1.0f, 0.0f, 0.0f};
    Vector3f forward {0.0f, 0.0f, -1.0f};     // the world direction of the camera's -z
    Vector3f eulerAngles {0.0f, 0.0f, 0.0f};
    float pixelScale = 0.0f;                  // world size of one pixel at distance 1
    Vector3f velocity {0.0f, 0.0f, 0.0f};
    Matrix4x4f lodMatrix = Matrix4x4f::identity;           // a standard world-to-clip for LOD selection
    Matrix4x4f standardProjection = Matrix4x4f::identity;
    float shadowDistance = 0.0f;
    Plane shadowCullPlanes[6];
    Plane cameraPlanes[6];
    float layerCullDistances[32] = {};
    uint8_t layerCullSpherical = 0;
    Matrix4x4f stereoWorldToClip[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    int32_t cameraType = 0;
};

// What shadow culling keeps of a camera's culling pass.
struct ShadowCullingRecord
{
    CameraProperties properties;
    const CullingParameters* parameters = nullptr;
    int32_t shadowProjection = 0;
};

// The six planes of the LOD matrix with the far plane pulled in to the shadow distance.
void CalculateShadowCullPlanes(CameraProperties& properties);
