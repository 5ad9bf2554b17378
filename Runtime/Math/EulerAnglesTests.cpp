/*
 * Checks the Euler conversions against separately built axis rotations, against each other and by
 * going there and back. Sampled angles pass through EulerToQuaternion, then through the scalar and
 * the vector conversion to angles. Away from gimbal lock the angles themselves are compared. At
 * gimbal lock the two forms return different triples, so fixed cases pin those triples and sampled
 * ones compare the rotations they describe.
 */
#include "Runtime/Math/EulerAngles.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const float kHalfPi = 1.57079633f;
const EulerOrder kOrders[] = {kEulerOrderXYZ, kEulerOrderXZY, kEulerOrderYZX, kEulerOrderYXZ, kEulerOrderZXY, kEulerOrderZYX};

Vector3f ToVector(Float4 v)
{
    return Vector3f(v[0], v[1], v[2]);
}

Float4 ToLanes(const Quaternionf& q)
{
    return Float4{q.x, q.y, q.z, q.w};
}

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    // q and -q are the same rotation, so actual is first flipped to the side of expected.
    const float sign = Dot(expected, actual) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], sign * actual[i], tolerance) << "component " << i;
}

// Builds a rotation about one axis from its half-angle quaternion, without calling the conversions
// under test.
Matrix3x3f AxisRotation(int axis, float angle)
{
    Quaternionf q(0.0f, 0.0f, 0.0f, std::cos(angle * 0.5f));
    q[axis] = std::sin(angle * 0.5f);
    Matrix3x3f m;
    QuaternionToMatrix(q, &m);
    return m;
}

// A deterministic spread of angles over (-π, π], the middle one kept inside (-π/2, π/2).
Vector3f SampleAngles(int i, int middleAxis)
{
    // The differing periods 17, 11 and 29 keep the axes from repeating together.
    Vector3f angles(-3.1f + 0.37f * static_cast<float>(i % 17), 2.9f - 0.53f * static_cast<float>(i % 11), 0.21f * static_cast<float>(i % 29) - 2.95f);
    // Runs from -1.55 to -1.55 + 27 * 0.113 = 1.501, at least 0.02 radian from ±π/2 and so outside
    // the gimbal-lock branches.
    angles[middleAxis] = -1.55f + 0.113f * static_cast<float>(i % 28);
    return angles;
}

// The axis applied second in each order; the values must agree with kAsinAxis in the conversion
// code.
const int kMiddleAxis[6] = {1, 2, 2, 0, 0, 1};
}

TEST(EulerAngles, IdentityGivesZeroAnglesInEveryOrder)
{
    for (EulerOrder order : kOrders)
    {
        SCOPED_TRACE(order);
        EXPECT_EQ(Quaternionf::identity, EulerToQuaternion(Vector3f::zero, order));
        ExpectVectorNear(Vector3f::zero, QuaternionToEuler(Quaternionf::identity, order), 0.0f);
        ExpectVectorNear(Vector3f::zero, ToVector(QuaternionToEulerSimd(ToLanes(Quaternionf::identity), order)), 0.0f);
    }
}

TEST(EulerAngles, EulerToQuaternionAppliesAxesInNamedOrder)
{
    // Three different angles, so a swapped pair of axes would change the matrix.
    const Vector3f angles(0.4f, -1.1f, 2.3f);
    // Axes applied first to last for each order.
    const int sequence[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    for (EulerOrder order : kOrders)
    {
        SCOPED_TRACE(order);
        const int* axes = sequence[order];
        // The first-applied rotation must be the rightmost factor, hence the multiplication from
        // last to first.
        Matrix3x3f expected = AxisRotation(axes[2], angles[axes[2]]);
        expected.MultiplyInPlace(AxisRotation(axes[1], angles[axes[1]]));
        expected.MultiplyInPlace(AxisRotation(axes[0], angles[axes[0]]));
        Matrix3x3f actual;
        QuaternionToMatrix(EulerToQuaternion(angles, order), &actual);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], 1e-6f) << "element " << i;
    }
}

