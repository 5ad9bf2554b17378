/*
 * Implements the arithmetic of a column-major 4x4 float matrix: building it from axes, rotations
 * and projections, multiplying, inverting, and transforming strided points and directions.
 * Products and strided transforms load matrices into Columns, combine those values and store the
 * result, while the setters and the inverses work on single elements through Get. A setter that
 * builds on another one calls it first, because the inner call overwrites the whole matrix.
 * InvertAffine serves matrices whose row 3 is (0, 0, 0, 1) and InvertMatrixGaussJordan general
 * ones; both zero the output and return false on failure.
 */
#include "Runtime/Math/Matrix4x4f.h"

#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
// A matrix held by value, one Float4 per column. Once loaded it no longer depends on the source
// memory, which is what lets the products write over their own inputs.
struct Columns
{
    Float4 c0, c1, c2, c3;
};

Columns LoadColumns(const Matrix4x4f& m)
{
    return {LoadFloat4(m.m_Data), LoadFloat4(m.m_Data + 4), LoadFloat4(m.m_Data + 8), LoadFloat4(m.m_Data + 12)};
}

void StoreColumns(const Columns& columns, Matrix4x4f* m)
{
    StoreFloat4(m->m_Data, columns.c0);
    StoreFloat4(m->m_Data + 4, columns.c1);
    StoreFloat4(m->m_Data + 8, columns.c2);
    StoreFloat4(m->m_Data + 12, columns.c3);
}

// a * v for the four coefficients of v: a.c0 * v[0], then a.c1 * v[1], a.c2 * v[2], a.c3 * v[3]
// accumulated in that order.
Float4 CombineColumns(const Columns& a, Float4 v)
{
    // Float addition is not associative, so regrouping these sums can change the last bits of the
    // products built on them.
    Float4 sum = a.c0 * v[0];
    sum = sum + a.c1 * v[1];
    sum = sum + a.c2 * v[2];
    return sum + a.c3 * v[3];
}

// Column j of a * b is a applied to column j of b, so the product is four independent column
// combinations.
Columns Multiply(const Columns& a, const Columns& b)
{
    return {CombineColumns(a, b.c0), CombineColumns(a, b.c1), CombineColumns(a, b.c2), CombineColumns(a, b.c3)};
}

Columns Multiply(const Columns& a, const Matrix4x4f& b)
{
    return Multiply(a, LoadColumns(b));
}
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
        // The loop index serves twice: as the column of a row 3 element here, and as the row of a
        // column 3 element in the next statement.
        Get(3, column) = 0.0f;
        Get(column, 3) = 0.0f;
    }
    Get(3, 3) = 1.0f;
}

void Matrix4x4f::SetIdentity()
{
    *this = identity;
}

// No reordering is needed because m_Data is column-major too. The copy takes 16 floats, and memcpy
// requires that data does not overlap this matrix.
void Matrix4x4f::SetFromArray(const float* data)
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

void Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetAxesAndPosition(Vector3f::zero, x, y, z);
}

// SetBasis leaves the position at zero, so after the transpose row 3 is still (0, 0, 0, 1). For
// orthonormal axes the result is the inverse of what SetBasis gives.
void Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetBasis(x, y, z);
    Transpose();
}

// The position is handled as a fourth column; only the bottom element tells it from the axes, 1
// for the position and 0 for the others.
void Matrix4x4f::SetAxesAndPosition(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &position};
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = (*columns[column])[row];
        Get(3, column) = column == 3 ? 1.0f : 0.0f;
    }
}

void Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetIdentity();
    Get(0, 0) = scale.x;
    Get(1, 1) = scale.y;
    Get(2, 2) = scale.z;
}

void Matrix4x4f::SetTranslate(const Vector3f& translation)
{
    SetIdentity();
    Get(0, 3) = translation.x;
    Get(1, 3) = translation.y;
    Get(2, 3) = translation.z;
}

// The translation has to come second: QuaternionToMatrix4x4 replaces all 16 elements and would
// clear it.
void Matrix4x4f::SetRotationTranslation(const Vector3f& translation, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, this);
    Get(0, 3) = translation.x;
    Get(1, 3) = translation.y;
    Get(2, 3) = translation.z;
}

