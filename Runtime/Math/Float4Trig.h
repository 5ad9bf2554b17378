#pragma once

#include <climits>

#include "Runtime/Math/Float4.h"

// Lane-wise polynomial trigonometry for the vectorised pose and motion mathematics: one sine
// polynomial serves sine, cosine and tangent, one arc-tangent polynomial serves atan and atan2.

// The largest whole number not above each lane; lanes must lie within the int range.
inline Float4 FloorFloat4(Float4 v)
{
    const Float4 truncated = __builtin_convertvector(__builtin_convertvector(v, Int4), Float4);
    return truncated + __builtin_convertvector(truncated > v, Float4);
}

// cos(2π turns) per lane: sin(2πu) is the odd polynomial u (6.2831850 - 41.341660 u² +
// 81.601822 u⁴ - 76.568619 u⁶ + 39.657032 u⁸) on u in [-0.25, 0.25], taken at
// u = 0.25 - |turns - round(turns)|.
inline Float4 CosTurnsFloat4(Float4 turns)
{
    static const float kCoefficients[] = {6.2831850f, -41.341660f, 81.601822f, -76.568619f, 39.657032f};
    const Float4 u = 0.25f - AbsFloat4(turns - FloorFloat4(turns + 0.5f));
    return u * PolynomialFloat4(u * u, kCoefficients);
}

// sin(2π turns) per lane, as cos(2π (turns - 1/4)).
inline Float4 SinTurnsFloat4(Float4 turns)
{
    return CosTurnsFloat4(turns - 0.25f);
}

// Sine and cosine of each lane (radians), over the same polynomial.
inline void SinCosFloat4(Float4 angle, Float4& sine, Float4& cosine)
{
    const Float4 turns = angle * 0.15915494f;
    cosine = CosTurnsFloat4(turns);
    sine = SinTurnsFloat4(turns);
}

// tan of each lane, meant for |angle| < π/2.
inline Float4 TanFloat4(Float4 angle)
{
    Float4 sine, cosine;
    SinCosFloat4(angle, sine, cosine);
    return sine / cosine;
}

// atan(u) for u >= 0: a polynomial on [0, 1], and π/2 - atan(1/u) above it.
inline Float4 AtanNonNegativeFloat4(Float4 u)
{
    const Int4 above = u > SplatFloat4(1.0f);
    const Float4 v = above ? SplatFloat4(1.0f) / u : u;
    static const float kCoefficients[] = {0.99999946f, -0.3332646f, 0.19881524f, -0.13487266f, 0.08387136f, -0.037013143f, 0.007862508f};
    const Float4 series = PolynomialFloat4(v * v, kCoefficients);
    const Float4 inner = v * series;
    return above ? SplatFloat4(1.5707964f) - inner : inner;
}

inline Float4 AtanFloat4(Float4 u)
{
    const Int4 signBit = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    const Float4 angle = AtanNonNegativeFloat4(AbsFloat4(u));
    return reinterpret_cast<Float4>(reinterpret_cast<Int4>(angle) | (reinterpret_cast<Int4>(u) & signBit));
}

inline Float4 Atan2Float4(Float4 numerator, Float4 denominator)
{
    const Int4 signBit = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    Float4 angle = AtanNonNegativeFloat4(AbsFloat4(numerator / denominator));
    const Int4 negativeDenominator = (reinterpret_cast<Int4>(denominator) & signBit) != 0;
    angle = negativeDenominator ? SplatFloat4(3.1415927f) - angle : angle;
    return reinterpret_cast<Float4>(reinterpret_cast<Int4>(angle) | (reinterpret_cast<Int4>(numerator) & signBit));
}
