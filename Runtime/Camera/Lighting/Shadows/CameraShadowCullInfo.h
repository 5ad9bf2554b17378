#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

class Camera;
class Shader;

// What shadow culling, the shadow set-up and the render loops need of one camera render. Filled
// once per render before any light is culled for shadows; read-only after, from any thread.
struct CameraShadowCullInfo
{
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f clipToWorld = Matrix4x4f::identity;      // frustum corners
    Matrix4x4f worldToClip = Matrix4x4f::identity;      // caster depth for sorting
    Matrix4x4f stereoWorldToClip[2] = {Matrix4x4f::identity, Matrix4x4f::identity};   // stereo cameras only
    Matrix4x4f projection = Matrix4x4f::identity;
    Vector3f position {0.0f, 0.0f, 0.0f};
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    uint8_t stereo = 0;
    uint8_t orthographic = 0;
    Plane viewPlanes[6];
    Plane shadowPlanes[6];                     // near at the shadow near distance, far at the shadow distance
    Vector3f cullingSphereCentre {0.0f, 0.0f, 0.0f};
    float cullingSphereRadius = 1e15f;
    float cullingSphereRadiusSquared = 1e30f;
    uint8_t sphereCulling = 0;
    float shadowDistance = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float shadowNearDistance = 0.0f;
    float fieldOfView = 60.0f;                 // degrees
    float shadowDistanceOverFar = 0.0f;
    float layerCullDistances[32] = {};         // 0: no limit
    uint8_t layerCullSpherical = 0;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;
    const void* cullingContext = nullptr;      // the camera's culling parameters and scene
};

// Sets the culling sphere from the camera values already in info. With sphere culling the sphere
// sits ahead of the camera (further for narrow views) and reaches the shadow distance; without it
// the sphere holds everything.
void CalculateShadowCullingSphere(CameraShadowCullInfo& info, bool sphereCulling);

// Fills info from the camera for a render whose shadows reach shadowDistance (at most the far
// plane).
void FillCameraShadowCullInfo(const Camera& camera, Shader* replacementShader, int32_t replacementTag, const void* cullingContext, bool sphereCulling, float shadowDistance, CameraShadowCullInfo& info);

// "_LightShadowData": (1 - strength, far / distance, and the scale and offset that fade shadows out
// over the last fifth of the distance before fadeDistance); no fade when fadeDistance is not
// positive.
Vector4f ComputeShadowFadeParams(float cameraFarPlane, float strength, float shadowDistance, float fadeDistance);

// "vorel_ShadowFadeCenterAndType": the culling sphere centre and 1 with sphere culling, else 0; the
// shadow distance and the distance shadows fade out at.
Vector4f GetShadowFadeCenterAndType(const CameraShadowCullInfo& info, float* shadowDistance, float* fadeDistance);