// Multiplying by a scale on the right scales whole columns, so column c of the rotation takes
// scale[c]. Column 3 stays out of the loop, which keeps the translation unscaled.
void Matrix4x4f::SetRotationTranslationScale(const Vector3f& translation, const Quaternionf& rotation, const Vector3f& scale)
{
    SetRotationTranslation(translation, rotation);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) *= scale[column];
}

// The inverse of T * R is R^-1 * T^-1. The conjugate is the inverse rotation only for a unit
// quaternion, and Translate multiplies on the right, so the negated translation ends up rotated by
// that inverse.
void Matrix4x4f::SetInverseRotationTranslation(const Vector3f& translation, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(Conjugate(rotation), this);
    Translate(-translation);
}

// The angle is halved and turned into radians: 90 degrees gives about 0.785 and a cotangent of 1.
// The inner setter puts the cotangent in both x and y, so the division by aspect must follow it;
// an aspect of 2 leaves 0.5 in x and 1 in y.
void Matrix4x4f::SetPerspective(float fieldOfViewY, float aspect, float zNear, float zFar)
{
    const float halfAngle = ((fieldOfViewY * 0.5f) / 360.0f) * 2.0f * 3.1415927f;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveFromCotangent(cotangent, zNear, zFar);
    Get(0, 0) = cotangent / aspect;
}

// Row 3 becomes (0, 0, -1, 0), so w = -z and the later division by w gives the perspective. For
// zNear 1 and zFar 3, depth is -2 and the z row holds -2 and -3: z = -1 gives -1 / 1 = -1, and z =
// -3 gives 3 / 3 = 1. zNear and zFar must differ, since depth is a divisor.
void Matrix4x4f::SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    const float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = (zNear + zNear) * zFar / depth;
    Get(3, 2) = -1.0f;
}

// Each axis gets a scale and an offset that take its range to [-1, 1]. With left -2 and right 6
// these are 0.25 and -0.5, so -2 maps to -1 and 6 to 1. The z scale is negative because visible
// points have negative z. The two bounds of an axis must differ.
void Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
}

void Matrix4x4f::SetProjectionDepthRange(float zNear, float zFar)
{
    // A row 3 that is not exactly (0, 0, 0, 1) selects the perspective formulas. They match
    // SetPerspectiveFromCotangent, with the sign moved from the divisor to the numerator, and rely
    // on row 3 being (0, 0, -1, 0), which is not rewritten here.
    const bool perspective = Get(3, 0) != 0.0f || Get(3, 1) != 0.0f || Get(3, 2) != 0.0f || Get(3, 3) != 1.0f;
    if (perspective)
    {
        Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
        Get(2, 3) = (zFar * -2.0f * zNear) / (zFar - zNear);
    }
    else
    {
        Get(2, 2) = -2.0f / (zFar - zNear);
        Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    }
}

void Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other)
{
    MultiplyMatrices4x4(*this, other, this);
}

// Row 3 is scaled as well, unlike in SetRotationTranslationScale, so the result is the true
// product for a projective matrix too.
void Matrix4x4f::Scale(const Vector3f& scale)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            Get(row, column) *= scale[column];
}

// Column 3 becomes this * (translation, 1). Columns 0-2 are only read, so the update can run in
// place, one row after another.
void Matrix4x4f::Translate(const Vector3f& translation)
{
    for (int row = 0; row < 4; ++row)
        Get(row, 3) += Get(row, 0) * translation.x + Get(row, 1) * translation.y + Get(row, 2) * translation.z;
}

void Matrix4x4f::Transpose()
{
    // Starting at row + 1 visits each off-diagonal pair once; a full loop would swap every pair
    // back.
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
}

// The sums run in double and are rounded to float once at the end, which limits the loss when
// large products cancel.
float Matrix4x4f::Determinant() const
{
    double m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = Get(row, column);

    // Expansion along the first two rows: products of complementary 2x2 minors.
    const double top01 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const double top02 = m[0][0] * m[1][2] - m[0][2] * m[1][0];
    const double top03 = m[0][0] * m[1][3] - m[0][3] * m[1][0];
    const double top12 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const double top13 = m[0][1] * m[1][3] - m[0][3] * m[1][1];
    const double top23 = m[0][2] * m[1][3] - m[0][3] * m[1][2];
    const double bottom01 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    const double bottom02 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double bottom03 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double bottom12 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double bottom13 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double bottom23 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    // Each minor of the top rows meets the one from the other two columns of the bottom rows, with
    // signs + - + + - +. For a translation times a scale of (2, 3, 4), top01 is 6 and bottom23 is
    // 4, the other products vanish, and the result is 24.
    const double determinant = top01 * bottom23 - top02 * bottom13 + top03 * bottom12 + top12 * bottom03 - top13 * bottom02 + top23 * bottom01;
    return static_cast<float>(determinant);
}

