/*
 * Checks the box kernels against values worked out by hand. The transform test sends boxes through
 * a quarter turn about y and compares the quaternion, matrix and corner forms, and the other tests
 * probe touching, flat and separated shapes at their borders. GetRendererLocalAABB is not
 * exercised here.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/CullingGeometry.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"

namespace
{
// Sine and cosine of 45 degrees, a 90-degree turn about y that takes +z to +x and +x to -z.
const Quaternionf kQuarterTurnY(0, 0.70710678f, 0, 0.70710678f);

// Allows 1e-5 per component because the rounded quaternion does not give exact results.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(CullingGeometryTests, QuaternionBoxTransforms_SwapExtentsUnderAQuarterTurnAndInvertEachOther)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 4));
    const AABB moved = TransformAABBByQuaternion(box, Vector3f(10, 0, 0), kQuarterTurnY);
    // The centre (1, 2, 3) turns to (3, 2, -1) and then moves by 10 in x; the x and z extents
    // trade places.
    ExpectNear(moved.m_Center, Vector3f(13, 2, -1));
    ExpectNear(moved.m_Extent, Vector3f(4, 2, 1));
    const AABB back = InverseTransformAABBByQuaternion(moved, Vector3f(10, 0, 0), kQuarterTurnY);
    ExpectNear(back.m_Center, box.m_Center);
    ExpectNear(back.m_Extent, box.m_Extent);

    Matrix4x4f matrix;
    matrix.SetRotationTranslation(Vector3f(10, 0, 0), kQuarterTurnY);
    const MinMaxAABB corners = TransformAABBSlow(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 4, 7)), matrix);
    // Old z from 0 to 7 becomes x from 10 to 17, and old x from 0 to 2 becomes z from -2 to 0.
    ExpectNear(corners.m_Min, Vector3f(10, 0, -2));
    ExpectNear(corners.m_Max, Vector3f(17, 4, 0));

    // The matrix form agrees with the quaternion form, and a negative scale keeps extents positive.
    const AABB byMatrix = TransformAABB(box, matrix);
    ExpectNear(byMatrix.m_Center, moved.m_Center);
    ExpectNear(byMatrix.m_Extent, moved.m_Extent);
    Matrix4x4f mirror;
    mirror.SetIdentity();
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

    // Filled with values neither input contains, so that a write during the failed call would
    // show.
    MinMaxAABB out(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    EXPECT_FALSE(IntersectionMinMaxAABB(a, apart, out));
    EXPECT_EQ(out.m_Min, Vector3f(7, 7, 7));
    ASSERT_TRUE(IntersectionMinMaxAABB(a, MinMaxAABB(Vector3f(0.5f, -1, 0.25f), Vector3f(3, 0.5f, 0.75f)), out));
    EXPECT_EQ(out.m_Min, Vector3f(0.5f, 0, 0.25f));
    EXPECT_EQ(out.m_Max, Vector3f(1, 0.5f, 0.75f));

    // Flat in y, so only points at exactly y = 1 are inside. The first point below is a corner,
    // the second lies just above the sheet.
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 0, 1));
    EXPECT_TRUE(IsPointInAABB(box, Vector3f(2, 1, 0)));
    EXPECT_FALSE(IsPointInAABB(box, Vector3f(2, 1.0001f, 0)));
}

TEST(CullingGeometryTests, AABBDistanceSquared_IsZeroInsideAndMeasuresToTheNearestFaceEdgeOrCorner)
{
    // Spans x from 0 to 2, y from -1 to 3 and z from -2 to 4. The point (1, -4, 7) is therefore 3
    // below in y and 3 beyond in z, giving 9 + 9.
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
}
