#pragma once

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"

// The shadow culling record of a camera at the origin looking down -z (60 degrees, aspect 1,
// clip 0.3 to 100) that casts shadows to 30.
inline CameraShadowCullInfo MakeShadowTestCullInfo()
{
    CameraShadowCullInfo cullInfo;
    cullInfo.projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    cullInfo.worldToClip = cullInfo.projection;
    InvertMatrixGaussJordan(cullInfo.worldToClip, &cullInfo.clipToWorld);
    ExtractProjectionPlanes(cullInfo.worldToClip, cullInfo.viewPlanes);
    ExtractProjectionPlanes(cullInfo.worldToClip, cullInfo.shadowPlanes);
    cullInfo.shadowPlanes[5] = Plane(Vector3f(0.0f, 0.0f, 1.0f), 30.0f);
    cullInfo.nearPlane = cullInfo.shadowNearDistance = 0.3f;
    cullInfo.farPlane = 100.0f;
    cullInfo.shadowDistance = 30.0f;
    return cullInfo;
}

// A hard-shadowed light at (0, 5, -10) pointing straight down (its up axis along +z); the caller
// holds its one reference.
inline SharedLightData* NewShadowTestLight()
{
    SharedLightData* light = NewObjectWithLabel<SharedLightData>(kMemTempAlloc, kMemTempAlloc);
    light->localToWorld.SetAxesAndPosition(Vector3f(0.0f, 5.0f, -10.0f), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    light->localToWorld.InvertAffine(&light->worldToLight);
    light->shadows.type = 1;
    return light;
}
