/*
 * Checks the matrix functions against hand-computed values, against each other and against
 * properties such as M * M^-1 = identity. Small helpers build translations, scales and products,
 * and ExpectMatrixNear compares element by element. A tolerance of 0 is used where two paths
 * should do the same arithmetic, as with aliased outputs, and a small one where rounding may
 * differ. Product rests on MultiplyMatrices4x4 and serves as the reference for other tests, while
 * ProductsAllowOutputToAliasInputs checks that function against literal numbers.
 */
#include "Runtime/Math/Matrix4x4f.h"

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// EXPECT_NEAR does not stop the test, so one run reports each differing element with its row and
// column. With tolerance 0 the values must be equal.
void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(expected.Get(row, column), actual.Get(row, column), tolerance) << "row " << row << ", column " << column;
}

// Multiplies all four rows, w included, which the projection tests need for the division by w;
// MultiplyPoint3 leaves that row out.
Vector4f Apply(const Matrix4x4f& m, const Vector4f& v)
{
    Vector4f result;
    for (int row = 0; row < 4; ++row)
        result[row] = m.Get(row, 0) * v.x + m.Get(row, 1) * v.y + m.Get(row, 2) * v.z + m.Get(row, 3) * v.w;
    return result;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

// The result goes to a separate matrix, so this path never aliases and can be the reference for
// the aliasing tests.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f product;
    MultiplyMatrices4x4(a, b, &product);
    return product;
}

Matrix4x4f Zeros()
{
    Matrix4x4f m;
    // The defaulted constructor leaves the elements uninitialised, so they are cleared by hand.
    std::memset(m.m_Data, 0, sizeof(m.m_Data));
    return m;
}

// The components are 1, 2, 3 and 4 divided by sqrt(30), which makes a unit quaternion. They are
// nonzero and all different, so a mixed-up axis or sign shows in the results.
const Quaternionf kRotation(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f);

// Row 3 is not (0, 0, 0, 1), so code that treats this matrix as affine gives a visibly different
// result. It is also invertible.
const Matrix4x4f kGeneral(2.0f, -1.0f, 0.5f, 3.0f,
                          0.25f, 4.0f, 1.0f, -2.0f,
                          -1.5f, 0.0f, 3.0f, 1.0f,
                          0.5f, 0.2f, -0.1f, 1.0f);
}

TEST(Matrix4x4f, SetPerspectiveMapsNearAndFarToClipDepthRange)
{
    Matrix4x4f m;
    // 90 degrees gives a cotangent of 1. With near 1 and far 3 the depth terms are 4 / -2 = -2 and
    // 6 / -2 = -3.
    m.SetPerspective(90.0f, 1.0f, 1.0f, 3.0f);
    EXPECT_NEAR(1.0f, m.Get(0, 0), 1e-6f);
    EXPECT_NEAR(1.0f, m.Get(1, 1), 1e-6f);
    EXPECT_FLOAT_EQ(-2.0f, m.Get(2, 2));
    EXPECT_FLOAT_EQ(-3.0f, m.Get(2, 3));
    EXPECT_FLOAT_EQ(-1.0f, m.Get(3, 2));
    EXPECT_EQ(0.0f, m.Get(3, 3));
    EXPECT_EQ(0.0f, m.Get(0, 2));

    // The view looks down -z, so the near plane lies at z = -1 and the far plane at z = -3. Their
    // clip z and w are (-1, 1) and (3, 3), which divide to -1 and 1.
    const Vector4f nearPoint = Apply(m, Vector4f(0.0f, 0.0f, -1.0f, 1.0f));
    const Vector4f farPoint = Apply(m, Vector4f(0.0f, 0.0f, -3.0f, 1.0f));
    EXPECT_FLOAT_EQ(-1.0f, nearPoint.z / nearPoint.w);
    EXPECT_FLOAT_EQ(1.0f, farPoint.z / farPoint.w);

    // Doubling the aspect halves only the x scale; y keeps the cotangent.
    m.SetPerspective(90.0f, 2.0f, 1.0f, 3.0f);
    EXPECT_NEAR(0.5f, m.Get(0, 0), 1e-6f);
    EXPECT_NEAR(1.0f, m.Get(1, 1), 1e-6f);
}

