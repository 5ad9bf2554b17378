#include "managed/engine-api/math/Quaternion.h"

#include <gtest/gtest.h>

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
