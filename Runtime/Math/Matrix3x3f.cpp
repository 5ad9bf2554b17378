/*
 * Converts, multiplies and inverts 3x3 matrices and builds rotations from quaternions, from a
 * viewing direction, or from a pair of vectors. Inversion is delegated to the 4x4 Gauss-Jordan
 * routine, and InvertTranspose builds on Invert. The rotation builders write through an output
 * pointer and handle degenerate input first, because their general formulas divide by lengths that
 * would then be close to zero.
 */
#include "Runtime/Math/Matrix3x3f.h"

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <cmath>

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    *this = m;
}

// The fourth row and column of m are dropped, so a translation is lost.
Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

void Matrix3x3f::SetIdentity()
{
    *this = identity;
}

void Matrix3x3f::MultiplyInPlace(const Matrix3x3f& other)
{
    // Built aside because each element needs a whole row of the old values; this also lets other
    // be the same matrix.
    Matrix3x3f product;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            product.Get(row, column) = Get(row, 0) * other.Get(0, column) + Get(row, 1) * other.Get(1, column) + Get(row, 2) * other.Get(2, column);
    *this = product;
}

bool Matrix3x3f::Invert()
{
    // The 4x4 has an identity last row and column, so the upper-left part of its inverse is the
    // 3x3 inverse. The result is copied back on failure too, which is how a singular matrix
    // becomes zeros.
    Matrix4x4f embedded(*this);
    const bool inverted = InvertMatrixGaussJordan(embedded, &embedded);
    *this = embedded;
    return inverted;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool inverted = Invert();
    Matrix3x3f transposed;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            transposed.Get(row, column) = Get(column, row);
    *this = transposed;
    return inverted;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f* out)
{
    // These doubled products give a pure rotation only when q has unit length.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    Matrix3x3f& m = *out;
    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 1) = yz + wx;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf* out)
{
    Quaternionf& q = *out;
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // For a unit quaternion the trace is 4w² - 1, so the root is 2w. The identity has trace 3,
        // giving root 2, w = 1 and a factor of 0.25 for the differences below.
        float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        root = 0.5f / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * root;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * root;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * root;
    }
    else
    {
        // Build from the largest diagonal element so the root stays well away from zero.
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // j and k follow i cyclically (i = 1 gives 2 and 0), which keeps the sign of w right for
        // each choice of i.
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;

        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = 0.5f * root;
        root = 0.5f / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * root;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * root;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * root;
    }

    // Removes the drift from rounding or from a matrix that is not quite orthonormal.
    const float inverseLength = 1.0f / std::sqrt(Dot(q, q));
    q = q * inverseLength;
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* out)
{
    const float forwardLength = Magnitude(forward);
    if (forwardLength < 1e-5f)
    {
        out->SetIdentity();
        return false;
    }

    const Vector3f z = forward / forwardLength;
    // The length of this product is that of up times the sine of its angle to z, so the check
    // below catches a zero up as well as a parallel one.
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < 1e-5f)
    {
        out->SetIdentity();
        return false;
    }

    x /= xLength;
    const Vector3f y = Cross(z, x);
    // Written so that a NaN also fails: non-finite input must not produce a matrix.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) <= 1e-6f))
        return false;

    for (int row = 0; row < 3; ++row)
    {
        out->Get(row, 0) = x[row];
        out->Get(row, 1) = y[row];
        out->Get(row, 2) = z[row];
    }
    return true;
}

void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f* out)
{
    // One minus 1e-6 as the single-precision constant, compared in double.
    const double kParallel = 1.0 - static_cast<double>(1e-6f);
    const float cosine = Dot(from, to);
    Matrix3x3f& m = *out;

    if (static_cast<double>(cosine) > kParallel)
    {
        m.SetIdentity();
        return;
    }

    if (static_cast<double>(cosine) < -kParallel)
    {
        // Half turn about c, where (c, from, u) is an orthonormal frame.
        Vector3f u = from.z * from.z + from.y * from.y < 1e-6f ? Vector3f(-from.z, 0.0f, from.x) : Vector3f(0.0f, from.z, -from.y);
        // Both candidates are perpendicular to from; the choice above avoids the one that would
        // vanish. For from = (1, 0, 0), u is (0, 0, 1) and c is (0, 1, 0), giving the diagonal -1,
        // 1, -1.
        u *= 1.0f / Magnitude(u);
        const Vector3f c = Cross(u, from);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m.Get(row, column) = c[row] * c[column] - from[row] * from[column] - u[row] * u[column];
        return;
    }

    const Vector3f v = Cross(from, to);
    // Equals 1 / (1 + cosine) for unit vectors. Parallel and opposite pairs must have returned by
    // now, or v would be near zero here. From x to y, v is (0, 0, 1), cosine 0 and h 1.
    const float h = (1.0f - cosine) / Dot(v, v);
    const float hxy = h * v.x * v.y;
    const float hxz = h * v.x * v.z;
    const float hyz = h * v.y * v.z;
    m.Get(0, 0) = cosine + h * v.x * v.x;
    m.Get(1, 1) = cosine + h * v.y * v.y;
    m.Get(2, 2) = cosine + h * v.z * v.z;
    m.Get(0, 1) = hxy - v.z;
    m.Get(1, 0) = hxy + v.z;
    m.Get(0, 2) = hxz + v.y;
    m.Get(2, 0) = hxz - v.y;
    m.Get(1, 2) = hyz - v.x;
    m.Get(2, 1) = hyz + v.x;
}
