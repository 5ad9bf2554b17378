/*
 * Checks which lights culling keeps for a camera, in what order and at what fade, and tests two
 * geometry functions on their own. The fixture holds one camera setup and one result list: a test
 * creates lights as components on game objects, culls them, then reads the records and counts.
 * Most fixture tests run the whole of CullLights, while the spot sphere test stops after gathering
 * and reads the job block. Callbacks are registered globally, so the tests that add one remove it
 * again before they check results.
 */
#include "Runtime/Camera/Lighting/LightCulling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/ExtraSpotLightCallback.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class LightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One plane keeps x >= 0; clip space is world space, so the volume |x|, |y| <= 1,
        // z >= -1 is on screen.
        m_Params.cullingPlanes[0] = Plane(Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
        m_Params.cullingPlaneCount = 1;
        m_Params.worldToClip[0] = Matrix4x4f::identity;
        m_Params.worldToClip[1] = Matrix4x4f::identity;
        // The camera position does not move the clip volume, because worldToClip is set
        // separately. With the default forward of +z it puts the near plane at z = -49.7 and the
        // far plane at z = 950, well away from lights placed around the origin.
        m_Params.position = Vector3f(0.0f, 0.0f, -50.0f);
        m_Params.nearPlane = 0.3f;
        m_Params.farPlane = 1000.0f;
    }

    void TearDown() override
    {
        // The records hold counted light references, so they are dropped before the objects that
        // own the lights are destroyed.
        m_Lights.Release();
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
    }

    // The returned light belongs to its game object, which TearDown destroys, so tests must not
    // free it. The default range of 10 is what the distances and fades in the tests are worked out
    // from.
    Light* MakeLight(int32_t type, const Vector3f& position, float range = 10.0f)
    {
        GameObject* gameObject = MakeGameObject("Light");
        m_Created.push_back(gameObject);
        gameObject->QueryTransform()->SetPosition(position);
        Light* light = static_cast<Light*>(AddComponentByType(*gameObject, &Light::s_TypeRecord, nullptr, nullptr));
        light->SetType(type);
        light->SetRange(range);
        return light;
    }

    // May be called repeatedly in one test: the references from the previous cull are dropped
    // first.
    void Cull()
    {
        m_Lights.Release();
        CullLights(m_Params, m_Lights);
    }

    LightCullingCameraParams m_Params;
    CulledLights m_Lights;
    std::vector<GameObject*> m_Created;
};
}

TEST_F(LightCullingTest, APointLightFadesOutBetweenOneAndTwoRangesOutside)
{
    struct Case
    {
        float outside;
        int32_t visible;
        int32_t faded;
        float fade;
    };
    // With range 10, a light 5 outside the plane still reaches x = 5 and is visible. Beyond the
    // range the fade is (20 - outside) / 10, so 15 gives 0.5. At 20 it reaches 0 and no record is
    // left, which is why the record checks below are conditional.
    const Case cases[] = { { 5.0f, 1, 0, 1.0f }, { 15.0f, 0, 1, 0.5f }, { 20.0f, 0, 0, 0.0f } };
    for (const Case& c : cases)
    {
        Light* light = MakeLight(kLightPoint, Vector3f(-c.outside, 0.0f, 0.0f));
        Cull();
        EXPECT_EQ(c.visible, m_Lights.visiblePointCount) << c.outside;
        EXPECT_EQ(c.faded, m_Lights.fadedPointCount) << c.outside;
        if (!m_Lights.records.empty())
        {
            EXPECT_FLOAT_EQ(c.fade, m_Lights.records[0].fade) << c.outside;
            EXPECT_EQ(c.faded, m_Lights.records[0].offscreen);
            EXPECT_EQ(light->GetLightDataPtr(), m_Lights.records[0].light);
        }
        // The objects live until TearDown, so without this the light would be culled again in the
        // next case and upset its counts.
        light->SetEnabled(false);
    }
}

TEST_F(LightCullingTest, ASpotLightCullsWithItsConesBoundingSphere)
{
    Light* light = MakeLight(kLightSpot, Vector3f(0.0f, 0.0f, 0.0f));
    light->SetSpotAngle(90.0f);
    LightCullingContext context;
    ASSERT_EQ(1, GatherLightsForCulling(context, m_Params));
    // A cone 10 deep with a 90 degree angle has its rim 10 / cos(45°) = 14.142136 from the apex,
    // farther than the range itself.
    EXPECT_NEAR(14.142136f, context.jobData->spheres[0].w, 1e-5f);
}

