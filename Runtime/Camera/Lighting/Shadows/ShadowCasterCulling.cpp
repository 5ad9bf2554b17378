#include "Runtime/Camera/Lighting/Shadows/ShadowCasterCulling.h"

#include <cmath>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
constexpr int kFrustumNearPlane = 4;
constexpr int kFrustumFarPlane = 5;
// Side planes in ring order: neighbours in the ring share a frustum edge.
constexpr int kFrustumSideRing[4] = {0, 2, 1, 3};

// Each frustum plane's axis in normalised device coordinates.
const Vector3f kFrustumPlaneAxes[6] = {
    Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f),
    Vector3f(0.0f, -1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
    Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, 1.0f),
};

// The index of a frustum corner, given as a point of the clip cube, in GetFrustumCorners' order.
int FrustumCornerIndex(const Vector3f& ndc)
{
    static const int kFaceOrder[2][2] = {{0, 3}, {1, 2}};   // by x, then y
    return (ndc.z > 0.0f ? 4 : 0) + kFaceOrder[ndc.x > 0.0f][ndc.y > 0.0f];
}

struct EdgePlaneBuilder
{
    const Plane* planes;
    bool directional;
    const Vector3f& light;
    Vector3f corners[8];

    EdgePlaneBuilder(bool orthographic, const Plane* framePlanes, const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, bool isDirectional, const Vector3f& lightVector, float nearScale, float farScale)
        : planes(framePlanes), directional(isDirectional), light(lightVector)
    {
        GetFrustumCorners(clipToWorld, corners);
        if (orthographic)
            return;
        // A perspective frustum is pulled in to the part the casters are culled for.
        for (int i = 0; i < 8; ++i)
            corners[i] = cameraPosition + (i < 4 ? nearScale : farScale) * (corners[i] - cameraPosition);
    }

    const Vector3f& Corner(const Vector3f& ndc) const { return corners[FrustumCornerIndex(ndc)]; }

    // The plane through the edge shared by planes a and b, bounded by plane c, that contains the
    // light; false when the edge or the light makes it degenerate.
    bool Build(int a, int b, int c, Plane* out) const
    {
        const Vector3f edgeSum = kFrustumPlaneAxes[a] + kFrustumPlaneAxes[b];
        const Vector3f first = Corner(edgeSum - kFrustumPlaneAxes[c]);
        const Vector3f edge = Corner(edgeSum + kFrustumPlaneAxes[c]) - first;
        const Vector3f outward = planes[a].normal + planes[b].normal;
        Vector3f normal;
        if (directional)
        {
            const float edgeLength = Magnitude(edge);
            const Vector3f direction = edgeLength <= 0.00001f ? Vector3f(0.0f, 0.0f, 0.0f) : edge / edgeLength;
            const Vector3f cross = Cross(direction, light);
            const float length = Magnitude(cross);
            if (length < 0.001f)
                return false;
            normal = cross / length;
        }
        else
        {
            const Vector3f cross = Cross(edge, light - first);
            const float length = Magnitude(cross);
            if (length < 0.00001f)
                return false;
            normal = cross / length;
        }
        if (Dot(normal, outward) < 0.0f)
            normal = -normal;
        *out = Plane(normal, -Dot(normal, first));
        return true;
    }
};
}

int BuildShadowCasterCullingPlanes(bool orthographic, const Plane cameraShadowPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector, Plane outPlanes[kMaxShadowCasterCullingPlanes], const uint8_t planeFlags[6], float nearScale, float farScale)
{
    const bool directional = lightType == kLightDirectional;
    Plane planes[6];
    bool faces[6];
    bool usable[6];
    int count = 0;
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = cameraShadowPlanes[i];
        if (directional)
        {
            faces[i] = Dot(planes[i].normal, lightVector) < 0.0f;
            usable[i] = true;
        }
        else
        {
            const float lightDistance = Dot(planes[i].normal, lightVector) + planes[i].distance;
            faces[i] = lightDistance > -0.01f;
            usable[i] = !faces[i] || lightDistance >= 0.01f;
            // A light just outside the plane: the plane moves through the light so the light's
            // own casters are kept.
            if (faces[i] && lightDistance < 0.0f)
                planes[i].distance -= lightDistance;
        }
        if (faces[i] && planeFlags[i] == 0 && count < kMaxShadowCasterCullingPlanes)
            outPlanes[count++] = planes[i];
    }

    const EdgePlaneBuilder builder(orthographic, planes, clipToWorld, cameraPosition, directional, lightVector, nearScale, farScale);
    const auto silhouette = [&](int a, int b) { return faces[a] != faces[b] && usable[a] && usable[b]; };
    for (int i = 0; i < 4 && count < kMaxShadowCasterCullingPlanes; ++i)
    {
        const int a = kFrustumSideRing[i], b = kFrustumSideRing[(i + 1) % 4];
        if (planeFlags[a] == 0 && silhouette(a, b) && builder.Build(a, b, kFrustumFarPlane, &outPlanes[count]))
            ++count;
    }
    for (int capPlane = kFrustumNearPlane; capPlane <= kFrustumFarPlane; ++capPlane)
    {
        if (planeFlags[capPlane] != 0)
            continue;
        for (int i = 0; i < 4 && count < kMaxShadowCasterCullingPlanes; ++i)
        {
            const int side = kFrustumSideRing[i];
            if (silhouette(capPlane, side) && builder.Build(capPlane, side, kFrustumSideRing[(i + 1) % 4], &outPlanes[count]))
                ++count;
        }
    }
    return count;
}
