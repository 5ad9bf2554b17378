#pragma once
// Rotation quaternion (x, y, z vector part, w scalar), laid out as native code's Quaternionf.
// Products, vector rotation and equality are plain arithmetic here; inversion, interpolation,
// the Euler conversions and angle-axis construction are internal calls into the engine.
#include <cstdint>

#include "managed/engine-api/math/FloatBits.h"
#include "managed/engine-api/math/Vector3.h"

namespace VorelEngine
{
struct Quaternion
{
    float x, y, z, w;

    static const Quaternion kIdentity;
    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr float kRadiansToDegrees = 57.29578f;

    static Quaternion get_identity() { return kIdentity; }

    // Applies b first, then a; branch-free.
    static Quaternion op_Multiply(Quaternion a, Quaternion b)
    {
        return {
            ((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y,
            ((a.w * b.y + a.y * b.w) + a.z * b.x) - a.x * b.z,
            ((a.w * b.z + a.z * b.w) + a.x * b.y) - a.y * b.x,
            ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z,
        };
    }
    // The vector rotated by the quaternion, which need not be normalised; branch-free. Each
    // component is ((m0 * v.x + m1 * v.y) + m2 * v.z) over the rotation matrix built from
    // X = 2x, xx = x * X, xy = x * Y, wz = w * Z and so on, with diagonal 1 - (yy + zz) etc.;
    // the matrix is built three lanes at a time, in the same operations and order as written
    // per component, so the result is bit for bit the scalar one.
    static Vector3 op_Multiply(Quaternion q, Vector3 v)
    {
        using Lanes = float __attribute__((vector_size(16)));
        const Lanes xyzw = { q.x, q.y, q.z, q.w };
        const Lanes doubled = xyzw * 2.0f;                                                                 // X Y Z
        const Lanes squares = xyzw * doubled;                                                              // xx yy zz
        const Lanes products = __builtin_shufflevector(xyzw, xyzw, 0, 0, 1, 3) * __builtin_shufflevector(doubled, doubled, 1, 2, 2, 3); // xy xz yz
        const Lanes byW = __builtin_shufflevector(xyzw, xyzw, 3, 3, 3, 3) * __builtin_shufflevector(doubled, doubled, 2, 1, 0, 3);     // wz wy wx
        const Lanes diagonal = 1.0f - (__builtin_shufflevector(squares, squares, 1, 0, 0, 3) + __builtin_shufflevector(squares, squares, 2, 2, 1, 3));
        const Lanes sums = products + byW;        // xy + wz, xz + wy, yz + wx
        const Lanes differences = products - byW; // xy - wz, xz - wy, yz - wx
        // The matrix columns: what v.x, v.y and v.z are multiplied by in each output component.
        const Lanes column0 = __builtin_shufflevector(__builtin_shufflevector(diagonal, sums, 0, 4, 0, 4), differences, 0, 1, 5, 5);
        const Lanes column1 = __builtin_shufflevector(__builtin_shufflevector(differences, diagonal, 0, 5, 0, 5), sums, 0, 1, 6, 6);
        const Lanes column2 = __builtin_shufflevector(__builtin_shufflevector(sums, differences, 1, 6, 1, 6), diagonal, 0, 1, 6, 6);
        const Lanes rotated = (column0 * v.x + column1 * v.y) + column2 * v.z;
        return { rotated[0], rotated[1], rotated[2] };
    }
    static float Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    static bool DotIndicatesEqual(float dot) { return dot > 0.999999f; }
    // Equal as rotations within about 0.16 degrees; q and -q are unequal.
    static bool op_Equality(Quaternion a, Quaternion b) { return DotIndicatesEqual(Dot(a, b)); }
    static bool op_Inequality(Quaternion a, Quaternion b) { return !op_Equality(a, b); }

    // The conjugate; no division by the length.
    static Quaternion Inverse(Quaternion rotation);
    // t clamped to [0, 1]; along the shorter arc.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // Degrees; rotation about z first, then x, then y.
    static Quaternion Euler(float x, float y, float z) { return Internal_FromEulerRad(Vector3 { x, y, z } * kDegreesToRadians); }
    static Quaternion Euler(Vector3 euler) { return Internal_FromEulerRad(euler * kDegreesToRadians); }
    // Degrees, each brought into about [0, 360).
    Vector3 get_eulerAngles() const { return MakeAnglesPositive(Internal_ToEulerRad(*this) * kRadiansToDegrees); }
    // Degrees; the identity when the axis is not longer than 1e-6.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    // One correction of 360 per component below -1e-4 rad or above 360 degrees less 1e-4 rad.
    static Vector3 MakeAnglesPositive(Vector3 euler);

    static void Inverse_Injected(Quaternion* rotation, Quaternion* result);
    static void Slerp_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* result);
    static void Internal_FromEulerRad_Injected(Vector3* euler, Quaternion* result);
    static void Internal_ToEulerRad_Injected(Quaternion* rotation, Vector3* result);
    static void AngleAxis_Injected(float angle, Vector3* axis, Quaternion* result);

    // Exact, with NaN equal to NaN.
    bool Equals(Quaternion other) const
    {
        return FloatEqualsExactly(x, other.x) && FloatEqualsExactly(y, other.y) && FloatEqualsExactly(z, other.z) && FloatEqualsExactly(w, other.w);
    }
    bool Equals(OrvaneObject* other) const;
    int32_t GetHashCode() const { return CombineFieldHashes(FloatHash(x), FloatHash(y), FloatHash(z), FloatHash(w)); }
    OrvaneString* ToString() const;
};
static_assert(sizeof(Quaternion) == 16, "Quaternion is native code's Quaternionf");

inline constexpr Quaternion Quaternion::kIdentity { 0.0f, 0.0f, 0.0f, 1.0f };

inline Quaternion operator*(Quaternion a, Quaternion b) { return Quaternion::op_Multiply(a, b); }
inline Vector3 operator*(Quaternion q, Vector3 v) { return Quaternion::op_Multiply(q, v); }
inline bool operator==(Quaternion a, Quaternion b) { return Quaternion::op_Equality(a, b); }
inline bool operator!=(Quaternion a, Quaternion b) { return Quaternion::op_Inequality(a, b); }
}