TEST(Matrix4x4f, SetOrthoMapsBoxCornersToClipCube)
{
    Matrix4x4f m;
    // The ranges are off centre, so the offsets are tested along with the scales. For y the scale
    // is 1 and the offset -2, taking 1 to -1 and 3 to 1.
    m.SetOrtho(-2.0f, 6.0f, 1.0f, 3.0f, 0.5f, 10.5f);
    // The near and far distances are positive while the points in front have negative z, hence
    // -0.5 and -10.5 for the two corners.
    const Vector4f low = Apply(m, Vector4f(-2.0f, 1.0f, -0.5f, 1.0f));
    const Vector4f high = Apply(m, Vector4f(6.0f, 3.0f, -10.5f, 1.0f));
    EXPECT_NEAR(-1.0f, low.x, 1e-6f);
    EXPECT_NEAR(-1.0f, low.y, 1e-6f);
    EXPECT_NEAR(-1.0f, low.z, 1e-6f);
    EXPECT_NEAR(1.0f, high.x, 1e-6f);
    EXPECT_NEAR(1.0f, high.y, 1e-6f);
    EXPECT_NEAR(1.0f, high.z, 1e-6f);
    EXPECT_EQ(1.0f, high.w);
}

TEST(Matrix4x4f, SetProjectionDepthRangeRewritesOnlyDepthTerms)
{
    Matrix4x4f perspective;
    perspective.SetPerspective(60.0f, 1.5f, 1.0f, 3.0f);
    Matrix4x4f expected;
    expected.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    // The result is compared in full with a projection built directly for the new range, so a
    // change to the x or y terms would show too.
    perspective.SetProjectionDepthRange(0.3f, 100.0f);
    ExpectMatrixNear(expected, perspective, 1e-5f);

    // An orthographic matrix has row 3 equal to (0, 0, 0, 1), so this half takes the other branch
    // of SetProjectionDepthRange.
    Matrix4x4f ortho;
    ortho.SetOrtho(-1.0f, 1.0f, -2.0f, 2.0f, 1.0f, 3.0f);
    expected.SetOrtho(-1.0f, 1.0f, -2.0f, 2.0f, 0.5f, 50.0f);
    ortho.SetProjectionDepthRange(0.5f, 50.0f);
    ExpectMatrixNear(expected, ortho, 1e-6f);
}

TEST(Matrix4x4f, InvertMatrixGaussJordanInvertsGeneralMatrix)
{
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrixGaussJordan(kGeneral, &inverse));
    ExpectMatrixNear(Matrix4x4f::identity, Product(kGeneral, inverse), 1e-5f);

    // Tiny pivots are not a failure.
    const Matrix4x4f tiny(1e-20f, 0.0f, 0.0f, 0.0f, 0.0f, 1e-20f, 0.0f, 0.0f, 0.0f, 0.0f, 1e-20f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // The determinant, 1e-60, is too small for a float, so a determinant test would refuse this
    // matrix. The pivots of 1e-20 are nonzero, and their reciprocals still fit in a float.
    ASSERT_TRUE(InvertMatrixGaussJordan(tiny, &inverse));
    EXPECT_FLOAT_EQ(1e20f, inverse.Get(0, 0));
    EXPECT_FLOAT_EQ(1e20f, inverse.Get(2, 2));

    // The output may be the input.
    Matrix4x4f inPlace = kGeneral;
    ASSERT_TRUE(InvertMatrixGaussJordan(inPlace, &inPlace));
    ASSERT_TRUE(InvertMatrixGaussJordan(kGeneral, &inverse));
    // The input is copied into working rows first, so the in-place call does the same arithmetic
    // and must match exactly.
    ExpectMatrixNear(inverse, inPlace, 0.0f);
}

