#include "Runtime/Camera/Lighting/Shadows/ShadowCasterCulling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
// A camera at the origin looking down -z, its shadow frustum from 0.3 to 30.
struct ShadowFrustum
{
    bool orthographic = false;
    Matrix4x4f clipToWorld;
    Plane planes[6];
    Vector3f corners[8];

    explicit ShadowFrustum(bool ortho) : orthographic(ortho)
    {
        Matrix4x4f worldToClip;
        if (ortho)
            worldToClip.SetOrtho(-5.0f, 5.0f, -4.0f, 4.0f, 0.3f, 30.0f);
        else
            worldToClip.SetPerspective(60.0f, 1.5f, 0.3f, 30.0f);
        ExtractProjectionPlanes(worldToClip, planes);
        InvertMatrixGaussJordan(worldToClip, &clipToWorld);
        GetFrustumCorners(clipToWorld, corners);
    }

    int Build(int32_t lightType, const Vector3f& light, Plane out[kMaxShadowCasterCullingPlanes], const uint8_t* flags = nullptr) const
    {
        static const uint8_t kNoFlags[6] = {};
        return BuildShadowCasterCullingPlanes(orthographic, planes, clipToWorld, Vector3f(0.0f, 0.0f, 0.0f), lightType, light, out, flags != nullptr ? flags : kNoFlags, 1.0f, 1.0f);
    }
};

float SignedDistance(const Plane& plane, const Vector3f& point) { return Dot(plane.normal, point) + plane.distance; }

// Whatever the planes, nothing inside the shadow frustum may be culled.
void ExpectFrustumKept(const ShadowFrustum& frustum, const Plane* planes, int count)
{
    for (int p = 0; p < count; ++p)
        for (const Vector3f& corner : frustum.corners)
            EXPECT_GE(SignedDistance(planes[p], corner), -1e-3f) << "plane " << p;
}

TEST(ShadowCasterCullingPlanes, DirectionalLightsKeepTheFacingPlanesAndTheSilhouetteEdges)
{
    struct Case { bool orthographic; Vector3f lightForward; int facing; int expected; };
    const Case cases[] = {
        {false, Vector3f(0.0f, 0.0f, -1.0f), 1, 5},   // along the view: the far plane and its four edges
        {true, Vector3f(0.0f, 0.0f, -1.0f), 1, 5},
        {false, Vector3f(1.0f, 0.0f, 0.0f), 1, 5},    // from the side: the right plane and its four edges
        {false, Vector3f(0.0f, 0.0f, 1.0f), 5, 9},    // towards the camera: near and sides, the far edges
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "light (" << c.lightForward.x << ", " << c.lightForward.z << ") ortho " << c.orthographic);
        const ShadowFrustum frustum(c.orthographic);
        Plane planes[kMaxShadowCasterCullingPlanes];
        const int count = frustum.Build(kLightDirectional, c.lightForward, planes);
        ASSERT_EQ(count, c.expected);
        ExpectFrustumKept(frustum, planes, count);
        // Edge planes are parallel to the light so casters up-light of the view are kept.
        for (int p = c.facing; p < count; ++p)
            EXPECT_NEAR(Dot(planes[p].normal, c.lightForward), 0.0f, 1e-4f);
    }
}

TEST(ShadowCasterCullingPlanes, AlongTheViewTheFirstPlaneIsTheFarPlane)
{
    const ShadowFrustum frustum(false);
    Plane planes[kMaxShadowCasterCullingPlanes];
    ASSERT_EQ(frustum.Build(kLightDirectional, Vector3f(0.0f, 0.0f, -1.0f), planes), 5);
    EXPECT_EQ(planes[0].normal, frustum.planes[5].normal);
    EXPECT_EQ(planes[0].distance, frustum.planes[5].distance);
}

TEST(ShadowCasterCullingPlanes, LocalLightInsideTheFrustumKeepsTheSixPlanesUnchanged)
{
    const ShadowFrustum frustum(false);
    for (int32_t type : {kLightPoint, kLightSpot})
    {
        Plane planes[kMaxShadowCasterCullingPlanes];
        ASSERT_EQ(frustum.Build(type, Vector3f(0.5f, -0.5f, -10.0f), planes), 6);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(planes[i].normal, frustum.planes[i].normal);
            EXPECT_EQ(planes[i].distance, frustum.planes[i].distance);
        }
    }
}

TEST(ShadowCasterCullingPlanes, LightJustOutsideASidePlaneMovesItThroughTheLightAndSkipsItsEdges)
{
    const ShadowFrustum frustum(false);
    // Beyond the far plane and 0.005 outside the left plane.
    const Plane& left = frustum.planes[0];
    const Vector3f onLeftPlane(-(left.normal.z * -40.0f + left.distance) / left.normal.x, 0.0f, -40.0f);
    const Vector3f light = onLeftPlane - 0.005f * frustum.planes[0].normal;
    ASSERT_NEAR(SignedDistance(frustum.planes[0], light), -0.005f, 1e-4f);

    Plane planes[kMaxShadowCasterCullingPlanes];
    const int count = frustum.Build(kLightPoint, light, planes);
    // Left, right, bottom, top and near; the far plane faces away, and only its edges with the
    // right, bottom and top planes are made.
    ASSERT_EQ(count, 8);
    EXPECT_EQ(planes[0].normal, frustum.planes[0].normal);
    EXPECT_NEAR(SignedDistance(planes[0], light), 0.0f, 1e-4f);
    for (int p = 5; p < 8; ++p)
        EXPECT_NEAR(SignedDistance(planes[p], light), 0.0f, 1e-3f) << "edge plane " << p;
    ExpectFrustumKept(frustum, planes, count);
}

TEST(ShadowCasterCullingPlanes, FlaggedPlanesAreLeftOutWithTheirCapEdges)
{
    const ShadowFrustum frustum(false);
    const uint8_t flagFar[6] = {0, 0, 0, 0, 0, 1};
    Plane planes[kMaxShadowCasterCullingPlanes];
    EXPECT_EQ(frustum.Build(kLightDirectional, Vector3f(0.0f, 0.0f, -1.0f), planes, flagFar), 0);
    const uint8_t flagRight[6] = {0, 1, 0, 0, 0, 0};
    const int count = frustum.Build(kLightDirectional, Vector3f(1.0f, 0.0f, 0.0f), planes, flagRight);
    EXPECT_EQ(count, 3);   // the right plane's edges, but the side edge it starts in the ring
    ExpectFrustumKept(frustum, planes, count);
}

TEST(ShadowCasterCullingPlanes, DegenerateClipToWorldGivesNoEdgePlanes)
{
    ShadowFrustum frustum(false);
    for (int i = 0; i < 16; ++i)
        frustum.clipToWorld.Get(i % 4, i / 4) = 0.0f;
    Plane planes[kMaxShadowCasterCullingPlanes];
    EXPECT_EQ(frustum.Build(kLightDirectional, Vector3f(0.0f, 0.0f, -1.0f), planes), 1);
}
}
