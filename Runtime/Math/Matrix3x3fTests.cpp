/*
 * Tests the 3x3 matrix through its public functions, mostly by comparing elements within a
 * tolerance. Fixed cases pin down axis and sign conventions and the degenerate branches, while the
 * other tests check properties: round trips between quaternion and matrix, orthogonality, a
 * determinant of one, and a matrix times its inverse giving the identity. The helpers multiply,
 * transpose and apply matrices on copies, so a test can keep using its inputs afterwards.
 */
#include "Runtime/Math/Matrix3x3f.h"

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectMatrixNear(const Matrix3x3f& expected, const Matrix3x3f& actual, float tolerance)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(expected.Get(row, column), actual.Get(row, column), tolerance) << "row " << row << ", column " << column;
}

void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    // q and -q describe the same rotation, so the signs are aligned before comparing components.
    const float sign = Dot(expected, actual) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], sign * actual[i], tolerance) << "component " << i;
}

Matrix3x3f Product(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f product = a;
    product.MultiplyInPlace(b);
    return product;
}

// Treats v as a column vector on the right, matching columns that hold the images of the axes.
Vector3f Apply(const Matrix3x3f& m, const Vector3f& v)
{
    Vector3f result;
    for (int row = 0; row < 3; ++row)
        result[row] = m.Get(row, 0) * v.x + m.Get(row, 1) * v.y + m.Get(row, 2) * v.z;
    return result;
}

Matrix3x3f Transposed(const Matrix3x3f& m)
{
    Matrix3x3f t;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            t.Get(row, column) = m.Get(column, row);
    return t;
}

// v must not be zero, as its length is the divisor.
Vector3f Normalized(const Vector3f& v)
{
    return v / Magnitude(v);
}

// A half turn about x, which keeps x and negates y and z.
const Matrix3x3f kDiagonalFlipYZ(1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f);
}

TEST(Matrix3x3f, QuaternionToMatrixRotatesAxes)
{
    // A quarter turn about z takes x to y and y to -x.
    const float half = std::sqrt(0.5f);
    Matrix3x3f m;
    // The z and w components are the sine and cosine of half the angle, here 45 degrees.
    QuaternionToMatrix(Quaternionf(0.0f, 0.0f, half, half), &m);
    ExpectMatrixNear(Matrix3x3f(0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f), m, 1e-6f);
}

TEST(Matrix3x3f, QuaternionProductMatchesMatrixProduct)
{
    const Quaternionf a(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f);
    const Quaternionf b(-0.5f, 0.5f, 0.5f, 0.5f);
    Matrix3x3f ma, mb, mab;
    QuaternionToMatrix(a, &ma);
    QuaternionToMatrix(b, &mb);
    // Both products must apply b first and then a; swapping the operands on one side would fail,
    // because these two rotations do not commute.
    QuaternionToMatrix(a * b, &mab);
    ExpectMatrixNear(Product(ma, mb), mab, 1e-5f);
}

TEST(Matrix3x3f, MatrixToQuaternionOfAxisAlignedRotations)
{
    struct Case
    {
        Matrix3x3f rotation;
        Quaternionf expected;
    };
    // The identity has trace 3 and takes the positive-trace branch. The three half turns have
    // trace -1 and select x, y and z in turn as the largest diagonal element; each root is exactly
    // 2, so the expected components come out exact.
    const Case cases[] = {
        {Matrix3x3f::identity, {0.0f, 0.0f, 0.0f, 1.0f}},
        {kDiagonalFlipYZ, {1.0f, 0.0f, 0.0f, 0.0f}},
        {Matrix3x3f(-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f), {0.0f, 1.0f, 0.0f, 0.0f}},
        {Matrix3x3f(-1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f), {0.0f, 0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        Quaternionf q;
        MatrixToQuaternion(c.rotation, &q);
        EXPECT_EQ(c.expected, q);
    }
}

TEST(Matrix3x3f, MatrixToQuaternionInvertsQuaternionToMatrix)
{
    // Half turns and near-half turns exercise the branch without a positive trace.
    const Quaternionf rotations[] = {
        {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f},
        {0.9f, 0.3f, -0.2f, 0.2449490f},
        {-0.2f, 0.95f, 0.1f, 0.2121320f},
        {0.3f, -0.1f, 0.9f, -0.3f},
        {0.5773503f, 0.5773503f, 0.5773503f, 0.0f},
    };
    for (const Quaternionf& rotation : rotations)
    {
        // The literals are rounded, and QuaternionToMatrix does not normalise, so they are brought
        // to unit length first.
        const Quaternionf q = rotation * (1.0f / std::sqrt(Dot(rotation, rotation)));
        Matrix3x3f m;
        QuaternionToMatrix(q, &m);
        Quaternionf back;
        MatrixToQuaternion(m, &back);
        // The matrix cannot tell q from -q, so the round trip may return either.
        ExpectSameRotation(q, back, 1e-5f);
    }
}

TEST(Matrix3x3f, LookRotationToMatrix)
{
    struct Case
    {
        Vector3f forward;
        Vector3f up;
        bool succeeds;
        Matrix3x3f expected;
    };
    // The second case has a forward of length 5 and an up that is neither unit length nor
    // perpendicular, yet still gives the identity, since only directions matter. The last three
    // fail for a zero forward, a parallel up and a zero up.
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, true, Matrix3x3f::identity},
        {{0.0f, 0.0f, 5.0f}, {0.0f, 2.0f, 0.3f}, true, Matrix3x3f::identity},
        {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true, Matrix3x3f(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f)},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false, Matrix3x3f::identity},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false, Matrix3x3f::identity},
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, false, Matrix3x3f::identity},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward.x << ", " << c.forward.y << ", " << c.forward.z);
        // Starting from zeros shows that the failing cases really write the identity.
        Matrix3x3f m = Matrix3x3f::zero;
        EXPECT_EQ(c.succeeds, LookRotationToMatrix(c.forward, c.up, &m));
        ExpectMatrixNear(c.expected, m, 1e-6f);
    }
}

