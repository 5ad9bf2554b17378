#pragma once

// Four float lanes in one SSE register: the lane type of the vectorised math. Converts freely to and
// from __m128, and supports lane access (v[2]) and lane-wise operators.
typedef float Float4 __attribute__((vector_size(16)));

// Four int lanes of the same width. Comparing Float4 values gives an Int4 mask (all bits set where
// true) that selects lanes with mask ? a : b.
typedef int Int4 __attribute__((vector_size(16)));

inline Float4 SplatFloat4(float value)
{
    return Float4{value, value, value, value};
}

// Cross product of the x, y, z lanes; lane 3 of the result is not meant to be read.
inline Float4 CrossFloat4(Float4 a, Float4 b)
{
    const Float4 aYZX = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const Float4 bYZX = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    const Float4 c = a * bYZX - aYZX * b;
    return __builtin_shufflevector(c, c, 1, 2, 0, 3);
}

// Rotates the x, y, z lanes of v by the unit quaternion q (x, y, z, w):
// v + 2w(u x v) + 2u x (u x v), u the vector part of q.
inline Float4 RotateFloat4(Float4 q, Float4 v)
{
    const Float4 t = CrossFloat4(q, v) * 2.0f;
    return v + t * q[3] + CrossFloat4(q, t);
}