TEST(Matrix4x4f, InvertMatrixGaussJordanFailsWithZerosOnZeroPivot)
{
    // Each meets an exactly zero pivot in a different column.
    const Matrix4x4f singular[] = {
        Matrix4x4f(0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 4.0f, 5.0f, 6.0f, 0.0f, 7.0f, 8.0f, 9.0f, 0.0f, 1.0f, 0.0f, 1.0f),
        Matrix4x4f(2.0f, 4.0f, 0.0f, 0.0f, 1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 4.0f, 8.0f, 0.0f, 0.0f),
        Matrix4x4f(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f),
        Matrix4x4f(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f),
    };
    // The first matrix has a zero column 0. In the second, column 1 is twice column 0 and vanishes
    // once that is eliminated. The third has a zero column 2. In the fourth, row 3 is the sum of
    // the other rows, so the last pivot comes out as 0. The entries are chosen so that these zeros
    // are exact in float.
    for (const Matrix4x4f& m : singular)
    {
        // Starting from identity shows that the zeros come from the failing call.
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_FALSE(InvertMatrixGaussJordan(m, &out));
        ExpectMatrixNear(Zeros(), out, 0.0f);
    }
}

// The two scales lie on either side of the limit. Squared determinants are 1e-24 for 1e-4, above
// 1e-25, and about 1.6e-26 for 5e-5, below it.
TEST(Matrix4x4f, InvertAffineHonoursDeterminantThreshold)
{
    Matrix4x4f inverse;
    const Matrix4x4f small = Scaling(1e-4f, 1e-4f, 1e-4f);
    ASSERT_TRUE(small.InvertAffine(&inverse));
    EXPECT_NEAR(1e4f, inverse.Get(0, 0), 1.0f);
    EXPECT_NEAR(1e4f, inverse.Get(2, 2), 1.0f);

    inverse = Matrix4x4f::identity;
    EXPECT_FALSE(Scaling(5e-5f, 5e-5f, 5e-5f).InvertAffine(&inverse));
    ExpectMatrixNear(Zeros(), inverse, 0.0f);
}

TEST(Matrix4x4f, InvertAffineInvertsTranslationRotationScale)
{
    Matrix4x4f m;
    m.SetRotationTranslationScale(Vector3f(1.0f, -2.0f, 3.0f), kRotation, Vector3f(2.0f, 0.5f, 3.0f));
    m.Get(3, 0) = 7.0f; // row 3 is ignored
    Matrix4x4f inverse;
    ASSERT_TRUE(m.InvertAffine(&inverse));
    // Product does read row 3, so the planted 7 has to go before the identity check.
    m.Get(3, 0) = 0.0f;
    ExpectMatrixNear(Matrix4x4f::identity, Product(m, inverse), 1e-5f);

    Matrix4x4f inPlace = m;
    ASSERT_TRUE(inPlace.InvertAffine(&inPlace));
    // The first inverse was computed with the 7 in row 3 and this one without it, so exact
    // equality also shows that the row has no influence.
    ExpectMatrixNear(inverse, inPlace, 0.0f);
}

