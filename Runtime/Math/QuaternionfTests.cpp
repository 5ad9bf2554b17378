/*
 * Tests Slerp, QuaternionAngle, the product order and the two rotation builders against values
 * worked out from half angles: a turn by θ about an axis stores sin(θ/2) along the axis and
 * cos(θ/2) in w. Comparisons go component by component, so q and -q count as different results
 * even though they are the same rotation.
 */
#include "Runtime/Math/Quaternionf.h"

#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectQuaternionNear(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}
}

// a = identity and b in the x-w plane with a·b = cosine. Along the slerp path the result is t of
// the way along the arc; along the linear path its angle follows the normalised chord.
TEST(Quaternionf, SlerpChoosesPathByCosine)
{
    struct Case
    {
        float cosine;
        bool linear;
    };
    // 0.95 sits exactly on the threshold and must take the linear path, because Slerp tests for
    // less than 0.95. The negative cosines check that the sign flip comes before that test: -0.99
    // becomes 0.99 and is blended linearly.
    const Case cases[] = {{-0.99f, true}, {0.95f, true}, {0.9f, false}, {-0.9f, false}, {0.3f, false}};
    const float t = 0.25f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cosine);
        const Quaternionf a = Quaternionf::identity;
        const Quaternionf b(std::sqrt(1.0f - c.cosine * c.cosine), 0.0f, 0.0f, c.cosine);
        const Quaternionf result = Slerp(a, b, t);

        // The shorter arc runs towards -b when a·b < 0.
        const double arc = std::acos(std::fabs(static_cast<double>(c.cosine)));
        // atan2 gives the chord point's angle without normalising it. For cosine 0.95 and t = 0.25
        // the chord gives about 0.0789 and the arc 0.0794, a gap far above the 2e-6 tolerance, so
        // taking the wrong path fails.
        const double angle = c.linear ? std::atan2(t * std::sin(arc), (1.0 - t) + t * std::cos(arc)) : t * arc;
        const float side = c.cosine < 0.0f ? -1.0f : 1.0f;
        ExpectQuaternionNear(Quaternionf(side * static_cast<float>(std::sin(angle)), 0.0f, 0.0f, static_cast<float>(std::cos(angle))), result, 2e-6f);
    }
}

TEST(Quaternionf, SlerpEndsAtInputs)
{
    // The dot product is cos(0.2) * cos(0.9), about 0.61, so this runs the arc path without a flip
    // and t = 1 must return b itself, not -b.
    const Quaternionf a(0.0f, 0.0f, std::sin(0.2f), std::cos(0.2f));
    const Quaternionf b(std::sin(0.9f), 0.0f, 0.0f, std::cos(0.9f));
    ExpectQuaternionNear(a, Slerp(a, b, 0.0f), 1e-6f);
    ExpectQuaternionNear(b, Slerp(a, b, 1.0f), 1e-6f);
}

TEST(Quaternionf, QuaternionAngleTreatsNegatedQuaternionAsSameRotation)
{
    const Quaternionf q(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f));
    // Exact zero is a strict demand: acos is so steep near 1 that a dot product one float step
    // below it would already give an angle of about 0.0007.
    EXPECT_EQ(0.0f, QuaternionAngle(q, -q));
    EXPECT_NEAR(1.0f, QuaternionAngle(Quaternionf::identity, q), 1e-6f);
    EXPECT_NEAR(1.0f, QuaternionAngle(Quaternionf::identity, -q), 1e-6f);
}

TEST(Quaternionf, TripleProductMultipliesLeftToRight)
{
    const Quaternionf a(0.1f, 0.2f, 0.3f, 0.9f);
    const Quaternionf b(-0.4f, 0.5f, 0.1f, 0.7f);
    const Quaternionf c(0.3f, -0.2f, 0.6f, 0.5f);
    // The product is associative but not commutative, so this detects swapped operands rather than
    // a different grouping. The inputs need not be unit length.
    ExpectQuaternionNear((a * b) * c, QuaternionTripleProduct(a, b, c), 1e-6f);
    // The Hamilton product: i·j = k, j·i = -k.
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 1.0f, 0.0f), Quaternionf(1.0f, 0.0f, 0.0f, 0.0f) * Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, -1.0f, 0.0f), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f) * Quaternionf(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Quaternionf, LookRotationToQuaternionTurnsForwardOntoZ)
{
    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), &q));
    const float half = std::sqrt(0.5f);
    // A quarter turn about y, which takes +z onto the forward direction +x.
    ExpectQuaternionNear(Quaternionf(0.0f, half, 0.0f, half), q, 1e-6f);
}

TEST(Quaternionf, LookRotationToQuaternionLeavesOutputOnFailure)
{
    // No rotation has these components, so any write to q shows. Both failures, zero forward and
    // forward parallel to up, share q and one final comparison.
    const Quaternionf sentinel(1.0f, 2.0f, 3.0f, 4.0f);
    Quaternionf q = sentinel;
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::zero, Vector3f::yAxis, &q));
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::yAxis, Vector3f::yAxis, &q));
    EXPECT_EQ(sentinel, q);
}

TEST(Quaternionf, FromToRotationTurnsFromOntoTo)
{
    const float half = std::sqrt(0.5f);
    // Turning x onto y is a quarter turn about z, hence sin 45° in z and cos 45° in w.
    ExpectQuaternionNear(Quaternionf(0.0f, 0.0f, half, half), FromToRotation(Vector3f::xAxis, Vector3f::yAxis), 1e-6f);
    ExpectQuaternionNear(Quaternionf::identity, FromToRotation(Vector3f::zAxis, Vector3f::zAxis), 1e-6f);
}
