#pragma once
// Three-component float vector: positions, directions, scales and Euler angles. Laid out as native
// code's Vector3f, so it crosses into internal calls by reference.
#include <cmath>
#include <cstdint>

#include "managed/engine-api/math/FloatBits.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Vector2.h"

namespace VorelEngine
{
struct Vector3
{
    float x, y, z;

    static const Vector3 kZero, kOne, kUp, kDown, kLeft, kRight, kForward, kBack, kPositiveInfinity, kNegativeInfinity;

    static Vector3 get_zero() { return kZero; }
    static Vector3 get_one() { return kOne; }
    static Vector3 get_up() { return kUp; }
    static Vector3 get_down() { return kDown; }
    static Vector3 get_left() { return kLeft; }
    static Vector3 get_right() { return kRight; }
    static Vector3 get_forward() { return kForward; }
    static Vector3 get_back() { return kBack; }

    // Indexes 0 to 2 only; any other raises IndexOutOfRangeException and changes nothing.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static Vector3 op_Addition(Vector3 a, Vector3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
    static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
    static Vector3 op_UnaryNegation(Vector3 a) { return { -a.x, -a.y, -a.z }; }
    static Vector3 op_Multiply(Vector3 a, float d) { return { a.x * d, a.y * d, a.z * d }; }
    static Vector3 op_Multiply(float d, Vector3 a) { return { a.x * d, a.y * d, a.z * d }; }
    static Vector3 op_Division(Vector3 a, float d) { return { a.x / d, a.y / d, a.z / d }; }
    // Within a squared distance below 9.9999994e-11; a NaN anywhere is unequal.
    static bool op_Equality(Vector3 a, Vector3 b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float dz = a.z - b.z;
        return (dx * dx + dy * dy) + dz * dz < 9.9999994e-11f;
    }
    static bool op_Inequality(Vector3 a, Vector3 b) { return !op_Equality(a, b); }

    static Vector3 Scale(Vector3 a, Vector3 b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
    static float Dot(Vector3 a, Vector3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    static float SqrMagnitude(Vector3 v) { return (v.x * v.x + v.y * v.y) + v.z * v.z; }
    static float Magnitude(Vector3 v) { return std::sqrt(SqrMagnitude(v)); }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }
    float get_magnitude() const { return Magnitude(*this); }
    static float Distance(Vector3 a, Vector3 b) { return Magnitude(op_Subtraction(a, b)); }

    // Unit length, or zero when the length is not above 1e-5 (NaN included).
    static Vector3 Normalize(Vector3 v)
    {
        const float length = Magnitude(v);
        if (length > 1e-5f)
            return op_Division(v, length);
        return kZero;
    }
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }

    // t clamped to [0, 1]; NaN passes through.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        // a + (b - a) * t per component; written through the operators, whose shape the
        // compiler packs two lanes at a time.
        return op_Addition(a, op_Multiply(op_Subtraction(b, a), Mathf::Clamp01(t)));
    }
    // Steps at most maxDistanceDelta toward target; a negative step moves away.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    // Per component, the first argument when it is strictly smaller (larger), else the second.
    static Vector3 Min(Vector3 a, Vector3 b) { return { a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z }; }
    static Vector3 Max(Vector3 a, Vector3 b) { return { a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z }; }

    // Exact, with NaN equal to NaN.
    bool Equals(Vector3 other) const
    {
        return FloatEqualsExactly(x, other.x) && FloatEqualsExactly(y, other.y) && FloatEqualsExactly(z, other.z);
    }
    bool Equals(OrvaneObject* other) const;
    int32_t GetHashCode() const { return CombineFieldHashes(FloatHash(x), FloatHash(y), FloatHash(z)); }
    OrvaneString* ToString() const;
};
static_assert(sizeof(Vector3) == 12, "Vector3 is native code's Vector3f");

inline constexpr Vector3 Vector3::kZero { 0.0f, 0.0f, 0.0f };
inline constexpr Vector3 Vector3::kOne { 1.0f, 1.0f, 1.0f };
inline constexpr Vector3 Vector3::kUp { 0.0f, 1.0f, 0.0f };
inline constexpr Vector3 Vector3::kDown { 0.0f, -1.0f, 0.0f };
inline constexpr Vector3 Vector3::kLeft { -1.0f, 0.0f, 0.0f };
inline constexpr Vector3 Vector3::kRight { 1.0f, 0.0f, 0.0f };
inline constexpr Vector3 Vector3::kForward { 0.0f, 0.0f, 1.0f };
inline constexpr Vector3 Vector3::kBack { 0.0f, 0.0f, -1.0f };
inline constexpr Vector3 Vector3::kPositiveInfinity { INFINITY, INFINITY, INFINITY };
inline constexpr Vector3 Vector3::kNegativeInfinity { -INFINITY, -INFINITY, -INFINITY };

inline Vector3 operator+(Vector3 a, Vector3 b) { return Vector3::op_Addition(a, b); }
inline Vector3 operator-(Vector3 a, Vector3 b) { return Vector3::op_Subtraction(a, b); }
inline Vector3 operator-(Vector3 a) { return Vector3::op_UnaryNegation(a); }
inline Vector3 operator*(Vector3 a, float d) { return Vector3::op_Multiply(a, d); }
inline Vector3 operator*(float d, Vector3 a) { return Vector3::op_Multiply(d, a); }
inline Vector3 operator/(Vector3 a, float d) { return Vector3::op_Division(a, d); }
inline bool operator==(Vector3 a, Vector3 b) { return Vector3::op_Equality(a, b); }
inline bool operator!=(Vector3 a, Vector3 b) { return Vector3::op_Inequality(a, b); }

// The implicit conversions between Vector2 and Vector3: z dropped, or z = 0.
inline Vector2 ToVector2(Vector3 v) { return { v.x, v.y }; }
inline Vector3 ToVector3(Vector2 v) { return { v.x, v.y, 0.0f }; }
}