TEST(Matrix4x4f, ClassifyMatrixScale)
{
    Matrix4x4f rotated;
    // The translation of 5 is there to show that column 3 plays no part in the classification.
    rotated.SetRotationTranslation(Vector3f(5.0f, 0.0f, 0.0f), kRotation);
    Matrix4x4f rotatedScaled;
    rotatedScaled.SetRotationTranslationScale(Vector3f::zero, kRotation, Vector3f(3.0f, 3.0f, 3.0f));
    Matrix4x4f zeroColumn = Matrix4x4f::identity;
    zeroColumn.Get(1, 1) = 0.0f;

    struct Case
    {
        Matrix4x4f matrix;
        MatrixScaleKind expected;
    };
    const Case cases[] = {
        {Matrix4x4f::identity, kNoScale},
        {rotated, kNoScale},
        {Scaling(1.000004f, 1.0f, 0.999996f), kNoScale},
        // Squared lengths are compared with 1 ± tolerance: 1.000007² is outside, so this counts as scale.
        {Scaling(1.000007f, 1.0f, 1.0f), kUniformScale},
        {Scaling(2.0f, 2.0f, 2.0f), kUniformScale},
        {Scaling(-2.0f, 2.0f, 2.0f), kUniformScale},
        {rotatedScaled, kUniformScale},
        {Scaling(1.0f, 2.0f, 1.0f), kNonUniformScale},
        {zeroColumn, kNonUniformScale},
    };
    // At tolerance 1e-5, a scale of 1.000004 squares to about 1.000008 and is inside the limit.
    // 1.000007 squares to about 1.000014 and is outside, but its length ratio of 1.000007 is still
    // below 1.00001, so it counts as uniform.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].expected, ClassifyMatrixScale(cases[i].matrix, 1e-5f)) << "case " << i;
}

TEST(Matrix4x4f, ProductsAllowOutputToAliasInputs)
{
    const Matrix4x4f a = Product(Translation(1.0f, 2.0f, 3.0f), Scaling(2.0f, 3.0f, 4.0f));
    const Matrix4x4f b = kGeneral;
    // Worked out by hand: row 0 of a is (2, 0, 0, 1), so row 0 here is 2 * (2, -1, 0.5, 3) + (0.5,
    // 0.2, -0.1, 1) = (4.5, -1.8, 0.9, 7).
    const Matrix4x4f expected(4.5f, -1.8f, 0.9f, 7.0f,
                              1.75f, 12.4f, 2.8f, -4.0f,
                              -4.5f, 0.6f, 11.7f, 7.0f,
                              0.5f, 0.2f, -0.1f, 1.0f);
    const Matrix4x4f product = Product(a, b);
    ExpectMatrixNear(expected, product, 1e-5f);

    // Aliasing is tried on the left, on the right and through MultiplyInPlace. Each must equal the
    // unaliased product exactly, as an element overwritten too early would spoil later columns.
    Matrix4x4f left = a;
    MultiplyMatrices4x4(left, b, &left);
    ExpectMatrixNear(product, left, 0.0f);
    Matrix4x4f right = b;
    MultiplyMatrices4x4(a, right, &right);
    ExpectMatrixNear(product, right, 0.0f);
    Matrix4x4f inPlace = a;
    inPlace.MultiplyInPlace(b);
    ExpectMatrixNear(product, inPlace, 0.0f);
}

TEST(Matrix4x4f, ArrayProducts)
{
    Matrix4x4f base;
    base.SetRotationTranslation(Vector3f(0.5f, 0.0f, -1.0f), kRotation);
    const Matrix4x4f a[3] = {Translation(1.0f, 0.0f, 0.0f), kGeneral, Scaling(2.0f, 1.0f, 0.5f)};
    const Matrix4x4f b[3] = {kGeneral, Scaling(1.0f, -1.0f, 3.0f), Translation(0.0f, 4.0f, 1.0f)};

    Matrix4x4f out[3];
    MultiplyMatrixArray4x4(a, b, out, 3);
    for (int i = 0; i < 3; ++i)
        ExpectMatrixNear(Product(a[i], b[i]), out[i], 0.0f);

    // The skin-matrix use: out is the a array.
    Matrix4x4f skin[3] = {a[0], a[1], a[2]};
    MultiplyMatrixArraysWithBase(base, skin, b, skin, 3);
    // The expected value uses the same grouping, (base * a) * b, as the function, so exact
    // equality can be asked for. The untouched a array supplies the inputs that skin has lost.
    for (int i = 0; i < 3; ++i)
        ExpectMatrixNear(Product(Product(base, a[i]), b[i]), skin[i], 0.0f);
}

