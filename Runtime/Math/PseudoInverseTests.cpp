/*
 * Checks PseudoInverse3x3 against hand-written diagonal answers, against Matrix3x3f::Invert,
 * against the identities that define a pseudo-inverse, and with NaN in the unused lane. The tests
 * write their matrices as Matrix3x3f; FromMatrix turns them into columns, the call runs, and
 * ToMatrix brings the result back for ExpectMatrixNear. Loops trace the case index, since the
 * element number in a failure message does not tell which matrix failed.
 */
#include "Runtime/Math/PseudoInverse.h"

#include "Runtime/Math/Matrix3x3f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
Float3x3 FromMatrix(const Matrix3x3f& m, float laneThree = 0.0f)
{
    // m_Data is read as three consecutive columns, whereas the constructor used in ToMatrix takes
    // its elements row by row. Mixing up the two orders would transpose the matrix.
    const float* d = m.m_Data;
    return {Float4{d[0], d[1], d[2], laneThree}, Float4{d[3], d[4], d[5], laneThree}, Float4{d[6], d[7], d[8], laneThree}};
}

Matrix3x3f ToMatrix(const Float3x3& m)
{
    return Matrix3x3f(m.c0[0], m.c1[0], m.c2[0], m.c0[1], m.c1[1], m.c2[1], m.c0[2], m.c1[2], m.c2[2]);
}

Matrix3x3f Diagonal(float a, float b, float c)
{
    return Matrix3x3f(a, 0.0f, 0.0f, 0.0f, b, 0.0f, 0.0f, 0.0f, c);
}

Matrix3x3f Product(const Matrix3x3f& a, const Matrix3x3f& b)
{
    // MultiplyInPlace overwrites its object, so the product is built in a copy and a stays usable
    // in later identities.
    Matrix3x3f product = a;
    product.MultiplyInPlace(b);
    return product;
}

// Tolerance relative to the larger magnitude of the two.
void ExpectMatrixNear(const Matrix3x3f& expected, const Matrix3x3f& actual, float relativeTolerance)
{
    for (int i = 0; i < 9; ++i)
    {
        // The floor of 1 makes the tolerance absolute for small elements: at 2e-6, an expected 0.2
        // may be off by 2e-6, but an expected 5e5 by 1.
        const float scale = std::fmax(1.0f, std::fmax(std::fabs(expected.m_Data[i]), std::fabs(actual.m_Data[i])));
        EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], relativeTolerance * scale) << "element " << i;
    }
}
}

TEST(PseudoInverse, DiagonalMatrices)
{
    struct Case
    {
        Matrix3x3f input;
        Matrix3x3f expected;
    };
    // An entry of 5e-7 is under the 1e-6 cutoff and inverts to 0, while 2e-6 is above it and gives
    // 5e5. Diagonal(-2, 1, 1) has a negative determinant; U and V are rotations, so the last
    // singular value carries the minus sign and the cutoff must compare magnitudes. The identity
    // makes both Jacobi terms zero, which forces the π/8 fallback.
    const Case cases[] = {
        {Diagonal(1.0f, 3.0f, 2.0f), Diagonal(1.0f, 1.0f / 3.0f, 0.5f)},
        {Diagonal(0.0f, 5.0f, 0.0f), Diagonal(0.0f, 0.2f, 0.0f)},
        {Diagonal(-2.0f, 1.0f, 1.0f), Diagonal(-0.5f, 1.0f, 1.0f)},
        {Diagonal(2.0f, 5e-7f, 3.0f), Diagonal(0.5f, 0.0f, 1.0f / 3.0f)},
        {Diagonal(2.0f, 2e-6f, 3.0f), Diagonal(0.5f, 5e5f, 1.0f / 3.0f)},
        {Diagonal(1.0f, 1.0f, 1.0f), Diagonal(1.0f, 1.0f, 1.0f)},
        {Diagonal(-1.0f, -4.0f, 0.5f), Diagonal(-1.0f, -0.25f, 2.0f)},
        {Matrix3x3f::zero, Matrix3x3f::zero},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SCOPED_TRACE(i);
        ExpectMatrixNear(cases[i].expected, ToMatrix(PseudoInverse3x3(FromMatrix(cases[i].input))), 2e-6f);
    }
}

