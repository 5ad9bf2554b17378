/*
 * Defines the vector as a plain pair of floats with its arithmetic inline, leaving indexers, boxed
 * equality and text to the .cpp file. Two notions of equality live side by side: the == operator
 * is tolerant and Equals is exact, with the hash built from the fields. The C++ operators at the
 * end forward to the op_ functions, so both spellings give the same result.
 */
#pragma once
// Two-component float vector: screen positions, sizes and UI coordinates. Laid out as native
// code's Vector2f, so it crosses into internal calls by reference.
#include <cmath>
#include <cstdint>

#include "managed/engine-api/math/FloatBits.h"

// Only pointers to these types appear below, so declarations are enough.
struct OrvaneObject;
struct OrvaneString;

namespace VorelEngine
{
struct Vector2
{
    // The indexers count floats from x, so y must follow it directly.
    float x, y;

    // Only declared here, since Vector2 is still incomplete inside its own body; the values follow
    // the struct.
    static const Vector2 kZero, kOne, kUp, kDown, kLeft, kRight, kPositiveInfinity, kNegativeInfinity;

    static Vector2 get_zero() { return kZero; }
    static Vector2 get_one() { return kOne; }
    static Vector2 get_up() { return kUp; }
    static Vector2 get_right() { return kRight; }

    // Indexes 0 and 1 only; any other raises IndexOutOfRangeException and changes nothing.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static Vector2 Scale(Vector2 a, Vector2 b) { return { a.x * b.x, a.y * b.y }; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    float get_sqrMagnitude() const { return x * x + y * y; }
    float get_magnitude() const { return std::sqrt(x * x + y * y); }

    static Vector2 op_Addition(Vector2 a, Vector2 b) { return { a.x + b.x, a.y + b.y }; }
    static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return { a.x - b.x, a.y - b.y }; }
    static Vector2 op_Multiply(Vector2 a, float d) { return { a.x * d, a.y * d }; }
    // Division by zero is not trapped: a component becomes an infinity, or NaN for 0 / 0.
    static Vector2 op_Division(Vector2 a, float d) { return { a.x / d, a.y / d }; }
    // Within a squared distance below 9.9999994e-11; a NaN anywhere is unequal.
    static bool op_Equality(Vector2 a, Vector2 b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        // Comparing squares saves the root. A difference of 0.000005 on one axis squares to
        // 2.5e-11 and passes, while 0.00001 squares to about 1e-10 and does not.
        return dx * dx + dy * dy < 9.9999994e-11f;
    }
    // Being the negation, this is true whenever a NaN is involved, even for a vector compared with
    // itself.
    static bool op_Inequality(Vector2 a, Vector2 b) { return !op_Equality(a, b); }

    // Exact, with NaN equal to NaN.
    bool Equals(Vector2 other) const { return FloatEqualsExactly(x, other.x) && FloatEqualsExactly(y, other.y); }
    bool Equals(OrvaneObject* other) const;
    int32_t GetHashCode() const { return CombineFieldHashes(FloatHash(x), FloatHash(y)); }
    OrvaneString* ToString() const;
};
static_assert(sizeof(Vector2) == 8, "Vector2 is native code's Vector2f");

inline constexpr Vector2 Vector2::kZero { 0.0f, 0.0f };
inline constexpr Vector2 Vector2::kOne { 1.0f, 1.0f };
inline constexpr Vector2 Vector2::kUp { 0.0f, 1.0f };
inline constexpr Vector2 Vector2::kDown { 0.0f, -1.0f };
inline constexpr Vector2 Vector2::kLeft { -1.0f, 0.0f };
inline constexpr Vector2 Vector2::kRight { 1.0f, 0.0f };
inline constexpr Vector2 Vector2::kPositiveInfinity { INFINITY, INFINITY };
inline constexpr Vector2 Vector2::kNegativeInfinity { -INFINITY, -INFINITY };

inline Vector2 operator+(Vector2 a, Vector2 b) { return Vector2::op_Addition(a, b); }
inline Vector2 operator-(Vector2 a, Vector2 b) { return Vector2::op_Subtraction(a, b); }
inline Vector2 operator*(Vector2 a, float d) { return Vector2::op_Multiply(a, d); }
inline Vector2 operator/(Vector2 a, float d) { return Vector2::op_Division(a, d); }
inline bool operator==(Vector2 a, Vector2 b) { return Vector2::op_Equality(a, b); }
inline bool operator!=(Vector2 a, Vector2 b) { return Vector2::op_Inequality(a, b); }
}