bool Matrix4x4f::InvertAffine(Matrix4x4f* out) const
{
    const float m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2);
    const float m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2);
    const float m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2);

    // Positive and negative terms summed apart, then combined.
    const float positive = m00 * m11 * m22 + m01 * m12 * m20 + m02 * m10 * m21;
    const float negative = -(m02 * m11 * m20) - m01 * m10 * m22 - m00 * m12 * m21;
    const float determinant = positive + negative;
    // Squaring removes the sign, so the test rejects determinants with a magnitude below about
    // 3.2e-13. The limit is absolute: a uniform scale of 1e-4 has determinant 1e-12 and passes,
    // while 5e-5 gives 1.25e-13 and fails.
    if (static_cast<double>(determinant * determinant) < 1e-25)
    {
        std::memset(out->m_Data, 0, sizeof(out->m_Data));
        return false;
    }

    const float inverseDeterminant = 1.0f / determinant;
    // The result is built in a local because out may be this, and the translation column is still
    // read after the 3x3 part is filled in.
    Matrix4x4f inverse;
    // These nine elements are the adjugate, the transposed cofactor matrix, divided by the
    // determinant.
    inverse.Get(0, 0) = (m11 * m22 - m12 * m21) * inverseDeterminant;
    inverse.Get(0, 1) = (m02 * m21 - m01 * m22) * inverseDeterminant;
    inverse.Get(0, 2) = (m01 * m12 - m02 * m11) * inverseDeterminant;
    inverse.Get(1, 0) = (m12 * m20 - m10 * m22) * inverseDeterminant;
    inverse.Get(1, 1) = (m00 * m22 - m02 * m20) * inverseDeterminant;
    inverse.Get(1, 2) = (m02 * m10 - m00 * m12) * inverseDeterminant;
    inverse.Get(2, 0) = (m10 * m21 - m11 * m20) * inverseDeterminant;
    inverse.Get(2, 1) = (m01 * m20 - m00 * m21) * inverseDeterminant;
    inverse.Get(2, 2) = (m00 * m11 - m01 * m10) * inverseDeterminant;

    const float tx = Get(0, 3), ty = Get(1, 3), tz = Get(2, 3);
    for (int row = 0; row < 3; ++row)
    {
        // From p = A * x + t follows x = A^-1 * p - A^-1 * t, so the new translation is the old
        // one run through the finished inverse 3x3 and negated.
        inverse.Get(row, 3) = -(inverse.Get(row, 0) * tx + inverse.Get(row, 1) * ty + inverse.Get(row, 2) * tz);
        inverse.Get(3, row) = 0.0f;
    }
    inverse.Get(3, 3) = 1.0f;
    *out = inverse;
    return true;
}

bool Matrix4x4f::ApproxEqual(const Matrix4x4f& other, float tolerance) const
{
    for (int i = 0; i < 16; ++i)
    {
        // The comparison is written as a negated <= so that a NaN difference counts as unequal. A
        // difference of exactly tolerance still passes.
        if (!(std::fabs(m_Data[i] - other.m_Data[i]) <= tolerance))
            return false;
    }
    return true;
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f* out)
{
    // Every input is in registers before out is written, so out may alias a or b.
    StoreColumns(Multiply(LoadColumns(a), b), out);
}

// a[i] and b[i] are fully loaded before out[i] is stored, so out may be either array. An overlap
// shifted by some elements would feed earlier results into later products.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        StoreColumns(Multiply(LoadColumns(a[i]), b[i]), &out[i]);
}

