/*
 * Checks the culling sphere, the camera copy and the fade values against numbers worked out by
 * hand. The sphere tests fill the struct themselves and need no camera, while the fill test builds
 * a real game object and probes the resulting planes with points just inside and outside. The fade
 * test puts distances back through the formula the shader uses.
 */
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// In each case the offset ahead and the radius add up to the shadow distance of 30, which is what
// keeps the sphere's front at the limit of shadows.
TEST(CameraShadowCullInfo, CullingSphereSitsAheadOfTheCameraAndReachesTheShadowDistance)
{
    struct Case { bool orthographic; float fieldOfView; float expectedAhead; float expectedRadius; };
    const Case cases[] = {
        {false, 60.0f, 8.0f, 22.0f},    // k = 0.4 x (1 - 60 / 180)
        {true, 60.0f, 12.0f, 18.0f},    // k = 0.4
        {false, 200.0f, 0.0f, 30.0f},   // the factor stays at 0 for a view past 180 degrees
    };
    for (const Case& c : cases)
    {
        CameraShadowCullInfo info;
        // A pure translation leaves the camera's axes on the world's, so a sphere ahead of it
        // moves towards smaller z.
        info.cameraToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        info.position = Vector3f(1.0f, 2.0f, 3.0f);
        info.orthographic = c.orthographic ? 1 : 0;
        info.fieldOfView = c.fieldOfView;
        info.shadowDistance = 30.0f;
        CalculateShadowCullingSphere(info, true);
        EXPECT_EQ(info.sphereCulling, 1);
        // The camera looks down its -z axis.
        EXPECT_NEAR(info.cullingSphereCentre.x, 1.0f, 1e-5f);
        EXPECT_NEAR(info.cullingSphereCentre.z, 3.0f - c.expectedAhead, 1e-4f);
        EXPECT_NEAR(info.cullingSphereRadius, c.expectedRadius, 1e-4f);
        EXPECT_NEAR(info.cullingSphereRadiusSquared, c.expectedRadius * c.expectedRadius, 1e-2f);

        float distance = 0.0f, fade = 0.0f;
        const Vector4f centreAndType = GetShadowFadeCenterAndType(info, &distance, &fade);
        EXPECT_EQ(centreAndType.w, 1.0f);
        EXPECT_EQ(centreAndType.z, info.cullingSphereCentre.z);
        EXPECT_EQ(distance, 30.0f);
        // With sphere culling shadows fade out at the sphere's radius, not at the full shadow
        // distance.
        EXPECT_EQ(fade, info.cullingSphereRadius);
    }
}

// The position is off the origin on purpose: the sphere's centre must be zero and not follow the
// camera.
TEST(CameraShadowCullInfo, WithoutSphereCullingTheSphereHoldsEverything)
{
    CameraShadowCullInfo info;
    info.position = Vector3f(5.0f, 0.0f, 0.0f);
    info.shadowDistance = 30.0f;
    CalculateShadowCullingSphere(info, false);
    EXPECT_EQ(info.sphereCulling, 0);
    EXPECT_EQ(info.cullingSphereCentre, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(info.cullingSphereRadius, 1e15f);
    EXPECT_EQ(info.cullingSphereRadiusSquared, 1e30f);
    float distance = 0.0f, fade = 0.0f;
    EXPECT_EQ(GetShadowFadeCenterAndType(info, &distance, &fade).w, 0.0f);
    // The fade distance falls back to the shadow distance here, as a radius of 1e15 would never
    // let shadows fade.
    EXPECT_EQ(fade, 30.0f);
}

// Uses a shadow distance of 30 well short of the far plane at 100, so that a shadow frustum left
// equal to the view frustum would fail.
TEST(CameraShadowCullInfo, FillTakesTheCameraAndCutsTheShadowFrustumAtTheShadowDistance)
{
    GameObject* gameObject = CreateGameObject("Shadow camera", "Transform", "Camera", nullptr);
    Camera& camera = *static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord));
    static_cast<Transform*>(gameObject->QueryComponentByType(&Transform::s_TypeRecord))->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    camera.SetFov(60.0f);
    camera.SetNear(0.3f);
    camera.SetFar(100.0f);

    CameraShadowCullInfo info;
    // The tag 7 is passed with no shader to show that it is dropped, and the camera's address
    // serves only as a pointer to recognise afterwards.
    FillCameraShadowCullInfo(camera, nullptr, 7, &camera, true, 30.0f, info);
    EXPECT_EQ(info.position, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(info.orthographic, 0);
    EXPECT_FLOAT_EQ(info.shadowDistanceOverFar, 0.3f);
    EXPECT_EQ(info.replacementTag, 0);   // no replacement shader, no tag
    EXPECT_EQ(info.cullingContext, &camera);
    // The sphere lies towards +z here, unlike in the hand-filled test, because the camera's matrix
    // has its z axis opposite to the transform's.
    EXPECT_NEAR(info.cullingSphereCentre.z, 3.0f + 8.0f, 1e-4f);
    EXPECT_NEAR(info.cullingSphereRadius, 22.0f, 1e-4f);
    // Moves a point along the camera's axis by changing z alone; a value of zero or more means the
    // inner side of the plane.
    const auto inside = [](const Plane& plane, float z) { return Dot(plane.normal, Vector3f(1.0f, 2.0f, z)) + plane.distance >= 0.0f; };
    // The camera looks along its transform's +z: shadows end at 30 ahead, the view at 100.
    EXPECT_TRUE(inside(info.shadowPlanes[5], 3.0f + 29.9f));
    EXPECT_FALSE(inside(info.shadowPlanes[5], 3.0f + 30.1f));
    EXPECT_TRUE(inside(info.viewPlanes[5], 3.0f + 99.0f));
    EXPECT_FALSE(inside(info.viewPlanes[5], 3.0f + 101.0f));
    // The near plane at 0.3 must survive the replacement of the far one.
    EXPECT_TRUE(inside(info.shadowPlanes[4], 3.0f + 0.31f));
    EXPECT_FALSE(inside(info.shadowPlanes[4], 3.0f + 0.29f));
    // Takes the camera component with it, so the camera reference must not be used after this.
    DestroyObjectImmediate(gameObject);
}

TEST(ShadowFadeParams, FadeOverTheLastFifthOfTheDistance)
{
    // The fade distance of 25 differs from the shadow distance of 30, so mixing up the two would
    // show: the length is 6, a fifth of 30, where a fifth of 25 would be 5.
    const Vector4f fade = ComputeShadowFadeParams(100.0f, 0.75f, 30.0f, 25.0f);
    EXPECT_FLOAT_EQ(fade.x, 0.25f);
    EXPECT_FLOAT_EQ(fade.y, 100.0f / 30.0f);
    EXPECT_FLOAT_EQ(fade.z, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(fade.w, -(25.0f - 6.0f) / 6.0f);
    // The shader's fade = clamp(distance x z + w): 0 at f - 0.2 d, 1 at f.
    EXPECT_NEAR(19.0f * fade.z + fade.w, 0.0f, 1e-5f);
    EXPECT_NEAR(25.0f * fade.z + fade.w, 1.0f, 1e-5f);

    // Full strength gives a first component of 0, and a fade distance of 0 selects the branch
    // without a fade.
    const Vector4f none = ComputeShadowFadeParams(100.0f, 1.0f, 30.0f, 0.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_TRUE(std::isinf(none.y) && none.y > 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
}
}
