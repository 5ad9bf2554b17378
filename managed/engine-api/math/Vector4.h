/*
 * Defines the vector as four plain floats with inline arithmetic, leaving indexers, boxed equality
 * and text to the .cpp file. Dot is the base of the length and of the tolerant == operator, which
 * measures the squared length of a difference. Equals and the hash work field by field instead.
 */
#pragma once
// Four-component float vector: matrix columns and homogeneous points. Laid out as native code's
// Vector4f.
#include <cmath>
#include <cstdint>

#include "managed/engine-api/math/FloatBits.h"

struct OrvaneObject;
struct OrvaneString;

namespace VorelEngine
{
struct Vector4
{
    // Order matters: the indexers count from x, and native code reads the same sixteen bytes.
    float x, y, z, w;

    static const Vector4 kZero, kOne, kPositiveInfinity, kNegativeInfinity;

    static Vector4 get_zero() { return kZero; }

    // Indexes 0 to 3 only; any other raises IndexOutOfRangeException and changes nothing.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    // The brackets fix the order of the additions. Float addition is not associative, so
    // regrouping can change the last bits of a result.
    static float Dot(Vector4 a, Vector4 b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    static float SqrMagnitude(Vector4 v) { return Dot(v, v); }
    float get_sqrMagnitude() const { return Dot(*this, *this); }
    static Vector4 op_Subtraction(Vector4 a, Vector4 b) { return { a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w }; }
    // A zero divisor gives infinities or NaN per component and raises nothing.
    static Vector4 op_Division(Vector4 a, float d) { return { a.x / d, a.y / d, a.z / d, a.w / d }; }
    // Within a squared distance below 9.9999994e-11; a NaN anywhere is unequal.
    static bool op_Equality(Vector4 a, Vector4 b) { return SqrMagnitude(op_Subtraction(a, b)) < 9.9999994e-11f; }

    // Exact, with NaN equal to NaN.
    bool Equals(Vector4 other) const
    {
        // Stops at the first component that differs; no tolerance is applied, unlike ==.
        return FloatEqualsExactly(x, other.x) && FloatEqualsExactly(y, other.y) && FloatEqualsExactly(z, other.z) && FloatEqualsExactly(w, other.w);
    }
    bool Equals(OrvaneObject* other) const;
    int32_t GetHashCode() const { return CombineFieldHashes(FloatHash(x), FloatHash(y), FloatHash(z), FloatHash(w)); }
    OrvaneString* ToString() const;
};
static_assert(sizeof(Vector4) == 16, "Vector4 is native code's Vector4f");

inline constexpr Vector4 Vector4::kZero { 0.0f, 0.0f, 0.0f, 0.0f };
inline constexpr Vector4 Vector4::kOne { 1.0f, 1.0f, 1.0f, 1.0f };
inline constexpr Vector4 Vector4::kPositiveInfinity { INFINITY, INFINITY, INFINITY, INFINITY };
inline constexpr Vector4 Vector4::kNegativeInfinity { -INFINITY, -INFINITY, -INFINITY, -INFINITY };

inline Vector4 operator-(Vector4 a, Vector4 b) { return Vector4::op_Subtraction(a, b); }
inline Vector4 operator/(Vector4 a, float d) { return Vector4::op_Division(a, d); }
inline bool operator==(Vector4 a, Vector4 b) { return Vector4::op_Equality(a, b); }
}