void MultiplyMatrixArraysWithBase(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    const Columns baseColumns = LoadColumns(base);
    // This read happens before count is looked at, so a must hold at least one element.
    Columns current = LoadColumns(a[0]);
    for (int i = 0; i < count; ++i)
    {
        // base * a[i] is formed first and then multiplied by b[i]; the other grouping is equal on
        // paper but may round differently.
        const Columns product = Multiply(Multiply(baseColumns, current), b[i]);
        // The next a is read before out[i] is stored, so out may be the a array; the last
        // element is read again rather than reading past the end.
        const int next = i + 1 < count ? i + 1 : i;
        // With count 3 the reads after a[0] are a[1], a[2] and a[2] again; the last one is never
        // used.
        current = LoadColumns(a[next]);
        StoreColumns(product, &out[i]);
    }
}

// Row 3 of either input is never read. The inner loop gives A * B and, in column 3, A times the
// translation of b; the translation of a is added after it. The local product lets out be a or b.
void MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f* out)
{
    Matrix4x4f product;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
            product.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
        product.Get(row, 3) += a.Get(row, 3);
    }
    for (int column = 0; column < 4; ++column)
        product.Get(3, column) = column == 3 ? 1.0f : 0.0f;
    *out = product;
}

void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f* destination)
{
    // Working on a copy lets destination be the source.
    Matrix4x4f transposed = source;
    transposed.Transpose();
    *destination = transposed;
}

void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f* destination)
{
    StoreColumns(LoadColumns(source), destination);
}

namespace
{
// Moves the row with the largest magnitude in column pivot, among rows pivot..3, up to row pivot.
// Comparisons are strict and run from the bottom, so on ties the earlier row stays.
void PivotRows(float* r[4], int pivot)
{
    // Neighbours are compared from the bottom up, so the largest entry rises step by step.
    // Magnitudes 1, 4, 2, 4 in column 0 become 4, 1, 4, 2, led by the 4 that was in row 1. Only
    // pointers move, and they carry the identity half along.
    for (int row = 3; row > pivot; --row)
    {
        if (std::fabs(r[row][pivot]) > std::fabs(r[row - 1][pivot]))
            std::swap(r[row], r[row - 1]);
    }
}

// Subtracts multiples of row pivot from the rows below it over columns pivot + 1..7; in the identity
// half a zero entry of the pivot row changes nothing and is skipped (the last pivot skips nothing).
// False on an exactly zero pivot.
bool EliminateBelow(float* r[4], int pivot)
{
    PivotRows(r, pivot);
    // Fetched after PivotRows, which may have put another row at this position.
    const float* pivotRow = r[pivot];
    if (pivotRow[pivot] == 0.0f)
        return false;

    for (int row = pivot + 1; row < 4; ++row)
    {
        // The pivot has the largest magnitude in its column, so for finite input the multiplier
        // stays within [-1, 1]. The entry below the pivot is left as it was rather than set to
        // zero, since no later step reads it.
        const float multiplier = r[row][pivot] / pivotRow[pivot];
        for (int j = pivot + 1; j < 8; ++j)
        {
            if (j >= 4 && pivot < 2 && pivotRow[j] == 0.0f)
                continue;
            r[row][j] -= multiplier * pivotRow[j];
        }
    }
    return true;
}
}

bool InvertMatrixGaussJordan(const Matrix4x4f& in, Matrix4x4f* out)
{
    // Augmented rows [input row | identity row]; exchanges swap the row pointers.
    float rows[4][8];
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            rows[row][column] = in.Get(row, column);
            rows[row][column + 4] = row == column ? 1.0f : 0.0f;
        }
    }
    float* r[4] = {rows[0], rows[1], rows[2], rows[3]};

    // The && order matters: each step needs the previous column eliminated, and a failure stops
    // the work. The fourth pivot has no rows below it, so only its value is tested.
    const bool regular = EliminateBelow(r, 0) && EliminateBelow(r, 1) && EliminateBelow(r, 2) && r[3][3] != 0.0f;
    if (!regular)
    {
        std::memset(out->m_Data, 0, sizeof(out->m_Data));
        return false;
    }

    // Back substitution on the identity half; columns 0-3 are only read.
    const float s3 = 1.0f / r[3][3];
    const float s2 = 1.0f / r[2][2];
    const float s1 = 1.0f / r[1][1];
    const float s0 = 1.0f / r[0][0];
    // Each pass solves one column of the inverse from the bottom row up. Row 3 must be final
    // before it is taken out of rows 2, 1 and 0, then row 2 before rows 1 and 0, and row 1 before
    // row 0.
    for (int j = 4; j < 8; ++j)
    {
        r[3][j] *= s3;
        r[2][j] = (r[2][j] - r[2][3] * r[3][j]) * s2;
        r[1][j] -= r[1][3] * r[3][j];
        r[0][j] -= r[0][3] * r[3][j];
        r[1][j] = (r[1][j] - r[1][2] * r[2][j]) * s1;
        r[0][j] -= r[0][2] * r[2][j];
        r[0][j] = (r[0][j] - r[0][1] * r[1][j]) * s0;
    }

    // Reading through r instead of rows gives the inverse in its proper row order, so the
    // exchanges need no undoing. The input was copied at the start, which is why out may be in.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out->Get(row, column) = r[row][column + 4];
    return true;
}

