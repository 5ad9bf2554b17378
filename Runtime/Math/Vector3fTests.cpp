/*
 * Checks normalisation, orthonormalisation and perpendicular vectors, with emphasis on zero, tiny,
 * huge and parallel input. Results are compared within a small tolerance, except where a fallback
 * must return exact values.
 */
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
}

// Entries within epsilon of zero are dropped, so (1e-6, 0, 0) counts as the zero vector and yields
// the y axis with reciprocal 0. The 3e30 case would overflow if squared directly; its length of
// 5e30 gives 2e-31.
TEST(Vector3f, NormalizeSafelyGivesUnitVectorAndReciprocalLength)
{
    struct Case
    {
        Vector3f input;
        float epsilon;
        Vector3f unit;
        float reciprocalLength;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 1e-5f, {0.0f, 1.0f, 0.0f}, 0.0f},
        {{0.0f, -3.0f, 0.0f}, 1e-5f, {0.0f, -1.0f, 0.0f}, 1.0f / 3.0f},
        {{1e-7f, 2.0f, 0.0f}, 1e-5f, {0.0f, 1.0f, 0.0f}, 0.5f},
        {{3.0f, 0.0f, -4.0f}, 1e-5f, {0.6f, 0.0f, -0.8f}, 0.2f},
        {{1e-6f, 0.0f, 0.0f}, 1e-5f, {0.0f, 1.0f, 0.0f}, 0.0f},
        // Scaling by the largest component first keeps huge and tiny vectors finite.
        {{3e30f, 4e30f, 0.0f}, 1e-5f, {0.6f, 0.8f, 0.0f}, 2e-31f},
        {{3e-20f, 0.0f, 4e-20f}, 0.0f, {0.6f, 0.0f, 0.8f}, 2e19f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input.x << ", " << c.input.y << ", " << c.input.z);
        // Starts at a value no case expects, so a missing write would fail.
        float reciprocalLength = -1.0f;
        const Vector3f unit = NormalizeSafely(c.input, c.epsilon, &reciprocalLength);
        ExpectVectorNear(c.unit, unit, 1e-6f);
        // The tolerance is relative because the expected values span 2e-31 to 2e19; for an
        // expected 0 it demands an exact match.
        EXPECT_NEAR(c.reciprocalLength, reciprocalLength, std::fabs(c.reciprocalLength) * 1e-6f);
    }
}

// The length is 6: largest component 4 divided by root 2/3. The second call reuses the same
// variables, proving that a zero vector overwrites them.
TEST(Vector3f, NormalizeByLargestComponentReportsRootAndLargestComponent)
{
    float root = 0.0f;
    float largest = 0.0f;
    const Vector3f unit = NormalizeByLargestComponent(Vector3f(2.0f, -4.0f, 4.0f), 1e-5f, &root, &largest);
    ExpectVectorNear(Vector3f(1.0f / 3.0f, -2.0f / 3.0f, 2.0f / 3.0f), unit, 1e-6f);
    EXPECT_FLOAT_EQ(4.0f, largest);
    EXPECT_NEAR(2.0f / 3.0f, root, 1e-6f);

    NormalizeByLargestComponent(Vector3f::zero, 1e-5f, &root, &largest);
    EXPECT_EQ(0.0f, root);
    EXPECT_EQ(1.0f, largest);
}

TEST(Vector3f, OrthoNormalizeFallsBackOnDegenerateInput)
{
    Vector3f u(0.0f, 0.0f, 0.0f);
    Vector3f v(0.0f, 0.0f, 2.0f);
    OrthoNormalize(&u, &v);
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), u);
    ExpectVectorNear(Vector3f(0.0f, 0.0f, 1.0f), v, 1e-6f);

    u = Vector3f(1.0f, 0.0f, 0.0f);
    v = Vector3f(-3.0f, 0.0f, 0.0f);
    OrthoNormalize(&u, &v);
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), v);
    // The fallback computes x as -n.y * k with n.y = 0, which is -0. Equality treats 0 and -0
    // alike, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(v.x));
}

TEST(Vector3f, OrthoNormalizeMakesOrthonormalPair)
{
    Vector3f u(0.0f, 2.0f, 0.0f);
    // Removing the projection, 5 along y, leaves (1, 0, 1), whose length is the square root of 2.
    Vector3f v(1.0f, 5.0f, 1.0f);
    OrthoNormalize(&u, &v);
    ExpectVectorNear(Vector3f(0.0f, 1.0f, 0.0f), u, 1e-6f);
    ExpectVectorNear(Vector3f(std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)), v, 1e-6f);
}

TEST(Vector3f, PerpendicularVectorIsUnitAndOrthogonal)
{
    // Covers both branches of PerpendicularVector, with the last normal close to the |z| value
    // where they switch.
    const Vector3f normals[] = {
        {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
        {0.6f, 0.0f, 0.8f}, {0.48f, 0.6f, 0.64f}, {-0.7071068f, 0.0f, 0.7071068f},
    };
    for (const Vector3f& n : normals)
    {
        SCOPED_TRACE(testing::Message() << n.x << ", " << n.y << ", " << n.z);
        const Vector3f p = PerpendicularVector(n);
        EXPECT_NEAR(0.0f, Dot(n, p), 1e-6f);
        EXPECT_NEAR(1.0f, Magnitude(p), 1e-6f);
    }
}
