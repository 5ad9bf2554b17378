#pragma once

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

// The engine's vectors and rotations as the physics kit takes them, and back.
inline PhysicsKit::Vec3 ToKit(const Vector3f& v)
{
    return { v.x, v.y, v.z };
}

inline PhysicsKit::Quat ToKit(const Quaternionf& q)
{
    return { q.x, q.y, q.z, q.w };
}

inline PhysicsKit::Pose ToKit(const Vector3f& position, const Quaternionf& rotation)
{
    return { ToKit(position), ToKit(rotation) };
}

inline Vector3f FromKit(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline Quaternionf FromKit(const PhysicsKit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