TEST(EulerAngles, RoundTripAwayFromGimbalLock)
{
    for (EulerOrder order : kOrders)
    {
        for (int i = 0; i < 200; ++i)
        {
            const Vector3f angles = SampleAngles(i, kMiddleAxis[order]);
            SCOPED_TRACE(testing::Message() << "order " << order << " angles " << angles.x << ", " << angles.y << ", " << angles.z);
            const Quaternionf q = EulerToQuaternion(angles, order);
            const Vector3f exact = QuaternionToEuler(q, order);
            // Looser than the next check, since the arcsine is steep near ±π/2 and magnifies the
            // rounding in q; the next check starts both forms from the same q.
            ExpectVectorNear(angles, exact, 2e-5f);
            ExpectVectorNear(exact, ToVector(QuaternionToEulerSimd(ToLanes(q), order)), 1e-6f);
        }
    }
}

// At gimbal lock only a combination of the outer angles is defined. For ZXY at x = π/2 it is y - z
// = 0.3 - 0.2 = 0.1: the scalar form sets z to 0 and y to 0.1, the vector form y to 0 and z to
// -0.1.
TEST(EulerAngles, GimbalLockZeroesDifferentAxisInEachForm)
{
    struct Case
    {
        EulerOrder order;
        Vector3f angles;
        Vector3f scalar;
        Vector3f simd;
    };
    const Case cases[] = {
        {kEulerOrderZXY, {kHalfPi, 0.3f, 0.2f}, {kHalfPi, 0.1f, 0.0f}, {kHalfPi, 0.0f, -0.1f}},
        {kEulerOrderXYZ, {0.3f, kHalfPi, 0.2f}, {0.0f, kHalfPi, -0.1f}, {0.1f, kHalfPi, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        const Quaternionf q = EulerToQuaternion(c.angles, c.order);
        // A middle sine one rounding step below 1 already puts the angle about 0.00035 off, hence
        // the wide tolerance.
        ExpectVectorNear(c.scalar, QuaternionToEuler(q, c.order), 1e-3f);
        ExpectVectorNear(c.simd, ToVector(QuaternionToEulerSimd(ToLanes(q), c.order)), 1e-3f);
    }
}

TEST(EulerAngles, GimbalLockResultsDescribeTheSameRotation)
{
    for (EulerOrder order : kOrders)
    {
        for (float middle : {kHalfPi, -kHalfPi})
        {
            for (int i = 0; i < 20; ++i)
            {
                Vector3f angles = SampleAngles(i * 7, kMiddleAxis[order]);
                angles[kMiddleAxis[order]] = middle;
                SCOPED_TRACE(testing::Message() << "order " << order << " angles " << angles.x << ", " << angles.y << ", " << angles.z);
                const Quaternionf q = EulerToQuaternion(angles, order);
                ExpectSameRotation(q, EulerToQuaternion(QuaternionToEuler(q, order), order), 1e-3f);
                ExpectSameRotation(q, EulerToQuaternion(ToVector(QuaternionToEulerSimd(ToLanes(q), order)), order), 1e-3f);
            }
        }
    }
}

TEST(EulerAngles, SimdFormLeavesLaneThreeZeroAndRejectsUnknownOrder)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.5f, -0.25f, 1.0f), kEulerOrderZXY);
    EXPECT_EQ(0.0f, QuaternionToEulerSimd(ToLanes(q), kEulerOrderZXY)[3]);

    // 6 is the first value past kEulerOrderZYX.
    const Float4 unknown = QuaternionToEulerSimd(ToLanes(q), static_cast<EulerOrder>(6));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(0.0f, unknown[lane]);
}

TEST(EulerAngles, VectorisedConversionToQuaternionAgreesWithTheExactOne)
{
    for (EulerOrder order : kOrders)
    {
        for (int i = 0; i < 40; ++i)
        {
            // Doubling reaches about ±6.2, nearly a full turn, so the half angles cover both signs
            // of the cosine. Lanes are compared without sign alignment.
            const Vector3f angles = SampleAngles(i, kMiddleAxis[order]) * 2.0f;
            const Float4 simd = EulerToQuaternionSimd(Float4{angles.x, angles.y, angles.z, 0.0f}, order);
            const Quaternionf exact = EulerToQuaternion(angles, order);
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_NEAR(exact[lane], simd[lane], 2e-6f) << "order " << order << " sample " << i << " lane " << lane;
        }
    }
    // The non-zero angles must be ignored and w = 1 returned.
    const Float4 identity = EulerToQuaternionSimd(Float4{0.3f, 0.2f, 0.1f, 0.0f}, static_cast<EulerOrder>(6));
    EXPECT_EQ(1.0f, identity[3]);
}
