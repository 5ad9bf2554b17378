#pragma once

#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Quaternionf.h"

// Moves between the engine's plain vectors and the lanes of Float4. A vector's lane 3 is 0.

inline Float4 ToFloat4(const Vector3f& v) { return Float4{v.x, v.y, v.z, 0.0f}; }
inline Float4 ToFloat4(const Quaternionf& q) { return Float4{q.x, q.y, q.z, q.w}; }
inline Vector3f ToVector3(Float4 v) { return Vector3f(v[0], v[1], v[2]); }
inline Quaternionf ToQuaternion(Float4 v) { return Quaternionf(v[0], v[1], v[2], v[3]); }
