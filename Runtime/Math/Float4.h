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

// The arc tangent per lane in single precision: x P(x²) for |x| <= 1 and
// sign(x) (π/2 - |1/x| P(1/x²)) above, P a degree-6 polynomial accurate to about 1e-6 radian.
inline Float4 AtanFloat4(Float4 x)
{
    const Float4 magnitude = AbsFloat4(x);
    const auto above = magnitude > 1.0f;
    const Float4 u = above ? ReciprocalFloat4(magnitude) : magnitude;
    static const float kCoefficients[] = {0.99999946f, -0.3332646f, 0.19881524f, -0.13487266f, 0.08387136f, -0.037013143f, 0.007862508f};
    const Float4 inner = u * PolynomialFloat4(u * u, kCoefficients);
    const Float4 angle = above ? 1.5707964f - inner : inner;
    return (Float4)((Int4)angle | ((Int4)x & Int4{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}));
}

// cos(2π turns) per lane: the sine polynomial u (6.2831850 - 41.341660u² + 81.601822u⁴ -
// 76.568619u⁶ + 39.657032u⁸) at u = 0.25 - |turns - round(turns)|, which lies in [-0.25, 0.25].
inline Float4 CosTurnsFloat4(Float4 turns)
{
    const Float4 nearest = __builtin_convertvector(__builtin_ia32_cvtps2dq(turns), Float4);
    const Float4 u = 0.25f - AbsFloat4(turns - nearest);
    static const float kCoefficients[] = {6.2831850f, -41.341660f, 81.601822f, -76.568619f, 39.657032f};
    return u * PolynomialFloat4(u * u, kCoefficients);
}

// sin(2π turns) per lane, as cos(2π (turns - 1/4)).
inline Float4 SinTurnsFloat4(Float4 turns)
{
    return CosTurnsFloat4(turns - 0.25f);
}
