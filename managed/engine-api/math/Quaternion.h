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
    // The vector rotated by the quaternion, which need not be normalised; branch-free.
    static Vector3 op_Multiply(Quaternion q, Vector3 v)
    {
        const float X = q.x * 2.0f, Y = q.y * 2.0f, Z = q.z * 2.0f;
        const float xx = q.x * X, yy = q.y * Y, zz = q.z * Z;
        const float xy = q.x * Y, xz = q.x * Z, yz = q.y * Z;
        const float wx = q.w * X, wy = q.w * Y, wz = q.w * Z;
        return {
            ((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y) + (xz + wy) * v.z,
            ((xy + wz) * v.x + (1.0f - (xx + zz)) * v.y) + (yz - wx) * v.z,
            ((xz - wy) * v.x + (yz + wx) * v.y) + (1.0f - (xx + yy)) * v.z,
        };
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
