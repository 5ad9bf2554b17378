#pragma once

#include <cstdint>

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

// The dot product of all four lanes, in every lane.
inline Float4 DotFloat4(Float4 a, Float4 b)
{
    const Float4 p = a * b;
    const Float4 pairs = p + __builtin_shufflevector(p, p, 1, 0, 3, 2);
    return pairs + __builtin_shufflevector(pairs, pairs, 2, 3, 0, 1);
}

// 1 / sqrt(x) per lane: the processor's estimate refined by two Newton-Raphson steps. An exact 0
// keeps the unrefined estimate (+infinity), so normalising a zero vector gives non-numbers.
inline Float4 RsqrtFloat4(Float4 x)
{
    const Float4 estimate = (Float4)__builtin_ia32_rsqrtps(x);
    Float4 refined = estimate * (1.5f - 0.5f * x * estimate * estimate);
    refined = refined * (1.5f - 0.5f * x * refined * refined);
    return x == 0.0f ? estimate : refined;
}

// v scaled to unit length over all four lanes.
inline Float4 NormalizeFloat4(Float4 v)
{
    return v * RsqrtFloat4(DotFloat4(v, v));
}

// The Hamilton product a * b of quaternions (x, y, z, w).
inline Float4 QuaternionMultiplyFloat4(Float4 a, Float4 b)
{
    const Float4 bX = __builtin_shufflevector(b, b, 3, 2, 1, 0) * Float4{1.0f, -1.0f, 1.0f, -1.0f};
    const Float4 bY = __builtin_shufflevector(b, b, 2, 3, 0, 1) * Float4{1.0f, 1.0f, -1.0f, -1.0f};
    const Float4 bZ = __builtin_shufflevector(b, b, 1, 0, 3, 2) * Float4{-1.0f, 1.0f, 1.0f, -1.0f};
    return a[3] * b + a[0] * bX + a[1] * bY + a[2] * bZ;
}

// (-x, -y, -z, w).
inline Float4 QuaternionConjugateFloat4(Float4 q)
{
    return q * Float4{-1.0f, -1.0f, -1.0f, 1.0f};
}

// b negated when its dot product with a is negative, so that adding it to a takes the short way.
inline Float4 QuaternionAlignFloat4(Float4 a, Float4 b)
{
    return DotFloat4(a, b) < 0.0f ? -b : b;
}

// |v| per lane.
inline Float4 AbsFloat4(Float4 v)
{
    return (Float4)((Int4)v & Int4{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
}

// 1 / x per lane: the processor's estimate refined by two Newton-Raphson steps. Where the estimate
// underflows to 0 (an infinite or huge x) the result is 0; an exact 0 gives non-numbers.
inline Float4 ReciprocalFloat4(Float4 x)
{
    const Float4 estimate = (Float4)__builtin_ia32_rcpps(x);
    Float4 refined = estimate * (2.0f - x * estimate);
    refined = refined * (2.0f - x * refined);
    return estimate == 0.0f ? estimate : refined;
}

// c[0] + c[1] k + c[2] k² + ... per lane, by Horner's rule.
template<int Count>
inline Float4 PolynomialFloat4(Float4 k, const float (&c)[Count])
{
    Float4 sum = SplatFloat4(c[Count - 1]);
    for (int i = Count - 2; i >= 0; --i)
        sum = sum * k + c[i];
    return sum;
}

// The length of the x, y, z lanes.
inline float Length3Float4(Float4 v)
{
    v[3] = 0.0f;
    return __builtin_sqrtf(DotFloat4(v, v)[0]);
}

// The x, y, z lanes scaled to unit length, lane 3 zero; zero for a vector too short to scale.
inline Float4 Normalize3Float4(Float4 v)
{
    v[3] = 0.0f;
    const float length = Length3Float4(v);
    return length > 1e-9f ? v / length : Float4{0.0f, 0.0f, 0.0f, 0.0f};
}

// Whether any lane of a comparison mask is set (its sign bit, as comparisons set all bits).
inline bool AnyLaneSet(Int4 mask)
{
    return __builtin_ia32_movmskps((Float4)mask) != 0;
}
