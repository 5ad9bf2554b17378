#pragma once

#include "Runtime/Math/Float4.h"

struct Quaternionf;
struct Vector3f;

// The order in which the three axis rotations are applied to a vector, first axis first. The same
// numbers are stored in animation curves; script-visible Euler angles use kEulerOrderZXY.
enum EulerOrder
{
    kEulerOrderXYZ = 0,
    kEulerOrderXZY = 1,
    kEulerOrderYZX = 2,
    kEulerOrderYXZ = 3,
    kEulerOrderZXY = 4,
    kEulerOrderZYX = 5
};

// Euler angles are radians about x, y and z. Orders 0-5 only.
Quaternionf EulerToQuaternion(const Vector3f& angles, EulerOrder order);

// Exact conversion of a unit quaternion. At gimbal lock (middle angle ±π/2) the first-applied axis
// gets angle 0 and the last-applied axis carries the combined rotation. Orders 0-5 only.
Vector3f QuaternionToEuler(const Quaternionf& q, EulerOrder order);

// Vectorised conversion of a unit quaternion (x, y, z, w lanes) with polynomial arc-tangents, for
// jobs that convert many rotations; agrees with QuaternionToEuler to about 1e-6 radian away from
// gimbal lock. At gimbal lock the last-applied axis gets angle 0 instead. Angles in lanes 0-2,
// lane 3 zero; an order of 6 or more gives all zeros.
Float4 QuaternionToEulerSimd(Float4 q, EulerOrder order);

// Vectorised conversion of Euler angles (radians in lanes 0-2) with the polynomial sine and cosine,
// for curve sampling; agrees with EulerToQuaternion to about 1e-6. An order of 6 or more gives the
// identity.
Float4 EulerToQuaternionSimd(Float4 angles, EulerOrder order);