TEST_F(LightCullingTest, LightsThatCannotLightAnythingAreAbsent)
{
    // All four lights sit at x = 1, on the inner side of the plane, so their absence has to come
    // from bake state, intensity, range or type and not from position.
    Light* baked = MakeLight(kLightPoint, Vector3f(1.0f, 0.0f, 0.0f));
    baked->GetWritableLightData().bakingOutput.isBaked = 1;
    baked->GetWritableLightData().bakingOutput.lightmapBakeMode.lightmapBakeType = kLightBakeBaked;
    MakeLight(kLightPoint, Vector3f(1.0f, 0.0f, 0.0f))->SetIntensity(0.0009f);
    MakeLight(kLightSpot, Vector3f(1.0f, 0.0f, 0.0f), 0.0005f);
    MakeLight(kLightArea, Vector3f(1.0f, 0.0f, 0.0f));
    Cull();
    EXPECT_TRUE(m_Lights.records.empty());
}

// Without lights the summary is cleared whether or not a culling callback makes the full path run;
// the callback's light is the only record.
TEST_F(LightCullingTest, NoLightsClearTheSummaryWithOrWithoutACallback)
{
    for (const bool callback : { false, true })
    {
        m_Lights.Release();
        // Set after Release, which clears the summary, so that the flags are stale when CullLights
        // starts and only that call can reset them.
        m_Lights.hasMainLight = 1;
        m_Lights.anyDirectionalShadows = 1;
        if (callback)
            GetLightCullingCallbacks().Register(AddOneExtraSpotLight);
        CullLights(m_Params, m_Lights);
        if (callback)
            GetLightCullingCallbacks().Unregister(AddOneExtraSpotLight);
        EXPECT_EQ(0, m_Lights.hasMainLight) << callback;
        EXPECT_EQ(0, m_Lights.anyDirectionalShadows) << callback;
        EXPECT_EQ(callback ? 1u : 0u, m_Lights.records.size());
    }
}

TEST_F(LightCullingTest, AnUnsupportedTypeIsLoggedAndSkipped)
{
    Light* light = MakeLight(kLightPoint, Vector3f(1.0f, 0.0f, 0.0f));
    // Written straight into the light data after the light was set up as a point light, so culling
    // meets the unknown type itself.
    light->GetWritableLightData().type = 7;
    LogRecorder log;
    Cull();
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Unsupported light type");
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(light->GetInstanceID(), errors[0].instanceID);
    EXPECT_TRUE(m_Lights.records.empty());
}

TEST_F(LightCullingTest, RecordsComeInTheirDocumentedOrder)
{
    // Created before the brighter light, so creation order alone would put it first; the expected
    // order shows that intensity picks the main light.
    Light* dim = MakeLight(kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f));
    Light* bright = MakeLight(kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f));
    bright->SetIntensity(2.0f);
    Light* point = MakeLight(kLightPoint, Vector3f(0.5f, 0.0f, 0.0f));
    Light* spot = MakeLight(kLightSpot, Vector3f(0.5f, 0.0f, 0.0f));
    Light* faded = MakeLight(kLightPoint, Vector3f(-15.0f, 0.0f, 0.0f));
    // Its sphere spans z = -35 to -25, outside the on-screen z >= -1, while x = 5 satisfies the
    // only culling plane.
    Light* behind = MakeLight(kLightPoint, Vector3f(5.0f, 0.0f, -30.0f), 5.0f);   // in the planes, off screen
    GetLightCullingCallbacks().Register(AddOneExtraSpotLight);
    Cull();
    // Removed before the ASSERT below, which returns from the test on failure and would otherwise
    // leave the callback registered for later tests.
    GetLightCullingCallbacks().Unregister(AddOneExtraSpotLight);

    // The null entry is the callback's spot light, whose record carries no light; it follows the
    // culled spot and precedes the point lights.
    const SharedLightData* expected[] = { bright->GetLightDataPtr(), dim->GetLightDataPtr(), spot->GetLightDataPtr(), nullptr, point->GetLightDataPtr(),
        faded->GetLightDataPtr(), behind->GetLightDataPtr() };
    ASSERT_EQ(7u, m_Lights.records.size());
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], m_Lights.records[i].light) << i;
    EXPECT_EQ(1, m_Lights.hasMainLight);
    EXPECT_EQ(2, m_Lights.directionalCount);
    EXPECT_EQ(2, m_Lights.visibleSpotCount) << "the callback's light counts with the culled ones";
    EXPECT_EQ(1, m_Lights.visiblePointCount);
    EXPECT_EQ(2, m_Lights.fadedPointCount);
    EXPECT_TRUE(std::isinf(m_Lights.records[0].bounds.m_Extent.x));
    EXPECT_EQ(1.0f, m_Lights.records[0].screenRects[0][2]);
    EXPECT_FLOAT_EQ(0.5f, m_Lights.records[5].fade);
    EXPECT_EQ(1.0f, m_Lights.records[6].fade) << "visible to the planes but empty on screen: faded at full strength";
    EXPECT_EQ(0, m_Lights.records[6].visible);
}