TEST(Matrix4x4f, MultiplyAffineMatchesFullProduct)
{
    Matrix4x4f a, b;
    a.SetRotationTranslationScale(Vector3f(1.0f, 2.0f, 3.0f), kRotation, Vector3f(1.0f, 2.0f, 0.5f));
    b.SetRotationTranslation(Vector3f(-4.0f, 0.5f, 2.0f), Conjugate(kRotation));
    Matrix4x4f out;
    MultiplyAffine(a, b, &out);
    // MultiplyAffine adds its terms in its own order, so a small rounding difference from the full
    // product is allowed.
    ExpectMatrixNear(Product(a, b), out, 1e-5f);
    // Here a is both input and output. The comparison is exact because the same function computed
    // out from the same values.
    MultiplyAffine(a, b, &a);
    ExpectMatrixNear(out, a, 0.0f);
}

TEST(Matrix4x4f, TranslateAndScaleMultiplyOnTheRight)
{
    Matrix4x4f m = kGeneral;
    m.Translate(Vector3f(1.0f, -2.0f, 0.5f));
    ExpectMatrixNear(Product(kGeneral, Translation(1.0f, -2.0f, 0.5f)), m, 1e-5f);
    m = kGeneral;
    m.Scale(Vector3f(2.0f, -1.0f, 0.25f));
    // Each element of this product has a single nonzero term, so it matches the in-place scaling
    // exactly. The translation above sums several terms in a different order and needs a
    // tolerance.
    ExpectMatrixNear(Product(kGeneral, Scaling(2.0f, -1.0f, 0.25f)), m, 0.0f);
}

TEST(Matrix4x4f, RotationTranslationScaleComposeAndInvert)
{
    Matrix4x4f rotation;
    QuaternionToMatrix4x4(kRotation, &rotation);
    Matrix4x4f trs;
    trs.SetRotationTranslationScale(Vector3f(1.0f, 2.0f, 3.0f), kRotation, Vector3f(2.0f, 3.0f, 4.0f));
    // Fixes the order of composition: scale first, then rotation, then translation. The unequal
    // scale factors would expose a swap of rotation and scale.
    ExpectMatrixNear(Product(Product(Translation(1.0f, 2.0f, 3.0f), rotation), Scaling(2.0f, 3.0f, 4.0f)), trs, 1e-6f);

    Matrix4x4f tr, inverse;
    tr.SetRotationTranslation(Vector3f(1.0f, 2.0f, 3.0f), kRotation);
    inverse.SetInverseRotationTranslation(Vector3f(1.0f, 2.0f, 3.0f), kRotation);
    ExpectMatrixNear(Matrix4x4f::identity, Product(inverse, tr), 1e-5f);

    Quaternionf back;
    Matrix4x4ToQuaternion(tr, &back);
    // q and -q describe the same rotation, so the conversion may return either sign; the absolute
    // value of the dot product accepts both.
    EXPECT_NEAR(1.0f, std::fabs(Dot(back, kRotation)), 1e-6f);
}

TEST(Matrix4x4f, BasisSetters)
{
    // Twelve different values, so an element in the wrong place cannot go unnoticed.
    const Vector3f x(1.0f, 2.0f, 3.0f), y(4.0f, 5.0f, 6.0f), z(7.0f, 8.0f, 9.0f), p(-1.0f, -2.0f, -3.0f);
    Matrix4x4f m;
    m.SetAxesAndPosition(p, x, y, z);
    ExpectMatrixNear(Matrix4x4f(1.0f, 4.0f, 7.0f, -1.0f, 2.0f, 5.0f, 8.0f, -2.0f, 3.0f, 6.0f, 9.0f, -3.0f, 0.0f, 0.0f, 0.0f, 1.0f), m, 0.0f);
    m.SetBasis(x, y, z);
    ExpectMatrixNear(Matrix4x4f(1.0f, 4.0f, 7.0f, 0.0f, 2.0f, 5.0f, 8.0f, 0.0f, 3.0f, 6.0f, 9.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f), m, 0.0f);
    Matrix4x4f transposed;
    TransposeMatrix4x4(m, &transposed);
    m.SetBasisTransposed(x, y, z);
    // With x, y, z as rows, the result must be the transpose of the SetBasis matrix.
    ExpectMatrixNear(transposed, m, 0.0f);
}

