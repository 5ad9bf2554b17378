/*
 * Checks the geometric kernels against answers that can be worked out by hand, often right at a
 * boundary where a strict or an inclusive comparison decides the result. The tests build their own
 * boxes, planes, rays and matrices and share just the quarter-turn rotation and the tolerant
 * vector comparison. Results that pass through rotations or divisions are compared with a
 * tolerance, while copied or clamped values are compared exactly. Where two kernels answer the
 * same question, such as the scalar and the packed plane test, they are also held against each
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
// Half-angle sine and cosine of 90 degrees about y: it takes (x, y, z) to (z, y, -x), which the
// expected values below rely on.
const Quaternionf kQuarterTurnY(0, 0.70710678f, 0, 0.70710678f);

// The tolerance is absolute, so it suits the small coordinates used here; the rounded quaternion
// above keeps rotated results from being exact.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(CullingGeometryTests, QuaternionBoxTransforms_SwapExtentsUnderAQuarterTurnAndInvertEachOther)
{
    // The three extents differ, so a mix-up of axes shows in the result.
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 4));
    const AABB moved = TransformAABBByQuaternion(box, Vector3f(10, 0, 0), kQuarterTurnY);
    // The centre (1, 2, 3) turns into (3, 2, -1) and then moves by 10 along x; the extents 1 and 4
    // trade places.
    ExpectNear(moved.m_Center, Vector3f(13, 2, -1));
    ExpectNear(moved.m_Extent, Vector3f(4, 2, 1));
    // The round trip gives the first box back because a quarter turn maps axes onto axes. Under an
    // oblique rotation the extents would grow in both directions.
    const AABB back = InverseTransformAABBByQuaternion(moved, Vector3f(10, 0, 0), kQuarterTurnY);
    ExpectNear(back.m_Center, box.m_Center);
    ExpectNear(back.m_Extent, box.m_Extent);

    Matrix4x4f matrix;
    matrix.SetRotationTranslation(Vector3f(10, 0, 0), kQuarterTurnY);
    // x becomes z + 10, so 0..7 gives 10..17, and z becomes -x, so 0..2 gives -2..0.
    const MinMaxAABB corners = TransformAABBSlow(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 4, 7)), matrix);
    ExpectNear(corners.m_Min, Vector3f(10, 0, -2));
    ExpectNear(corners.m_Max, Vector3f(17, 4, 0));

    // The matrix form agrees with the quaternion form, and a negative scale keeps extents positive.
    const AABB byMatrix = TransformAABB(box, matrix);
    ExpectNear(byMatrix.m_Center, moved.m_Center);
    ExpectNear(byMatrix.m_Extent, moved.m_Extent);
    Matrix4x4f mirror;
    mirror.SetIdentity();
    // A centre of 1 goes to -2, but the extent goes through the absolute value of the matrix
    // element and becomes 2.
    mirror.Get(0, 0) = -2.0f;
    const AABB mirrored = TransformAABB(box, mirror);
    ExpectNear(mirrored.m_Center, Vector3f(-2, 2, 3));
    ExpectNear(mirrored.m_Extent, Vector3f(2, 2, 4));
}

TEST(CullingGeometryTests, MinMaxTests_CountTouchingBoxesAndFacePointsAsInside)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB touching(Vector3f(1, 0, 0), Vector3f(2, 1, 1));
    const MinMaxAABB apart(Vector3f(1.01f, 0, 0), Vector3f(2, 1, 1));
    EXPECT_TRUE(IntersectMinMaxAABB(a, touching));
    EXPECT_FALSE(IntersectMinMaxAABB(a, apart));

    // The odd starting values reveal a write to the output when the boxes do not meet.
    MinMaxAABB out(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    EXPECT_FALSE(IntersectionMinMaxAABB(a, apart, out));
    EXPECT_EQ(out.m_Min, Vector3f(7, 7, 7));
    // The overlap takes the larger minimum and the smaller maximum on each axis: for x, max(0,
    // 0.5) = 0.5 and min(1, 3) = 1.
    ASSERT_TRUE(IntersectionMinMaxAABB(a, MinMaxAABB(Vector3f(0.5f, -1, 0.25f), Vector3f(3, 0.5f, 0.75f)), out));
    EXPECT_EQ(out.m_Min, Vector3f(0.5f, 0, 0.25f));
    EXPECT_EQ(out.m_Max, Vector3f(1, 0.5f, 0.75f));

    // A box of zero height holds just the points with y exactly 1; the first point also lies on
    // the x = 2 and z = 0 faces.
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 0, 1));
    EXPECT_TRUE(IsPointInAABB(box, Vector3f(2, 1, 0)));
    EXPECT_FALSE(IsPointInAABB(box, Vector3f(2, 1.0001f, 0)));
}

TEST(CullingGeometryTests, AABBDistanceSquared_IsZeroInsideAndMeasuresToTheNearestFaceEdgeOrCorner)
{
    // The box spans x 0..2, y -1..3 and z -2..4. The distance adds up the squared excess per axis,
    // so (1, -4, 7) is 3 below in y and 3 beyond in z, giving 18.
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
    struct Case { Vector3f point; float expected; };
    const Case cases[] = {
        { Vector3f(1, 1, 1), 0.0f },      // centre
        { Vector3f(2, 3, -2), 0.0f },     // corner
        { Vector3f(5, 1, 1), 9.0f },      // beyond the +x face
        { Vector3f(-2, 1, 1), 4.0f },     // beyond the -x face
        { Vector3f(1, -4, 7), 9.0f + 9.0f },  // beyond an edge
        { Vector3f(3, 4, 5), 1.0f + 1.0f + 1.0f },  // beyond a corner
    };
    for (const Case& row : cases)
        EXPECT_FLOAT_EQ(AABBDistanceSquared(row.point, box), row.expected);
}

TEST(CullingGeometryTests, BoxesTouchingAPlaneOrEachOther_FollowEachTestsStrictness)
{
    // The box lies behind the plane x = 0 with its +x face on it.
    const AABB box(Vector3f(-1, 0, 0), Vector3f(1, 1, 1));
    // The second plane keeps y >= -5, which holds for both boxes tested here, so the first plane
    // alone decides the answers.
    const Plane planes[2] = { Plane(Vector3f(1, 0, 0), 0.0f), Plane(Vector3f(0, 1, 0), 5.0f) };
    EXPECT_TRUE(IntersectAABBPlaneBounds(box, planes, 2));
    EXPECT_TRUE(IntersectAABBPlanesMasked(box, planes, 1));
    // Two planes fill one group; its last two lanes repeat plane 1.
    PackedPlanes packed;
    PackPlanesForSIMD(planes, 2, packed);
    EXPECT_TRUE(IntersectAABBPackedPlanes(box, packed, 2));
    // The furthest point of this box is at x = -1.0001 + 1, just below zero and so behind the
    // plane.
    const AABB beyond(Vector3f(-1.0001f, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBPlaneBounds(beyond, planes, 2));
    EXPECT_FALSE(IntersectAABBPackedPlanes(beyond, packed, 2));
    EXPECT_FALSE(IntersectAABBPlanesMasked(beyond, planes, 1));
    // Mask 2 has bit 1 set and bit 0 clear, so just the plane that keeps the box is tested.
    EXPECT_TRUE(IntersectAABBPlanesMasked(beyond, planes, 2)) << "plane 0 is masked out";
    EXPECT_TRUE(IntersectAABBPlanesMasked(beyond, planes, 0));
    EXPECT_TRUE(IntersectAABBPlaneBounds(beyond, planes, 0));
    EXPECT_TRUE(IntersectAABBPackedPlanes(beyond, packed, 0));

    // This box spans x 0..2 and the first spans -2..0, so they share the face x = 0 and nothing
    // more.
    const AABB touching(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABB(box, touching));
    EXPECT_TRUE(IntersectAABBAABBInclusive(box, touching));
    EXPECT_TRUE(IntersectAABBAABB(box, AABB(Vector3f(0.9f, 0.5f, 0), Vector3f(1, 1, 1))));
    // The inner box spans x -1..0 and ends on the outer face; with the extent 0.6 it reaches 0.1
    // and sticks out.
    EXPECT_TRUE(IsAABBInsideAABB(AABB(Vector3f(-0.5f, 0, 0), Vector3f(0.5f, 1, 1)), box));
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(-0.5f, 0, 0), Vector3f(0.6f, 1, 1)), box));

    // Spheres: touching misses, strictly closer hits.
    EXPECT_FALSE(IntersectAABBSphere(box, Sphere(Vector3f(2, 0, 0), 2.0f)));
    EXPECT_TRUE(IntersectAABBSphere(box, Sphere(Vector3f(2, 0, 0), 2.001f)));
    // The centre is exactly one radius behind the plane x = 0, which counts as inside here, unlike
    // a sphere touching a box.
    EXPECT_TRUE(IntersectSpherePackedPlanes(Sphere(Vector3f(-2, 0, 0), 2.0f), packed, 2));
    EXPECT_FALSE(IntersectSpherePackedPlanes(Sphere(Vector3f(-2.01f, 0, 0), 2.0f), packed, 2));
}

TEST(CullingGeometryTests, PackPlanesForSIMD_RepeatsTheLastPlaneAndAgreesWithTheScalarTest)
{
    // Every component differs from plane to plane, so a value packed into the wrong lane is
    // noticed.
    Plane planes[10];
    for (int i = 0; i < 10; ++i)
        planes[i] = Plane(Vector3f(float(i), float(i + 1), float(i + 2)), float(-i));
    PackedPlanes packed;
    // Six planes fill group 0 and two lanes of group 1; the padding brings the packed count to 8.
    ASSERT_EQ(PackPlanesForSIMD(planes, 6, packed), 8);
    for (int lane = 0; lane < 4; ++lane)
    {
        // Lanes 0 and 1 of the second group hold planes 4 and 5, and lanes 2 and 3 repeat plane 5.
        const int expected = lane < 2 ? 4 + lane : 5;
        EXPECT_EQ(packed.groups[1].normalX[lane], planes[expected].normal.x) << lane;
        EXPECT_EQ(packed.groups[1].distance[lane], planes[expected].distance) << lane;
        EXPECT_EQ(packed.groups[0].normalZ[lane], planes[lane].normal.z) << lane;
    }
    EXPECT_EQ(PackPlanesForSIMD(planes, 0, packed), 0);
    EXPECT_EQ(PackPlanesForSIMD(planes, 10, packed), 12);
    PackedPlaneGroup one[1];
    EXPECT_EQ(PackPlanesForSIMD(planes, 10, one, 1), 4) << "planes beyond the capacity are left out";

    // Random planes and boxes: the packed test answers as the scalar one for 1-10 planes.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int count = 1; count <= 10; ++count)
    {
        // C++ does not fix the order in which these arguments are evaluated, so the same seed may
        // give components in another order with another compiler. The comparison must hold for
        // whichever planes result.
        for (int i = 0; i < count; ++i)
            planes[i] = Plane(Vector3f(unit(random), unit(random), unit(random)), unit(random) * 3.0f);
        PackPlanesForSIMD(planes, count, packed);
        for (int trial = 0; trial < 200; ++trial)
        {
            // The extents go through fabs because a negative extent would pull the furthest point
            // of the box inwards.
            const AABB box(Vector3f(unit(random), unit(random), unit(random)) * 5.0f, Vector3f(std::fabs(unit(random)), std::fabs(unit(random)), std::fabs(unit(random))));
            ASSERT_EQ(IntersectAABBPackedPlanes(box, packed, count), IntersectAABBPlaneBounds(box, planes, count)) << count << " " << trial;
        }
    }
}

TEST(CullingGeometryTests, BoxCornersComeXFirstAndTheirTransformEnclosesTheRotatedBox)
{
    Vector3f corners[8];
    // Bit 0 of the corner index picks the x side, bit 1 the y side and bit 2 the z side, so corner
    // 2 differs from corner 0 in y alone.
    GetAABBCorners(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), corners);
    EXPECT_EQ(corners[0], Vector3f(0, 1, 2));
    EXPECT_EQ(corners[1], Vector3f(2, 1, 2));
    EXPECT_EQ(corners[2], Vector3f(0, 3, 2));
    EXPECT_EQ(corners[7], Vector3f(2, 3, 4));

    Matrix4x4f matrix;
    matrix.SetRotationTranslation(Vector3f(0, 0, 5), kQuarterTurnY);
    // The box spans x 0..2 and z -3..3. After the turn x spans -3..3 and z spans -2..0, which the
    // translation moves to 3..5.
    const AABB moved = TransformAABBCornersToAABB(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)), matrix);
    ExpectNear(moved.m_Center, Vector3f(0, 0, 4));
    ExpectNear(moved.m_Extent, Vector3f(3, 2, 1));
}

TEST(CullingGeometryTests, Rays_HitOnlyFacingPlanesAndTrianglesAhead)
{
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    // Both planes face along the ray (their kept side is ahead): neither is hit.
    const Plane away[2] = { Plane(Vector3f(0, 0, 1), -5.0f), Plane(Vector3f(1, 0, 0), 1.0f) };
    // Starting at 7 shows that a miss writes -1. The second plane above is parallel to the ray, so
    // its dot product with the direction is 0.
    int index = 7;
    EXPECT_EQ(IntersectRayPlanesNearest(ray, away, 2, index), -1.0f);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(IntersectRayPlanesNearest(ray, away, 0, index), -1.0f);

    // These planes lie at z = 8, 3 and -1 and face the origin side. The nearest hit is the second,
    // though the first comes earlier in the array.
    const Plane facing[3] = { Plane(Vector3f(0, 0, -1), 8.0f), Plane(Vector3f(0, 0, -1), 3.0f), Plane(Vector3f(0, 0, -1), -1.0f) };
    EXPECT_FLOAT_EQ(IntersectRayPlanesNearest(ray, facing, 3, index), 3.0f);
    EXPECT_EQ(index, 1) << "a plane behind the origin is not hit";

    float t = 0.0f;
    EXPECT_TRUE(IntersectRayTriangle(ray, Vector3f(-1, -1, 4), Vector3f(1, -1, 4), Vector3f(0, 1, 4), t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_FALSE(IntersectRayTriangle(ray, Vector3f(-1, -1, -4), Vector3f(1, -1, -4), Vector3f(0, 1, -4)));
    // This triangle is ahead of the origin but starts at x = 2, so the ray passes beside it.
    EXPECT_FALSE(IntersectRayTriangle(ray, Vector3f(2, -1, 4), Vector3f(3, -1, 4), Vector3f(2, 1, 4)));
    EXPECT_FLOAT_EQ(TriangleArea3D(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);

    Vector3f crossing;
    // The plane is at z = 3: a segment of length 10 crosses it, one of length 2 ends before it,
    // and one along x runs parallel to it.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 10), facing[1], crossing));
    EXPECT_EQ(crossing, Vector3f(0, 0, 3));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 2), facing[1], crossing));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(1, 0, 0), facing[1], crossing));

    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(1, 5), Vector2f(0, 0), Vector2f(4, 0)).x, 1.0f);
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(9, 5), Vector2f(0, 0), Vector2f(4, 0)).x, 4.0f);
    // Both ends coincide, so the squared length is zero and a projection that divides by it would
    // have no defined answer.
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(9, 5), Vector2f(2, 2), Vector2f(2, 2)).x, 2.0f) << "a point segment";

    const Plane box[2] = { Plane(Vector3f(1, 0, 0), 1.0f), Plane(Vector3f(0, 1, 0), 1.0f) };
    EXPECT_EQ(MinOutsideDistanceToPlanes(Vector3f(0, 0, 0), box, 2), 0.0f);
    // The planes keep x >= -1 and y >= -1, so the point is 3 behind one and 1 behind the other;
    // the smaller distance is the answer.
    EXPECT_FLOAT_EQ(MinOutsideDistanceToPlanes(Vector3f(-4, -2, 0), box, 2), 1.0f);
}

TEST(CullingGeometryTests, FrustumCornersSlicesAndBoundingSpheres)
{
    Vector3f corners[8];
    // Under the identity matrix the corners are those of the clip-space cube itself, which pins
    // down their order.
    GetFrustumCorners(Matrix4x4f::identity, corners);
    const Vector3f expected[8] = {
        Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
        Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1),
    };
    Vector3f slice[8];
    InterpolateFrustumSlice(corners, slice, 0.0f, 1.0f);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(corners[i], expected[i]) << i;
        EXPECT_EQ(slice[i], expected[i]) << i;
    }

    // A perspective slice: the sphere holds all eight corners.
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrixGaussJordan(projection, &inverse));
    // Inverting the projection alone leaves the corners in the camera's own space.
    GetFrustumCorners(inverse, corners);
    InterpolateFrustumSlice(corners, slice, 0.0f, 0.1f);
    Vector3f center;
    float radius = 0.0f;
    CalculateSliceBoundingSphere(slice, center, radius);
    for (int i = 0; i < 8; ++i)
        EXPECT_LE(Magnitude(slice[i] - center), radius * 1.0001f) << i;

    // Four points of a tetrahedron lie on their sphere.
    const Vector3f tetrahedron[4] = { Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) };
    CalculateSphereThrough4Points(tetrahedron, center, radius);
    ExpectNear(center, Vector3f(0, 0, 0));
    EXPECT_NEAR(radius, 1.0f, 1e-5f);

    // Coplanar points have no such sphere: the answer is a finite sphere around them.
    const Vector3f flat[4] = { Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 4, 0) };
    CalculateSphereThrough4Points(flat, center, radius);
    // An infinite radius would satisfy the containment check below, so finiteness has to be
    // asserted first.
    ASSERT_TRUE(std::isfinite(radius) && std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z));
    for (const Vector3f& point : flat)
        EXPECT_LE(Magnitude(point - center), radius * 1.0001f);

    Vector3f pyramid[5];
    Matrix4x4f light;
    light.SetTranslate(Vector3f(0, 0, 1));
    // The half width at the far end is range / cotangent = 10 / 2 = 5, and the far plane sits at z
    // = 1 + 10 = 11.
    GetSpotLightPyramidPoints(light, pyramid, 10.0f, 2.0f);
    EXPECT_EQ(pyramid[0], Vector3f(0, 0, 1));
    EXPECT_EQ(pyramid[1], Vector3f(-5, -5, 11));
    EXPECT_EQ(pyramid[3], Vector3f(5, 5, 11));
}

TEST(CullingGeometryTests, ClipSpaceBounds_EmptyBehindTheCameraAndWholeScreenAroundIt)
{
    Matrix4x4f projection;
    // With 90 degrees and a square aspect the view is as wide on each side as it is deep, so a
    // projected x is x divided by the depth.
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    // The camera looks down -z; a box's six quadrilaterals.
    auto boxBounds = [&](const AABB& box)
    {
        Vector3f corners[8];
        GetAABBCorners(box, corners);
        // Each row walks around its face. The corners come in x, y, z order, so the last two of a
        // face have to trade places or its outline would cross itself.
        static const int kFaces[6][4] = { { 0, 1, 3, 2 }, { 4, 6, 7, 5 }, { 0, 4, 5, 1 }, { 2, 3, 7, 6 }, { 0, 2, 6, 4 }, { 1, 5, 7, 3 } };
        Vector3f points[24];
        uint8_t counts[6];
        for (int face = 0; face < 6; ++face)
        {
            counts[face] = 4;
            for (int i = 0; i < 4; ++i)
                points[face * 4 + i] = corners[kFaces[face][i]];
        }
        MinMaxAABB bounds;
        CalculateClipSpaceBoundsOfPolygons(points, counts, 6, projection, bounds);
        return bounds;
    };
    const MinMaxAABB behind = boxBounds(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    EXPECT_EQ(behind.m_Min, Vector3f::infinity);
    EXPECT_EQ(behind.m_Max, -Vector3f::infinity);

    const MinMaxAABB around = boxBounds(AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)));
    EXPECT_EQ(around.m_Min, Vector3f(-1, -1, -1));
    EXPECT_EQ(around.m_Max.x, 1.0f);
    EXPECT_EQ(around.m_Max.y, 1.0f);
    EXPECT_LT(around.m_Max.z, 1.0f) << "the far side at z = -5 lies before the far plane";

    const MinMaxAABB ahead = boxBounds(AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)));
    // The nearest face of the box is at depth 9 and its half width is 1; the far face, at depth
    // 11, projects smaller.
    EXPECT_NEAR(ahead.m_Max.x, 1.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(ahead.m_Min.y, -1.0f / 9.0f, 1e-5f);
}

TEST(CullingGeometryTests, PolygonClipping_KeepsThePositiveSideAndCapsTheCut)
{
    const Vector3f square[4] = { Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0) };
    Vector3f kept[8];
    Vector3f cap[4];
    int keptCount = 0;
    int capCount = 0;
    // The cut adds (0, -1) and (0, 1) to the two corners at x = 1. Those crossing points go to
    // both outputs, hence 4 kept and 2 for the cap.
    ASSERT_TRUE(ClipPolygonAgainstPlane(4, square, Plane(Vector3f(1, 0, 0), 0.0f), keptCount, kept, capCount, cap));
    EXPECT_EQ(keptCount, 4);
    EXPECT_EQ(capCount, 2);
    for (int i = 0; i < keptCount; ++i)
        EXPECT_GE(kept[i].x, 0.0f);
    EXPECT_FALSE(ClipPolygonAgainstPlane(4, square, Plane(Vector3f(1, 0, 0), -2.0f), keptCount, kept, capCount, cap));
    // Both points are on the kept side, yet two vertices do not make a polygon, so the answer is
    // false.
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, square, Plane(Vector3f(1, 0, 0), 5.0f), keptCount, kept, capCount, cap));

    // A slice wholly inside the bounds keeps its 24 face points, each followed by where it leaves
    // the bounds against the light (here straight down to y = -10).
    Vector3f corners[8];
    GetAABBCorners(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), corners);
    // Box corners run x first while frustum corners run around the face, so the last two of each
    // face are exchanged.
    const Vector3f slice[8] = { corners[0], corners[1], corners[3], corners[2], corners[4], corners[5], corners[7], corners[6] };
    dynamic_array<Vector3f> points(kMemTempAlloc);
    ClipFrustumAndExtrudeToBounds(slice, Vector3f(0, 1, 0), MinMaxAABB(Vector3f(-10, -10, -10), Vector3f(10, 10, 10)), points);
    // Six faces of four points, each followed by its extruded partner, make 48.
    ASSERT_EQ(points.size(), 48u);
    for (size_t i = 0; i < points.size(); i += 2)
        EXPECT_EQ(points[i + 1], Vector3f(points[i].x, -10, points[i].z)) << i;
    // Half of it cut away by the bounds: every point stays within them.
    points.clear_dealloc();
    // The array is emptied before each call because the function appends to it.
    ClipFrustumAndExtrudeToBounds(slice, Vector3f(0, 1, 0), MinMaxAABB(Vector3f(0, -10, -10), Vector3f(10, 10, 10)), points);
    ASSERT_FALSE(points.empty());
    for (const Vector3f& point : points)
        EXPECT_GE(point.x, -1e-6f);
    points.clear_dealloc();
    ClipFrustumAndExtrudeToBounds(slice, Vector3f(0, 1, 0), MinMaxAABB(Vector3f(5, 5, 5), Vector3f(10, 10, 10)), points);
    EXPECT_TRUE(points.empty());
}

TEST(CullingGeometryTests, SphereAgainstOrientedBox_UniformAndNonUniformScale)
{
    const AABB local(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Matrix4x4f uniform;
    uniform.SetRotationTranslationScale(Vector3f(10, 0, 0), kQuarterTurnY, Vector3f(2, 2, 2));
    // The box covers x 8..12 in the world.
    EXPECT_TRUE(IntersectSphereOrientedBox(local, uniform, kTransformUniformScale, Sphere(Vector3f(13, 0, 0), 1.01f)));
    EXPECT_FALSE(IntersectSphereOrientedBox(local, uniform, kTransformUniformScale, Sphere(Vector3f(13, 0, 0), 0.99f)));

    Matrix4x4f stretched;
    // The box reaches x = 4 but y stays at 1. Taking the largest scale for every axis would
    // wrongly turn the last sphere into a hit.
    stretched.SetRotationTranslationScale(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(4, 1, 1));
    EXPECT_TRUE(IntersectSphereOrientedBox(local, stretched, kTransformNonUniformScale, Sphere(Vector3f(4.5f, 0, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereOrientedBox(local, stretched, kTransformNonUniformScale, Sphere(Vector3f(4.5f, 0, 0), 0.4f)));
    EXPECT_FALSE(IntersectSphereOrientedBox(local, stretched, kTransformNonUniformScale, Sphere(Vector3f(0, 2.5f, 0), 1.0f)));
    // A skewed matrix: measured along the face normals.
    Matrix4x4f skewed = Matrix4x4f::identity;
    skewed.Get(0, 1) = 1.0f;
    EXPECT_TRUE(IntersectSphereOrientedBox(local, skewed, kTransformNonUniformScale, Sphere(Vector3f(0, 1.5f, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereOrientedBox(local, skewed, kTransformNonUniformScale, Sphere(Vector3f(0, 3.0f, 0), 0.6f)));
}

TEST(CullingGeometryTests, RendererBounds_ZeroBoxWithoutARenderer)
{
    GameObject* gameObject = MakeGameObject("NoRenderer");
    // Nonzero starting values show that the call writes a zero box when it fails.
    AABB bounds(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(GetGameObjectRendererWorldAABB(*gameObject, bounds));
    EXPECT_EQ(bounds.m_Extent, Vector3f::zero);
    EXPECT_EQ(GetGameObjectRendererWorldAABB(*gameObject).m_Center, Vector3f::zero);
    bounds = AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(GetRendererLocalAABB(*gameObject, bounds));
    EXPECT_EQ(bounds.m_Center, Vector3f::zero);
    // The checks above are EXPECT ones, which do not leave the test on failure, so the object is
    // still destroyed.
    DestroyObjectImmediate(gameObject);
}
}
