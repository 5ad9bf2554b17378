#pragma once
// 4x4 float matrix, column-major as native code's Matrix4x4f: m<row><column>. Points are column
// vectors, the translation in column 3 and the projective row in row 3.
#include <cstdint>

#include "managed/engine-api/math/Vector4.h"
#include "managed/engine-api/math/Vector3.h"

namespace VorelEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    static const Matrix4x4 kZero, kIdentity;

    // The four arguments are columns 0 to 3.
    void ctor(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);
    // Columns 0 to 3 only; any other raises IndexOutOfRangeException.
    Vector4 GetColumn(int32_t index) const;
    // Divides by the projective row's result; a zero w gives infinities or NaN.
    Vector3 MultiplyPoint(Vector3 point) const
    {
        const float x = ((m00 * point.x + m01 * point.y) + m02 * point.z) + m03;
        const float y = ((m10 * point.x + m11 * point.y) + m12 * point.z) + m13;
        const float z = ((m20 * point.x + m21 * point.y) + m22 * point.z) + m23;
        const float w = ((m30 * point.x + m31 * point.y) + m32 * point.z) + m33;
        const float k = 1.0f / w;
        return { x * k, y * k, z * k };
    }
    // The affine part only: row 3 is ignored.
    Vector3 MultiplyPoint3x4(Vector3 point) const
    {
        return {
            ((m00 * point.x + m01 * point.y) + m02 * point.z) + m03,
            ((m10 * point.x + m11 * point.y) + m12 * point.z) + m13,
            ((m20 * point.x + m21 * point.y) + m22 * point.z) + m23,
        };
    }

    // Exact per column, with NaN equal to NaN.
    bool Equals(const Matrix4x4& other) const;
    bool Equals(OrvaneObject* other) const;
    int32_t GetHashCode() const;
    OrvaneString* ToString() const;
};
static_assert(sizeof(Matrix4x4) == 64, "Matrix4x4 is native code's Matrix4x4f");

inline constexpr Matrix4x4 Matrix4x4::kZero {};
inline constexpr Matrix4x4 Matrix4x4::kIdentity { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
}