TEST(PseudoInverse, InvertsGeneralMatrices)
{
    // The second matrix is a signed permutation with determinant -1 whose columns all have length
    // 1, so sorting has nothing to order. The fourth spreads its singular values from about 10
    // down to 0.019.
    const Matrix3x3f matrices[] = {
        Matrix3x3f(2.0f, 1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 1.0f, 0.0f, 4.0f),
        Matrix3x3f(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f),
        Matrix3x3f(0.3f, -2.0f, 0.7f, 1.5f, 0.2f, -0.4f, -0.6f, 0.9f, 2.5f),
        Matrix3x3f(10.0f, 0.1f, 0.0f, 0.1f, 0.02f, 0.0f, 0.0f, 0.0f, 0.5f),
    };
    for (size_t i = 0; i < sizeof(matrices) / sizeof(matrices[0]); ++i)
    {
        SCOPED_TRACE(i);
        Matrix3x3f expected = matrices[i];
        // Invert works in place, so it runs on the copy and the untouched original goes to
        // PseudoInverse3x3.
        ASSERT_TRUE(expected.Invert());
        ExpectMatrixNear(expected, ToMatrix(PseudoInverse3x3(FromMatrix(matrices[i]))), 1e-5f);
    }
}

TEST(PseudoInverse, RankDeficientMatricesSatisfyPseudoInverseIdentities)
{
    // A projection onto a plane, a rank-one outer product and a matrix with two equal columns.
    const Matrix3x3f matrices[] = {
        Matrix3x3f(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f),
        Matrix3x3f(1.0f, 2.0f, 3.0f, 2.0f, 4.0f, 6.0f, -1.0f, -2.0f, -3.0f),
        Matrix3x3f(1.0f, 1.0f, 0.5f, 2.0f, 2.0f, -1.0f, 0.0f, 0.0f, 3.0f),
    };
    for (size_t i = 0; i < sizeof(matrices) / sizeof(matrices[0]); ++i)
    {
        SCOPED_TRACE(i);
        const Matrix3x3f& a = matrices[i];
        const Matrix3x3f pseudo = ToMatrix(PseudoInverse3x3(FromMatrix(a)));
        // These two products and the two symmetry checks below are the four Penrose conditions.
        // Exactly one matrix meets them all, so no expected result has to be written out.
        ExpectMatrixNear(a, Product(Product(a, pseudo), a), 1e-5f);
        ExpectMatrixNear(pseudo, Product(Product(pseudo, a), pseudo), 1e-5f);
        // A·A⁺ and A⁺·A are symmetric.
        const Matrix3x3f left = Product(a, pseudo);
        const Matrix3x3f right = Product(pseudo, a);
        for (int r = 0; r < 3; ++r)
        {
            // Starting at r + 1 visits the pairs (0,1), (0,2) and (1,2) once each; a diagonal
            // element would only be compared with itself.
            for (int c = r + 1; c < 3; ++c)
            {
                EXPECT_NEAR(left.Get(r, c), left.Get(c, r), 1e-5f);
                EXPECT_NEAR(right.Get(r, c), right.Get(c, r), 1e-5f);
            }
        }
    }
}

TEST(PseudoInverse, IgnoresLaneThreeOfInputAndClearsItInOutput)
{
    const Matrix3x3f m(2.0f, 1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 1.0f, 0.0f, 4.0f);
    const Float3x3 clean = PseudoInverse3x3(FromMatrix(m));
    // NaN survives multiplication even by 0, so any use of lane 3 in a dot product or column sum
    // would show in the result. The zero tolerance below then demands equal elements.
    const Float3x3 noisy = PseudoInverse3x3(FromMatrix(m, std::nanf("")));
    ExpectMatrixNear(ToMatrix(clean), ToMatrix(noisy), 0.0f);
    EXPECT_EQ(0.0f, noisy.c0[3]);
    EXPECT_EQ(0.0f, noisy.c1[3]);
    EXPECT_EQ(0.0f, noisy.c2[3]);
}
