#include "managed/engine-api/math/Quaternion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "Runtime/Export/MathBindings.h"

namespace
{
using VorelEngine::Quaternion;
using VorelEngine::Vector3;

class QuaternionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterMathBindings(); }
};

void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST_F(QuaternionTest, ProductWithTheIdentityKeepsEveryComponent)
{
    const Quaternion q { 0.1f, -0.2f, 0.3f, 0.9f };
    EXPECT_TRUE((Quaternion::get_identity() * q).Equals(q));
    EXPECT_TRUE((q * Quaternion::get_identity()).Equals(q));
}

TEST_F(QuaternionTest, RotationAppliesTheRightOperandFirst)
{
    const Quaternion yaw = Quaternion::AngleAxis(90, { 0, 1, 0 });
    const Quaternion pitch = Quaternion::AngleAxis(90, { 1, 0, 0 });
    ExpectNear(yaw * Vector3 { 1, 0, 0 }, { 0, 0, -1 });
    // The pitch turns forward down to -y, which the yaw leaves alone.
    ExpectNear((yaw * pitch) * Vector3 { 0, 0, 1 }, { 0, -1, 0 });
    ExpectNear(yaw * (pitch * Vector3 { 0, 0, 1 }), (yaw * pitch) * Vector3 { 0, 0, 1 });
    // A zero axis gives the identity.
    EXPECT_TRUE(Quaternion::AngleAxis(45, { 0, 0, 0 }).Equals(Quaternion::get_identity()));
}

// The rotation matrix written out per component, in the order the rotation must keep.
Vector3 RotateComponentByComponent(Quaternion q, Vector3 v)
{
    const float X = q.x * 2.0f, Y = q.y * 2.0f, Z = q.z * 2.0f;
    const float xx = q.x * X, yy = q.y * Y, zz = q.z * Z;
    const float xy = q.x * Y, xz = q.x * Z, yz = q.y * Z;
    const float wx = q.w * X, wy = q.w * Y, wz = q.w * Z;
    return {
        ((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y) + (xz + wy) * v.z,
        ((xy + wz) * v.x + (1.0f - (xx + zz)) * v.y) + (yz - wx) * v.z,
        ((xz - wy) * v.x + (yz + wx) * v.y) + (1.0f - (xx + yy)) * v.z,
    };
}

// The same bits, or both NaN: which NaN an operation passes on depends on the compiler's
// operand order, which the arithmetic leaves free.
bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

TEST_F(QuaternionTest, RotationIsBitForBitTheComponentFormula)
{
    // Wide magnitudes, so that any change of evaluation order would round differently somewhere;
    // some components are zeros of either sign, infinities or NaN.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> mantissa(-2.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-20, 20);
    std::uniform_int_distribution<int> special(0, 40);
    const float specials[] = { 0.0f, -0.0f, INFINITY, -INFINITY, NAN };
    auto draw = [&] {
        const int pick = special(random);
        return pick < 5 ? specials[pick] : std::ldexp(mantissa(random), exponent(random));
    };
    for (int i = 0; i < 20000; ++i)
    {
        const Quaternion q { draw(), draw(), draw(), draw() };
        const Vector3 v { draw(), draw(), draw() };
        const Vector3 expected = RotateComponentByComponent(q, v);
        const Vector3 actual = q * v;
        ASSERT_TRUE(SameFloat(actual.x, expected.x) && SameFloat(actual.y, expected.y) && SameFloat(actual.z, expected.z))
            << "case " << i;
    }
}

TEST_F(QuaternionTest, EqualityOperatorComparesTheDotProduct)
{
    struct Case { Quaternion a, b; bool byOperator, byEquals; };
    const Case cases[] = {
        { { 0, 0, 0, 1 }, { 0, 0, 0, -1 }, false, false },
        { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, true },
        { { 0, 0, 0, 2 }, { 0, 0, 0, 2 }, true, true },
        { { 0, 0, 0, 2 }, { 0, 0, 0, 1 }, true, false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.byOperator) << c.a.w << " " << c.b.w;
        EXPECT_EQ(c.a != c.b, !c.byOperator);
        EXPECT_EQ(c.a.Equals(c.b), c.byEquals) << c.a.w << " " << c.b.w;
    }
}

TEST_F(QuaternionTest, InternalCallsInvertWithoutNormalisingAndClampSlerp)
{
    EXPECT_TRUE(Quaternion::Inverse({ 1, 2, 3, 4 }).Equals({ -1, -2, -3, 4 }));
    EXPECT_TRUE(Quaternion::Inverse({ 0, 0, 0, 2 }).Equals({ 0, 0, 0, 2 }));
    const Quaternion from = Quaternion::get_identity();
    const Quaternion to = Quaternion::AngleAxis(90, { 0, 0, 1 });
    EXPECT_TRUE(Quaternion::Slerp(from, to, 2).Equals(Quaternion::Slerp(from, to, 1)));
    EXPECT_TRUE(Quaternion::Slerp(from, to, -1).Equals(Quaternion::Slerp(from, to, 0)));
}

TEST_F(QuaternionTest, EulerAnglesRoundTripInDegrees)
{
    EXPECT_TRUE(Quaternion::Euler(0, 0, 0).Equals(Quaternion::get_identity()));
    const Vector3 angles = Quaternion::Euler(30, -90 + 1, 200).get_eulerAngles();
    ExpectNear(Quaternion::Euler(angles) * Vector3 { 1, 2, 3 }, Quaternion::Euler(30, -89, 200) * Vector3 { 1, 2, 3 });
    EXPECT_GE(angles.y, 0.0f);
    // A quaternion too short to normalise reads as the identity.
    EXPECT_TRUE((Quaternion { 0, 0, 0, 1e-6f }).get_eulerAngles().Equals({ 0, 0, 0 }));
}

TEST_F(QuaternionTest, MakeAnglesPositiveCorrectsOnceOutsideTheTolerance)
{
    EXPECT_TRUE(Quaternion::MakeAnglesPositive({ -90, 0, 360.5f }).Equals({ 270, 0, 0.5f }));
    // Within 1e-4 rad of 0 a negative angle stays; past 360 less 1e-4 rad the angle wraps below 0.
    EXPECT_TRUE(Quaternion::MakeAnglesPositive({ -0.001f, 359.999f, -800 }).Equals({ -0.001f, 359.999f - 360.0f, -440 }));
}
}
