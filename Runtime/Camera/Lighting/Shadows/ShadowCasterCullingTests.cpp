/*
 * Checks the caster plane builder on its own, then the culling jobs that use its planes.
 * ShadowFrustum derives planes, inverse matrix and corners from one projection, so the plane tests
 * can compare the builder's output with its input and check that no corner is cut off. The job
 * tests add nodes to a CasterCullingFixture, publish the lists, schedule, and compare caster
 * indices with a known pattern. Results may be read only once the record's fence is complete,
 * which Casters sees to.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterCulling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/Rendering/ShadowCullingScene.h"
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

    // The planes come from worldToClip and the corners from its inverse, so both describe the same
    // volume. The builder relies on that, as it takes facing planes from the one and edge corners
    // from the other.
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

    // The camera sits at the origin and both scales are 1, so the edge corners are not pulled in.
    // Null flags stand for six zeros: no plane is left out.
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
    // The inner side of a plane is convex, so testing the eight corners covers the whole frustum.
    // The small negative limit allows for rounding at corners that lie on a plane, as the far
    // corners do on the far plane.
    for (int p = 0; p < count; ++p)
        for (const Vector3f& corner : frustum.corners)
            EXPECT_GE(SignedDistance(planes[p], corner), -1e-3f) << "plane " << p;
}

TEST(ShadowCasterCullingPlanes, DirectionalLightsKeepTheFacingPlanesAndTheSilhouetteEdges)
{
    // The facing planes are written first and the edge planes follow: 1 + 4 = 5 for the far plane
    // with its edges, 5 + 4 = 9 for light towards the camera. A perspective frustum's side planes
    // are tilted, so they face light along +z but not along -z.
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
        // The light is in front of all six planes, so there is no silhouette edge to extrude and
        // the count stays at 6.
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
    // Solves normal.x * x + normal.z * z + distance = 0 for x at z = -40; the left plane's normal
    // has no y part. Normals point into the frustum, so subtracting 0.005 of one then steps
    // outside.
    const Vector3f onLeftPlane(-(left.normal.z * -40.0f + left.distance) / left.normal.x, 0.0f, -40.0f);
    const Vector3f light = onLeftPlane - 0.005f * frustum.planes[0].normal;
    ASSERT_NEAR(SignedDistance(frustum.planes[0], light), -0.005f, 1e-4f);

    Plane planes[kMaxShadowCasterCullingPlanes];
    const int count = frustum.Build(kLightPoint, light, planes);
    // Left, right, bottom, top and near; the far plane faces away, and only its edges with the
    // right, bottom and top planes are made.
    ASSERT_EQ(count, 8);
    // The plane keeps its direction and moves outwards by 0.005 until it holds the light, so
    // nothing in the frustum is lost.
    EXPECT_EQ(planes[0].normal, frustum.planes[0].normal);
    EXPECT_NEAR(SignedDistance(planes[0], light), 0.0f, 1e-4f);
    // The facing planes fill slots 0 to 4, so the edge planes start at 5. Each is extruded towards
    // the light's position and must therefore pass through it.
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
    // Unflagged, this light gives 5 planes; the flag takes away the right plane and one of its
    // edges, leaving 3. Fewer planes only cull less, so the frustum must still be kept.
    const int count = frustum.Build(kLightDirectional, Vector3f(1.0f, 0.0f, 0.0f), planes, flagRight);
    EXPECT_EQ(count, 3);   // the right plane's edges, but the side edge it starts in the ring
    ExpectFrustumKept(frustum, planes, count);
}

TEST(ShadowCasterCullingPlanes, DegenerateClipToWorldGivesNoEdgePlanes)
{
    ShadowFrustum frustum(false);
    // The two index expressions visit all 16 elements. The planes were extracted in the
    // constructor and stay valid, so the far plane is still found, but no corners can be recovered
    // for its edges: 1 plane instead of 5.
    for (int i = 0; i < 16; ++i)
        frustum.clipToWorld.Get(i % 4, i / 4) = 0.0f;
    Plane planes[kMaxShadowCasterCullingPlanes];
    EXPECT_EQ(frustum.Build(kLightDirectional, Vector3f(0.0f, 0.0f, -1.0f), planes), 1);
}

// One shadowed light shining along the view, and renderer lists of nodes that share a renderer.
struct CasterCullingFixture : ShadowCullingScene
{
    IntermediateRenderer renderer;

    explicit CasterCullingFixture(int32_t lightType, const Vector3f& lightPosition = Vector3f(0.0f, 0.0f, 0.0f))
    {
        AddLight(lightType, lightPosition);
    }

    void Add(int32_t list, const Vector3f& centre, uint32_t shadowMode = 1)
    {
        ShadowCullingScene::Add(list, &renderer, centre, shadowMode);
    }

    // Completes the light's fence before touching the list, because the jobs may still be writing
    // it. The copy keeps the list's order, and a list without casters gives an empty vector.
    std::vector<int32_t> Casters(int32_t list)
    {
        ShadowedLightRecord& record = results.shadowedLights[0];
        CompleteJobFence(record.casterFence);
        const IndexList& casters = record.casterLists[list];
        return std::vector<int32_t>(casters.indices, casters.indices + casters.size);
    }
};

// Where a node of the light-along-the-view scene stands, by its index modulo 5, and whether it can
// shadow the view.
struct PatternNode { Vector3f centre; uint32_t shadowMode; bool directionalKeeps; bool pointKeeps; };
// Node i takes entry i % 5, so the directional light keeps 0, 1, 5, 6 and so on, the point light
// 0, 5, 10 and so on. The last entry stands where the first does, so its shadow mode alone rejects
// it.
const PatternNode kPattern[5] = {
    {Vector3f(0.0f, 0.0f, -10.0f), 1, true, true},      // in view, by the point light
    {Vector3f(0.0f, 0.0f, 20.0f), 1, true, false},      // behind the camera, up the light
    {Vector3f(0.0f, 0.0f, -60.0f), 1, false, false},    // beyond the shadow distance
    {Vector3f(40.0f, 0.0f, -10.0f), 1, false, false},   // beside the view
    {Vector3f(0.0f, 0.0f, -10.0f), 0, false, false},    // casts no shadow
};

TEST(ShadowCasterCullingJobs, EveryListKeepsInOrderTheCastersThatCanShadowTheView)
{
    struct Case { int32_t lightType; Vector3f position; bool later; };
    const Case cases[] = {
        {kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f), false},
        {kLightPoint, Vector3f(0.0f, 0.0f, -10.0f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lightType);
        // 3 * 4096 + 7 = 12295 nodes allow three jobs of the minimum size, and the seven extra
        // keep the list from being an exact multiple of it. Each pattern entry occurs 2459 times.
        CasterCullingFixture fixture(c.lightType, c.position);
        // Enough nodes in the dynamic list for several jobs; a few in a second list.
        for (int32_t i = 0; i < 3 * kMinNodesPerShadowCasterJob + 7; ++i)
            fixture.Add(kRendererListDynamic, kPattern[i % 5].centre, kPattern[i % 5].shadowMode);
        for (int32_t i = 0; i < 5; ++i)
            fixture.Add(kRendererListSceneIntermediate, kPattern[i].centre, kPattern[i].shadowMode);
        fixture.PublishLists();
        if (c.later)
            ScheduleShadowCasterCullingRange(0, 1, fixture.results);
        else
            ScheduleShadowCasterCulling(1, fixture.results.parameters, fixture.results);

        for (int32_t list : {int32_t(kRendererListDynamic), int32_t(kRendererListSceneIntermediate)})
        {
            std::vector<int32_t> expected;
            // The expected indices ascend, so the comparison also fails if the jobs' results are
            // joined out of order.
            for (int32_t i = 0; i < static_cast<int32_t>(fixture.nodes[list].size()); ++i)
            {
                const PatternNode& node = kPattern[i % 5];
                if (c.lightType == kLightDirectional ? node.directionalKeeps : node.pointKeeps)
                    expected.push_back(i);
            }
            EXPECT_EQ(fixture.Casters(list), expected) << "list " << list;
        }
        EXPECT_TRUE(fixture.Casters(kRendererListStatic).empty());
        const ShadowedLightRecord& record = fixture.results.shadowedLights[0];
        // Casters has completed the fence, which also covers the bounds merge. The boxes reach 1
        // from their centres: kept centres at z -10 and 20 give -11 to 21, and -10 alone gives -11
        // to -9. A wrongly kept node at x 40 or z -60 would widen them.
        EXPECT_EQ(record.casterBoundsMin, Vector3f(-1.0f, -1.0f, -11.0f));
        EXPECT_EQ(record.casterBoundsMax, c.lightType == kLightDirectional ? Vector3f(1.0f, 1.0f, 21.0f) : Vector3f(1.0f, 1.0f, -9.0f));
    }
}

TEST(ShadowCasterCullingJobs, NothingIsScheduledWithoutNodesOnTheVertexLitPathOrWithoutCullInfo)
{
    // A real job makes this fence distinct from a default one, which separates the two outcomes
    // below: dependency passed through, or record left untouched.
    JobFence dependency;
    ScheduleJob(dependency, [](void*) {}, nullptr);
    {
        // Five empty lists: the light's fence is the caller's dependency.
        CasterCullingFixture fixture(kLightDirectional);
        fixture.PublishLists();
        ScheduleShadowCasterCulling(1, fixture.results.parameters, fixture.results, dependency);
        EXPECT_TRUE(fixture.results.shadowedLights[0].casterFence == dependency);
        for (const IndexList& list : fixture.results.shadowedLights[0].casterLists)
            EXPECT_EQ(list.indices, nullptr);
    }
    for (bool vertexLit : {true, false})
    {
        CasterCullingFixture fixture(kLightDirectional);
        // The directional light would keep this caster, so a missing list shows that scheduling
        // stopped early and not that the node was culled.
        fixture.Add(kRendererListDynamic, kPattern[0].centre);
        fixture.PublishLists();
        if (vertexLit)
            fixture.results.parameters.renderingPath = kRenderingPathVertexLit;
        else
        {
            DeleteObjectWithLabel(fixture.results.shadowCullInfo, kMemTempJobAlloc);
            fixture.results.shadowCullInfo = nullptr;
        }
        ScheduleShadowCasterCulling(1, fixture.results.parameters, fixture.results, dependency);
        // Unlike the empty lists above, which take the dependency as their fence, these cases
        // leave the record's fence at its default.
        EXPECT_TRUE(fixture.results.shadowedLights[0].casterFence == JobFence()) << vertexLit;
        EXPECT_EQ(fixture.results.shadowedLights[0].casterLists[kRendererListDynamic].indices, nullptr) << vertexLit;
    }
    CompleteJobFence(dependency);
}
}