TEST(Matrix4x4f, DeterminantOfKnownMatrices)
{
    // The product of the scale factors, 2 * 3 * 4; translation does not change a determinant.
    EXPECT_FLOAT_EQ(24.0f, Product(Translation(1.0f, 2.0f, 3.0f), Scaling(2.0f, 3.0f, 4.0f)).Determinant());
    const Matrix4x4f swap(0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // Exchanging two rows of the identity flips the sign.
    EXPECT_FLOAT_EQ(-1.0f, swap.Determinant());
    const Matrix4x4f upper(2.0f, 5.0f, 7.0f, 1.0f, 0.0f, 3.0f, 2.0f, 9.0f, 0.0f, 0.0f, -1.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.5f);
    // For a triangular matrix the determinant is the product of the diagonal, 2 * 3 * -1 * 0.5 =
    // -3.
    EXPECT_FLOAT_EQ(-3.0f, upper.Determinant());
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrixGaussJordan(kGeneral, &inverse));
    // The determinant of an inverse is the reciprocal, so the two multiply to 1.
    EXPECT_NEAR(1.0f, kGeneral.Determinant() * inverse.Determinant(), 1e-5f);
}

TEST(Matrix4x4f, TransformStridedWritesOnlyTheirPoints)
{
    Matrix4x4f m;
    m.SetRotationTranslationScale(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity, Vector3f(2.0f, 2.0f, 2.0f));
    // Four floats per point: the fourth is a guard that must survive.
    const float in[8] = {1.0f, 0.0f, -1.0f, 99.0f, 0.5f, 0.5f, 0.5f, 99.0f};
    float points[8] = {0.0f, 0.0f, 0.0f, -7.0f, 0.0f, 0.0f, 0.0f, -7.0f};
    // A stride of 16 bytes is four floats. The first point gives 2 * (1, 0, -1) + (1, 2, 3) = (3,
    // 2, 1), and the -7 after it must remain.
    TransformPointsStrided(m, in, 16, points, 16, 2);
    const float expectedPoints[8] = {3.0f, 2.0f, 1.0f, -7.0f, 2.0f, 3.0f, 4.0f, -7.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedPoints[i], points[i]) << i;

    float directions[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The output stride of 12 differs from the input stride of 16, so the results are packed
    // tightly. Without translation the first direction is (2, 0, -2).
    TransformDirectionsStrided(m, in, 16, directions, 12, 2);
    const float expectedDirections[6] = {2.0f, 0.0f, -2.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expectedDirections[i], directions[i]) << i;

    TransformPointsStrided(m, in, 16, points, 16, 0);
    TransformDirectionsStrided(m, in, 16, directions, 12, -1);
    EXPECT_EQ(3.0f, points[0]);
    EXPECT_EQ(2.0f, directions[0]);
}

TEST(Matrix4x4f, ApproxEqualComparesEveryElement)
{
    Matrix4x4f m = Matrix4x4f::identity;
    // Only one element, in row 3, is off. Its difference equals the first tolerance, which is
    // still accepted, and exceeds the second.
    m.Get(3, 2) = 0.01f;
    EXPECT_TRUE(m.ApproxEqual(Matrix4x4f::identity, 0.01f));
    EXPECT_FALSE(m.ApproxEqual(Matrix4x4f::identity, 0.005f));
}
