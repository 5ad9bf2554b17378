#pragma once

#include "Runtime/Math/Vector3f.h"

// Rotation quaternion, vector part first and scalar last. q1 * q2 applies q2 first; the inverse of
// a unit quaternion is its conjugate. Nothing here renormalises its input unless it says so.
struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    static const char* GetTypeString() { return "Quaternionf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    static const Quaternionf identity;
};

inline constexpr Quaternionf Quaternionf::identity{0.0f, 0.0f, 0.0f, 1.0f};

// The Hamilton product.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator-(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, -q.w); }
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline bool operator==(const Quaternionf& a, const Quaternionf& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline bool operator!=(const Quaternionf& a, const Quaternionf& b) { return !(a == b); }

// v turned by the unit quaternion q: v + 2w(u x v) + 2u x (u x v), u the vector part.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline bool IsFinite(const Quaternionf& q) { return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w); }

// q scaled to unit length; the identity when its squared length is not above 1e-30 (a zero or
// non-number quaternion).
Quaternionf NormalizeOrIdentity(const Quaternionf& q);

// a * b * c.
Quaternionf QuaternionTripleProduct(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c);

// Spherical interpolation along the shorter arc; close quaternions (|a·b| >= 0.95) are blended
// linearly and renormalised instead. t is not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// The angle in radians between the rotations of two unit quaternions; q and -q are the same rotation.
float QuaternionAngle(const Quaternionf& a, const Quaternionf& b);

// The rotation that looks along forward with up as the vertical hint; false, and q untouched, when
// forward is (nearly) zero or parallel to up or the input is not finite.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* q);

// The rotation taking the unit vector from to the unit vector to.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