TEST_F(LightCullingTest, ManyLightsSplitIntoJobsKeepTheirOrder)
{
    std::vector<Light*> lights;
    for (int i = 0; i < 40; ++i)
        lights.push_back(MakeLight(kLightPoint, Vector3f(0.5f, 0.0f, 0.01f * static_cast<float>(i)), 1.0f));
    Cull();
    ASSERT_EQ(40, m_Lights.visiblePointCount);
    // Jobs write their visible indices from the start of their own range, so creation order
    // survives only if the ranges are joined in order without gaps.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(lights[i]->GetLightDataPtr(), m_Lights.records[i].light) << i;
    const CulledLightRecord& record = m_Lights.records[0];
    // The sphere spans z = -1 to 1, far from both the near plane at -49.7 and the far plane at
    // 950.
    EXPECT_EQ(0, record.crossesNearPlane);
    EXPECT_EQ(0, record.crossesFarPlane);
    EXPECT_FLOAT_EQ(1.0f, record.bounds.m_Extent.x);
}

TEST(LightCullingGeometry, OutsideDistanceIsTheNearestViolatedPlane)
{
    const Plane planes[3] = { Plane(Vector3f(1.0f, 0.0f, 0.0f), 0.0f), Plane(Vector3f(0.0f, 1.0f, 0.0f), 0.0f), Plane(Vector3f(0.0f, 0.0f, 1.0f), 0.0f) };
    EXPECT_EQ(0.0f, MinOutsideDistanceToPlanes(Vector3f(1.0f, 1.0f, 1.0f), planes, 3));
    EXPECT_EQ(0.0f, MinOutsideDistanceToPlanes(Vector3f(0.0f, 0.0f, 0.0f), planes, 3)) << "on a plane is inside";
    // The signed distances are -5, -2 and 1. The smallest violation counts, giving 2, not the
    // largest or the true distance to the corner, about 5.39.
    EXPECT_EQ(2.0f, MinOutsideDistanceToPlanes(Vector3f(-5.0f, -2.0f, 1.0f), planes, 3));
    // With no planes nothing can be violated, so the point counts as inside.
    EXPECT_EQ(0.0f, MinOutsideDistanceToPlanes(Vector3f(-5.0f, -2.0f, 1.0f), planes, 0));
}

TEST(LightCullingGeometry, ClipSpaceBoundsOfBoxesBehindAndAroundTheCamera)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    // Six faces of a box given by its two corners.
    const auto box = [](const Vector3f& low, const Vector3f& high, Vector3f points[24]) {
        // Bits 0, 1 and 2 of k choose the high x, y and z. Neighbouring indices in a face differ
        // in one bit, so its points follow the edges and never cross the diagonal.
        const auto corner = [&](int k) { return Vector3f((k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y, (k & 4) ? high.z : low.z); };
        static const int kFaces[6][4] = { { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
        for (int face = 0; face < 6; ++face)
            for (int i = 0; i < 4; ++i)
                points[face * 4 + i] = corner(kFaces[face][i]);
    };
    const uint8_t counts[6] = { 4, 4, 4, 4, 4, 4 };
    Vector3f points[24];
    box(Vector3f(-1.0f, -1.0f, 5.0f), Vector3f(1.0f, 1.0f, 6.0f), points);   // behind: the camera looks down -z
    MinMaxAABB behind;
    CalculateClipSpaceBoundsOfPolygons(points, counts, 6, projection, behind);
    EXPECT_GT(behind.m_Min.x, behind.m_Max.x) << "empty";

    // The camera sits inside this box. The side face x = 1, cut at the near plane z = -0.1, would
    // project to x = 10, so bounds of exactly -1 to 1 show that the result is limited to the clip
    // square.
    box(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, 1.0f, 1.0f), points);
    MinMaxAABB around;
    CalculateClipSpaceBoundsOfPolygons(points, counts, 6, projection, around);
    EXPECT_EQ(-1.0f, around.m_Min.x);
    EXPECT_EQ(1.0f, around.m_Max.x);
    EXPECT_EQ(-1.0f, around.m_Min.y);
    EXPECT_EQ(1.0f, around.m_Max.y);
}
