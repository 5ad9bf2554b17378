/*
 * Gathers what one camera render gives shadow culling and derives from it the volume and fade
 * values shadows use. FillCameraShadowCullInfo copies the camera's matrices, planes and distances
 * into the struct, then has CalculateShadowCullingSphere derive the sphere from those copies.
 * GetShadowFadeCenterAndType later reads the finished struct, and the fade distance it gives fits
 * the last argument of ComputeShadowFadeParams.
 */
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Camera.h"

void CalculateShadowCullingSphere(CameraShadowCullInfo& info, bool sphereCulling)
{
    info.sphereCulling = sphereCulling ? 1 : 0;
    if (!sphereCulling)
    {
        // The radius is kept small enough that its square, 1e30, still fits in a float.
        info.cullingSphereCentre = Vector3f(0.0f, 0.0f, 0.0f);
        info.cullingSphereRadius = 1e15f;
        info.cullingSphereRadiusSquared = 1e30f;
        return;
    }
    // A 60-degree view with a shadow distance of 30 gives 0.4 x (1 - 60 / 180) = 0.267, so the
    // centre lies 8 ahead and the radius is 22. The clamp keeps a view past 180 degrees from
    // pushing the centre behind the camera.
    const float ahead = info.orthographic ? 0.4f : 0.4f * std::clamp(1.0f - info.fieldOfView / 180.0f, 0.0f, 1.0f);
    const Vector3f forward(-info.cameraToWorld.Get(0, 2), -info.cameraToWorld.Get(1, 2), -info.cameraToWorld.Get(2, 2));
    info.cullingSphereCentre = info.position + forward * (ahead * info.shadowDistance);
    info.cullingSphereRadius = (1.0f - ahead) * info.shadowDistance;
    info.cullingSphereRadiusSquared = info.cullingSphereRadius * info.cullingSphereRadius;
}

void FillCameraShadowCullInfo(const Camera& camera, Shader* replacementShader, int32_t replacementTag, const void* cullingContext, bool sphereCulling, float shadowDistance, CameraShadowCullInfo& info)
{
    info.cameraToWorld = camera.GetCameraToWorldMatrix();
    info.worldToClip = camera.GetWorldToClipMatrix();
    InvertMatrixGaussJordan(info.worldToClip, &info.clipToWorld);
    info.projection = camera.GetProjectionMatrix();
    info.position = camera.GetPosition();
    const RectInt pixels = camera.GetPixelRectInt();
    info.pixelWidth = float(pixels.width);
    info.pixelHeight = float(pixels.height);
    info.stereo = 0;
    info.orthographic = camera.GetOrthographic() ? 1 : 0;
    ExtractProjectionPlanes(info.worldToClip, info.viewPlanes);
    info.nearPlane = camera.GetNear();
    info.farPlane = camera.GetFar();
    info.shadowNearDistance = info.nearPlane;
    info.shadowDistance = shadowDistance;
    info.fieldOfView = camera.GetFov();
    info.shadowDistanceOverFar = info.farPlane > 0.0f ? shadowDistance / info.farPlane : 0.0f;
    std::copy(info.viewPlanes, info.viewPlanes + 6, info.shadowPlanes);
    // Nothing beyond the shadow distance receives shadows.
    const Vector3f forward(-info.cameraToWorld.Get(0, 2), -info.cameraToWorld.Get(1, 2), -info.cameraToWorld.Get(2, 2));
    // A point gives shadowDistance minus its depth along forward, so it counts as inside up to
    // that depth. Only the far plane, index 5, is replaced; the near plane stays the view's, in
    // step with shadowNearDistance.
    info.shadowPlanes[5] = Plane(-forward, Dot(forward, info.position) + shadowDistance);
    std::memcpy(info.layerCullDistances, camera.GetLayerCullDistances(), sizeof(info.layerCullDistances));
    info.layerCullSpherical = camera.GetLayerCullSpherical() ? 1 : 0;
    info.replacementShader = replacementShader;
    info.replacementTag = replacementShader != nullptr ? replacementTag : 0;
    info.cullingContext = cullingContext;
    // Comes last because the sphere is computed from the matrix, position, projection kind, field
    // of view and shadow distance stored above.
    CalculateShadowCullingSphere(info, sphereCulling);
}

Vector4f ComputeShadowFadeParams(float cameraFarPlane, float strength, float shadowDistance, float fadeDistance)
{
    // A scale of 0 makes the fade term the same at every distance, and returning here keeps
    // shadowDistance out of the divisions below.
    if (fadeDistance <= 0.0f)
        return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    // The fade length is a fifth of the shadow distance, not of fadeDistance. With 30 and 25 it is
    // 6, so the fade runs from 19 to 25. A positive fadeDistance needs a shadowDistance above
    // zero.
    const float fadeLength = 0.2f * shadowDistance;
    return Vector4f(1.0f - strength, cameraFarPlane / shadowDistance, 1.0f / fadeLength, -(fadeDistance - fadeLength) / fadeLength);
}

Vector4f GetShadowFadeCenterAndType(const CameraShadowCullInfo& info, float* shadowDistance, float* fadeDistance)
{
    *shadowDistance = info.shadowDistance;
    *fadeDistance = info.sphereCulling ? info.cullingSphereRadius : info.shadowDistance;
    const Vector3f& centre = info.cullingSphereCentre;
    return Vector4f(centre.x, centre.y, centre.z, info.sphereCulling ? 1.0f : 0.0f);
}