// Only the lengths of columns 0-2 count. Mirroring is not seen, since squares drop the sign, and
// neither are translation or the angles between the columns.
MatrixScaleKind ClassifyMatrixScale(const Matrix4x4f& matrix, float tolerance)
{
    float lengths[3];
    for (int column = 0; column < 3; ++column)
    {
        const float x = matrix.Get(0, column), y = matrix.Get(1, column), z = matrix.Get(2, column);
        lengths[column] = x * x + y * y + z * z;
    }
    const float smallest = std::fmin(std::fmin(lengths[0], lengths[1]), lengths[2]);
    const float largest = std::fmax(std::fmax(lengths[0], lengths[1]), lengths[2]);

    // Squared lengths, not lengths, are compared with 1 ± tolerance.
    if (smallest >= 1.0f - tolerance && largest <= 1.0f + tolerance)
        return kNoScale;
    // A zero column would make the ratio below divide by zero, so it is settled here; a zero 3x3
    // ends up here as well.
    if (smallest == 0.0f)
        return kNonUniformScale;
    // The ratio of longest to shortest is at least 1, so one upper bound is enough. Scale (2, 2,
    // 2) gives 1 and is uniform, (1, 2, 1) gives 2 and is not.
    return std::sqrt(largest) / std::sqrt(smallest) < 1.0f + tolerance ? kUniformScale : kNonUniformScale;
}

void TransformPointsStrided(const Matrix4x4f& matrix, const void* in, int inStride, void* out, int outStride, int count)
{
    const Columns m = LoadColumns(matrix);
    const uint8_t* source = static_cast<const uint8_t*>(in);
    uint8_t* destination = static_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        const float* p = reinterpret_cast<const float*>(source);
        // The three coordinates are read before the store, so a point can be transformed in place.
        // Strides count bytes and must keep each source point aligned for float.
        const Float4 result = m.c0 * p[0] + m.c1 * p[1] + m.c2 * p[2];
        // Storing three lanes leaves whatever follows the point in the output stride untouched,
        // such as a fourth float.
        StoreLanesFloat4<3>(destination, result + m.c3);
    }
}

// There is no division by w, so a perspective matrix yields clip-space x, y and z here.
Vector3f MultiplyPoint3(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}

// Column 3 is not read, so translation has no effect. Scale does apply, and a unit vector may come
// out with another length.
Vector3f MultiplyVector3(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z, m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

void TransformDirectionsStrided(const Matrix4x4f& matrix, const void* in, int inStride, void* out, int outStride, int count)
{
    const Columns m = LoadColumns(matrix);
    const uint8_t* source = static_cast<const uint8_t*>(in);
    uint8_t* destination = static_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        const float* d = reinterpret_cast<const float*>(source);
        // Same loop as for points but without m.c3, which is what keeps translation out of
        // directions.
        StoreLanesFloat4<3>(destination, m.c0 * d[0] + m.c1 * d[1] + m.c2 * d[2]);
    }
}

// The 3x3 constructor fills in the remaining elements as (0, 0, 0, 1), so nothing of the old
// contents of out survives.
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f* out)
{
    Matrix3x3f rotation;
    QuaternionToMatrix(q, &rotation);
    *out = Matrix4x4f(rotation);
}

void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf* out)
{
    MatrixToQuaternion(Matrix3x3f(m), out);
}
