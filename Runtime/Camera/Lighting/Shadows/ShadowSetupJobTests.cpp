/*
 * Checks the geometry of shadow maps: directional cascade tiles, caster masks, shadow sweep
 * lengths, and the point and spot light matrices. The directional tests share a fixture holding a
 * camera, cascade splits and a light setup that points at the first two. A test changes these
 * inputs, calls Calculate to fill the tiles, matrices and spheres, and only then reads them or
 * passes the tiles on to the mask calculation. The point and spot tests stand alone.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowSetupJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMaps.h"

namespace
{
// Compares without a tolerance, because callers ask for the very same matrix and not a close one.
// The index runs down the columns: 6 is row 2, column 1.
bool IdenticalShadowMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.Get(i % 4, i / 4) != b.Get(i % 4, i / 4))
            return false;
    return true;
}

// Leaves the result undivided. The directional tests read x, y and z as they are; the spot test
// and the near and far checks of the cube faces divide by w first.
Vector4f TransformToShadow(const Matrix4x4f& m, const Vector3f& p)
{
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    return Vector4f(out[0], out[1], out[2], out[3]);
}

// A perspective camera looking down -z, shadows to 30 of its 100 units, over a thin slab of
// receivers and lit from straight above.
class DirectionalShadowTilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlaceCamera(Vector3f(0.0f, 0.5f, 0.0f));
        // The setup points at these members, so later changes by PlaceCamera or UseCascades reach
        // the next Calculate.
        m_Setup.cullInfo = &m_CullInfo;
        m_Setup.splits = &m_Splits;
        m_Setup.lightRight = Vector3f(1.0f, 0.0f, 0.0f);
        m_Setup.lightUp = Vector3f(0.0f, 0.0f, 1.0f);
        m_Setup.lightForward = Vector3f(0.0f, -1.0f, 0.0f);
        m_Setup.casterBounds = MinMaxAABB(Vector3f(-40.0f, -1.0f, -60.0f), Vector3f(40.0f, 6.0f, 10.0f));
        m_Setup.receiverBounds = MinMaxAABB(Vector3f(-40.0f, -1.0f, -60.0f), Vector3f(40.0f, 1.0f, 10.0f));
        m_Setup.width = m_Setup.height = 1024;
        m_Setup.nearPlaneOffset = 3.0f;
        UseCascades(1);
    }

    void PlaceCamera(const Vector3f& position)
    {
        m_CullInfo.cameraToWorld.SetTranslate(position);
        m_CullInfo.position = position;
        m_CullInfo.projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
        // The camera is never rotated, so the opposite translation is its inverse. worldToClip
        // must be complete before it is inverted and before planes are taken from it.
        Matrix4x4f worldToCamera;
        worldToCamera.SetTranslate(-position);
        MultiplyMatrices4x4(m_CullInfo.projection, worldToCamera, &m_CullInfo.worldToClip);
        InvertMatrixGaussJordan(m_CullInfo.worldToClip, &m_CullInfo.clipToWorld);
        m_CullInfo.nearPlane = m_CullInfo.shadowNearDistance = 0.3f;
        m_CullInfo.farPlane = 100.0f;
        m_CullInfo.fieldOfView = 60.0f;
        m_CullInfo.shadowDistance = 30.0f;
        ExtractProjectionPlanes(m_CullInfo.worldToClip, m_CullInfo.shadowPlanes);
        // Replaces an extracted plane, so it must follow ExtractProjectionPlanes. It lies at z =
        // position.z - 30, ending the shadows 30 ahead instead of at the far plane, 100 ahead.
        m_CullInfo.shadowPlanes[5] = Plane(Vector3f(0.0f, 0.0f, 1.0f), 30.0f - position.z);
        m_Setup.stableProjection = m_CullInfo.projection;
        m_Setup.stableCameraToWorld = m_CullInfo.cameraToWorld;
    }

    void UseCascades(int32_t count)
    {
        m_Splits = ShadowCascadeSplits();
        m_Splits.count = count;
        for (int i = 0; i <= 4; ++i)
        {
            // Four cascades give fractions 0, 0.25, 0.5, 0.75, 1 and distances 0.3, 7.725, 15.15,
            // 22.575, 30. Entries past count grow by 1% each, so the list keeps rising.
            m_Splits.fractions[i] = i <= count ? float(i) / float(count) : m_Splits.fractions[i - 1] * 1.01f;
            m_Splits.distances[i] = 0.3f + 29.7f * m_Splits.fractions[i];
        }
    }

    void Calculate()
    {
        CalculateDirectionalShadowTiles(m_Setup, m_Tiles, m_WorldToShadow, m_Spheres);
    }

    // The view-space slice of cascade index, as world points.
    void CascadeCorners(int index, Vector3f out[8]) const
    {
        Vector3f corners[8];
        GetFrustumCorners(m_CullInfo.clipToWorld, corners);
        // The corners span the whole frustum from 0.3 to 100 but the splits only the part up to
        // 30, so split fractions are scaled by 29.7 / 99.7, about 0.298.
        const float fraction = (30.0f - 0.3f) / (100.0f - 0.3f);
        InterpolateFrustumSlice(corners, out, fraction * m_Splits.fractions[index], fraction * m_Splits.fractions[index + 1]);
    }

    CameraShadowCullInfo m_CullInfo;
    ShadowCascadeSplits m_Splits;
    DirectionalShadowSetup m_Setup;
    ShadowTileRecord m_Tiles[4];
    Matrix4x4f m_WorldToShadow[4];
    Vector4f m_Spheres[4];
};

TEST_F(DirectionalShadowTilesTest, CloseFitCascadesCoverTheirSlicesInTheirAtlasTiles)
{
    m_Setup.projectionMode = 0;
    for (int32_t count : {1, 2, 4})
    {
        SCOPED_TRACE(testing::Message() << count << " cascades");
        UseCascades(count);
        m_Setup.height = count == 2 ? 512 : 1024;
        Calculate();
        int32_t columns = 1, rows = 1;
        GetShadowCascadeAtlasLayout(count, &columns, &rows);
        for (int e = 0; e < count; ++e)
        {
            ASSERT_EQ(m_Tiles[e].rendered, 1) << e;
            EXPECT_EQ(m_Tiles[e].sphereRadius, -1e9f);
            // Tiles fill a row before the next one starts. In a 2 by 2 layout tile 3 has left and
            // bottom at 0.5, so its points must lie between 0.5 and 1.
            const float left = float(e % columns) / columns, bottom = float(e / columns) / rows;
            Vector3f slice[8];
            CascadeCorners(e, slice);
            // Only heights are really clamped with this camera: 30 ahead, the corners lie about
            // 17.3 above and below the axis, so heights 17.8 and -16.8 become 1 and -1.
            for (const Vector3f& corner : slice)
            {
                // The slice is clipped to the receiver bounds: check the corner moved into them.
                const Vector3f ground(std::clamp(corner.x, -40.0f, 40.0f), std::clamp(corner.y, -1.0f, 1.0f), std::clamp(corner.z, -60.0f, 10.0f));
                const Vector4f p = TransformToShadow(m_WorldToShadow[e], ground);
                EXPECT_GE(p.x, left - 1e-3f);
                EXPECT_LE(p.x, left + 1.0f / columns + 1e-3f);
                EXPECT_GE(p.y, bottom - 1e-3f);
                EXPECT_LE(p.y, bottom + 1.0f / rows + 1e-3f);
                EXPECT_GE(p.z, 0.0f);
                EXPECT_LE(p.z, 1.0f);
            }
        }
        for (int e = count; e < 4; ++e)
            EXPECT_TRUE(IdenticalShadowMatrix(m_WorldToShadow[e], GetNowhereWorldToShadow(false))) << e;
    }
}

TEST_F(DirectionalShadowTilesTest, TileWithoutCoverageKeepsTheNowhereMatrix)
{
    // Both fits must give up alike. The shortened distance cannot leak into other tests, since
    // each gets a fresh fixture.
    for (int32_t mode : {0, 1})
    {
        m_Setup.projectionMode = mode;
        m_CullInfo.shadowDistance = 0.2f;   // ends before the near plane
        Calculate();
        EXPECT_EQ(m_Tiles[0].rendered, 0);
        EXPECT_TRUE(IdenticalShadowMatrix(m_WorldToShadow[0], GetNowhereWorldToShadow(false)));
        // Every point lands outside the map (w stays 1, x and y at 0, depth at 0 or 1).
        const Vector4f p = TransformToShadow(GetNowhereWorldToShadow(true), Vector3f(3.0f, 4.0f, 5.0f));
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.z, 1.0f);
        EXPECT_EQ(p.w, 1.0f);
    }
}

TEST_F(DirectionalShadowTilesTest, EmptyCasterBoundsRenderNothing)
{
    m_Setup.casterBounds = EmptyShadowCasterBounds();
    Calculate();
    EXPECT_EQ(m_Tiles[0].rendered, 0);
    EXPECT_TRUE(IdenticalShadowMatrix(m_WorldToShadow[0], GetNowhereWorldToShadow(false)));
}

TEST_F(DirectionalShadowTilesTest, StableFitMovesTheMapByWholeTexelsOnly)
{
    m_Setup.projectionMode = 1;
    UseCascades(4);
    Calculate();
    ASSERT_EQ(m_Tiles[0].rendered, 1);
    // A copy, because the next Calculate overwrites m_Tiles[0].
    const ShadowTileRecord before = m_Tiles[0];
    ASSERT_GT(before.texelSize.x, 0.0f);
    EXPECT_NEAR(m_Spheres[0].w, before.sphereRadius * before.sphereRadius, 1e-3f);

    // Each position is measured from x = 0, where the first tile was taken, and light right is
    // world x, so the shift shows in the eye's x. A camera step of 1.3 texels must move the map by
    // a whole number from 0 to 2, depending on where the grid lines fall.
    for (float texels : {0.3f, 1.3f, -2.7f})
    {
        PlaceCamera(Vector3f(texels * before.texelSize.x, 0.5f, 0.0f));
        Calculate();
        const ShadowTileRecord& after = m_Tiles[0];
        EXPECT_TRUE(IdenticalShadowMatrix(after.projection, before.projection)) << texels;
        EXPECT_EQ(after.texelSize.x, before.texelSize.x);
        const float eyeMove = after.lightToWorld.Get(0, 3) - before.lightToWorld.Get(0, 3);
        const float moved = eyeMove / before.texelSize.x;
        EXPECT_NEAR(moved, std::round(moved), 0.02f) << texels;
        EXPECT_NEAR(std::fabs(moved), std::fabs(std::trunc(texels)), 1.0f) << texels;
        // Whole steps are not enough: the eye itself must sit on a multiple of the texel size, so
        // that the grid stays fixed in the world.
        const float eyeAlongRight = after.lightToWorld.Get(0, 3) / after.texelSize.x;
        EXPECT_NEAR(eyeAlongRight, std::round(eyeAlongRight), 0.02f);
    }
}

TEST_F(DirectionalShadowTilesTest, CloseFitMasksKeepCastersInTheCascadesTheirShadowsCanReach)
{
    // Light shining back at the camera: shadows fall towards it, into nearer cascades only.
    m_Setup.projectionMode = 0;
    m_Setup.lightRight = Vector3f(1.0f, 0.0f, 0.0f);
    m_Setup.lightUp = Vector3f(0.0f, 1.0f, 0.0f);
    m_Setup.lightForward = Vector3f(0.0f, 0.0f, 1.0f);
    const AABB casters[] = {
        AABB(Vector3f(0.0f, 0.0f, -2.0f), Vector3f(0.25f, 0.25f, 0.25f)),    // in the first cascade
        AABB(Vector3f(0.0f, 0.0f, -12.0f), Vector3f(0.25f, 0.25f, 0.25f)),   // in the second
        AABB(Vector3f(0.0f, 0.0f, -29.0f), Vector3f(0.25f, 0.25f, 0.25f)),   // in the last
    };
    // Bit e stands for cascade e. Distances 2, 12 and 29 fall in cascades 0, 1 and 3, and each
    // caster also needs the nearer ones: 0x3 is cascades 0 and 1, 0xF is all four.
    const uint32_t expected[] = {0x1u, 0x3u, 0xFu};

    UseCascades(1);
    Calculate();
    uint32_t masks[3] = {1u, 1u, 1u};
    CalculateShadowCascadeMasks(m_Setup, m_Tiles, casters, 3, masks);
    for (uint32_t mask : masks)
        EXPECT_EQ(mask, 1u);   // one close-fit cascade: every caster stays in it

    UseCascades(4);
    Calculate();
    for (int e = 0; e < 4; ++e)
        ASSERT_EQ(m_Tiles[e].rendered, 1) << e;
    CalculateShadowCascadeMasks(m_Setup, m_Tiles, casters, 3, masks);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(masks[i], expected[i]) << "caster " << i;
}

TEST_F(DirectionalShadowTilesTest, StableFitMasksFollowTheCascadeSpheres)
{
    m_Setup.projectionMode = 1;
    UseCascades(4);
    Calculate();
    const AABB casters[] = {
        AABB(Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.1f, 0.1f, 0.1f)),       // by the camera
        AABB(Vector3f(500.0f, 0.0f, -10.0f), Vector3f(0.1f, 0.1f, 0.1f)),    // far off to the side
    };
    uint32_t masks[2] = {};
    CalculateShadowCascadeMasks(m_Setup, m_Tiles, casters, 2, masks);
    // Only bit 0 is tested, as spheres may overlap and set more. The other caster is 500 to the
    // side, and an overhead light does not carry its shadow sideways.
    EXPECT_EQ(masks[0] & 1u, 1u);
    EXPECT_EQ(masks[1], 0u);
}

// The first caster is on the view axis at z = -10 and shadows end at z = -30, hence 20. The second
// check keeps the centre and changes only the extents.
TEST_F(DirectionalShadowTilesTest, SweepLengthRunsToWhereTheShadowLeavesTheFrustum)
{
    // Along the view, a point caster 10 ahead throws its shadow to the far plane at 30.
    EXPECT_NEAR(CalculateShadowSweepLength(m_CullInfo, Vector3f(0.0f, 0.0f, -1.0f), AABB(Vector3f(0.0f, 0.5f, -10.0f), Vector3f(0.0f, 0.0f, 0.0f))), 20.0f, 1e-3f);
    // A box reaches further than its centre.
    EXPECT_GT(CalculateShadowSweepLength(m_CullInfo, Vector3f(0.0f, -1.0f, 0.0f), AABB(Vector3f(0.0f, 0.5f, -10.0f), Vector3f(1.0f, 1.0f, 1.0f))),
              CalculateShadowSweepLength(m_CullInfo, Vector3f(0.0f, -1.0f, 0.0f), AABB(Vector3f(0.0f, 0.5f, -10.0f), Vector3f(0.0f, 0.0f, 0.0f))));
}

// Faces run +x, -x, +y, -y, +z, -z. View space looks along -z, so a point 5 ahead must come out at
// z = -5 with x and y near zero.
TEST(ShadowCubeFaces, EachFaceLooksDownItsAxis)
{
    const Vector3f position(1.0f, 2.0f, 3.0f);
    const Vector3f looks[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f view, projection;
        CalculatePointShadowFace(position, 10.0f, 0.05f, face, &view, &projection);
        const Vector4f ahead = TransformToShadow(view, position + looks[face] * 5.0f);
        EXPECT_NEAR(ahead.x, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(ahead.y, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(ahead.z, -5.0f, 1e-5f) << face;
        // Near max(0.05, min(0.1, 0.1)) = 0.1, far 10.1: depth -1 and 1 there.
        Matrix4x4f clip;
        MultiplyMatrices4x4(projection, view, &clip);
        const Vector4f nearPoint = TransformToShadow(clip, position + looks[face] * 0.1f);
        const Vector4f farPoint = TransformToShadow(clip, position + looks[face] * 10.1f);
        EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-3f);
        EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-3f);
    }
}

// The light is at height 4 with range 8. The origin lies on its axis and maps to the centre; y =
// -4 is 8 away, the end of the range. The point (2, 2, 0) is 2 down and 2 sideways, so x is 0.5 +
// 0.5 * 2 / 2 = 1.
TEST(ShadowSpotMatrices, TheSpotAxisLandsInTheMapCentre)
{
    Matrix4x4f lightToWorld = Matrix4x4f::identity;
    lightToWorld.SetAxesAndPosition(Vector3f(0.0f, 4.0f, 0.0f), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0));   // shines down
    Matrix4x4f worldToLight;
    lightToWorld.InvertAffine(&worldToLight);
    for (bool reversed : {false, true})
    {
        Matrix4x4f view, projection, worldToShadow;
        CalculateSpotShadowMatrices(worldToLight, 1.0f, 8.0f, 0.0f, reversed, &view, &projection, &worldToShadow);
        const Vector4f below = TransformToShadow(worldToShadow, Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_NEAR(below.x / below.w, 0.5f, 1e-5f);
        EXPECT_NEAR(below.y / below.w, 0.5f, 1e-5f);
        const Vector4f farPoint = TransformToShadow(worldToShadow, Vector3f(0.0f, -4.0f, 0.0f));
        EXPECT_NEAR(farPoint.z / farPoint.w, reversed ? 0.0f : 1.0f, 1e-4f) << reversed;
        // A 90-degree cone (cotangent 1): the edge at 45 degrees reaches the map border.
        const Vector4f edge = TransformToShadow(worldToShadow, Vector3f(2.0f, 2.0f, 0.0f));
        EXPECT_NEAR(edge.x / edge.w, 1.0f, 1e-4f);
    }
}
}