TEST(Matrix3x3f, LookRotationToMatrixRejectsNonFiniteInputWithoutWriting)
{
    const float nan = std::nanf("");
    const float infinity = HUGE_VALF;
    // These inputs get past both length checks, because a comparison with NaN is false and an
    // infinite length is not short. Dividing infinity by infinity then yields NaN, so it is the
    // final check on y that rejects them.
    const Vector3f forwards[] = {{nan, 0.0f, 1.0f}, {0.0f, infinity, 1.0f}, {0.0f, 0.0f, 1.0f}};
    const Vector3f ups[] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {nan, 1.0f, 0.0f}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Matrix3x3f m = Matrix3x3f::zero;
        EXPECT_FALSE(LookRotationToMatrix(forwards[i], ups[i], &m));
        // With zero tolerance, a single written element, even a NaN, would fail here.
        ExpectMatrixNear(Matrix3x3f::zero, m, 0.0f);
    }
}

TEST(Matrix3x3f, FromToRotationMatrixOfSpecialPairs)
{
    struct Case
    {
        Vector3f from;
        Vector3f to;
        Matrix3x3f expected;
    };
    // The two opposite pairs cover both ways of picking a perpendicular vector: from along x uses
    // the first, along y the second. The equal pair has cosine 1 and returns the identity early.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, Matrix3x3f(-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f)},
        {{0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, kDiagonalFlipYZ},
        {{0.6f, 0.0f, 0.8f}, {0.6f, 0.0f, 0.8f}, Matrix3x3f::identity},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        FromToRotationMatrix(c.from, c.to, &m);
        ExpectMatrixNear(c.expected, m, 1e-6f);
    }
}

TEST(Matrix3x3f, FromToRotationMatrixIsARotationTakingFromToTo)
{
    // In order: a right angle, a general pair, two opposite pairs, and a pair about 0.01 radians
    // apart. The last has a cosine near 0.99995, still below the parallel limit, so it exercises
    // the general formula with a very short cross product.
    const Vector3f pairs[][2] = {
        {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {Normalized({1.0f, 2.0f, 3.0f}), Normalized({-3.0f, 0.5f, 1.0f})},
        {Normalized({1.0f, 2.0f, 3.0f}), Normalized({-1.0f, -2.0f, -3.0f})},
        {Normalized({0.2f, 0.0f, -1.0f}), Normalized({-0.2f, 0.0f, 1.0f})},
        {Normalized({0.0f, 0.1f, 1.0f}), Normalized({0.0f, 0.11f, 1.0f})},
    };
    for (const auto& pair : pairs)
    {
        Matrix3x3f m;
        FromToRotationMatrix(pair[0], pair[1], &m);
        const Vector3f image = Apply(m, pair[0]);
        EXPECT_NEAR(pair[1].x, image.x, 1e-5f);
        EXPECT_NEAR(pair[1].y, image.y, 1e-5f);
        EXPECT_NEAR(pair[1].z, image.z, 1e-5f);
        // This proves the columns orthonormal but would also accept a reflection, which the
        // determinant below rules out.
        ExpectMatrixNear(Matrix3x3f::identity, Product(Transposed(m), m), 1e-5f);
        Matrix4x4f embedded(m);
        EXPECT_NEAR(1.0f, embedded.Determinant(), 1e-5f);
    }
}

TEST(Matrix3x3f, InvertGivesInverseOrZeros)
{
    Matrix3x3f m(2.0f, 1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 1.0f, 0.0f, 4.0f);
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    ExpectMatrixNear(Matrix3x3f::identity, Product(m, inverse), 1e-6f);

    Matrix3x3f normalMatrix = m;
    ASSERT_TRUE(normalMatrix.InvertTranspose());
    // Zero tolerance works because InvertTranspose calls the same Invert and merely moves the
    // elements.
    ExpectMatrixNear(Transposed(inverse), normalMatrix, 0.0f);

    // The second row is twice the first, so no inverse exists.
    Matrix3x3f singular(1.0f, 2.0f, 3.0f, 2.0f, 4.0f, 6.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(singular.Invert());
    ExpectMatrixNear(Matrix3x3f::zero, singular, 0.0f);
    singular = Matrix3x3f::zero;
    EXPECT_FALSE(singular.InvertTranspose());
    ExpectMatrixNear(Matrix3x3f::zero, singular, 0.0f);
}

TEST(Matrix3x3f, ConvertsToAndFromMatrix4x4)
{
    // Nine distinct values make any swapped or transposed element show up.
    const Matrix3x3f m(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f);
    const Matrix4x4f embedded(m);
    const Matrix4x4f expected(1.0f, 2.0f, 3.0f, 0.0f, 4.0f, 5.0f, 6.0f, 0.0f, 7.0f, 8.0f, 9.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(expected.ApproxEqual(embedded, 0.0f));
    ExpectMatrixNear(m, Matrix3x3f(embedded), 0.0f);
}
