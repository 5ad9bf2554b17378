#pragma once

// The mixer's fast approximations: a polynomial base-2 exponential and logarithm, decibels to
// gains through them, and smoothing coefficients. Their constants fix their results.

#include <bit>
#include <cmath>
#include <cstdint>

// 2^x for x clamped to [-127, 127]: (1 + 0.68227011 f + 0.31772992 f^2) 2^i, i = floor(x),
// f = x - i, with 2^i formed in the float's exponent field.
inline float MixerFastExp2(float x)
{
    x = x < -127.0f ? -127.0f : (x > 127.0f ? 127.0f : x);
    const float whole = std::floor(x);
    const float f = x - whole;
    const float power = std::bit_cast<float>(static_cast<uint32_t>(static_cast<int32_t>(whole) + 127) << 23);
    return (1.0f + 0.68227011f * f + 0.31772992f * f * f) * power;
}

// 10^y, through 2^(3.3229959 y) (the constant, not log2 10, fixes the result).
inline float MixerFastPow10(float y)
{
    return MixerFastExp2(3.3229959f * y);
}

// log2 v for a positive v, from its exponent and a cubic in its mantissa.
inline float MixerFastLog2(float v)
{
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    const float t = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
    return static_cast<float>(exponent) + 1.4379071f * t + t * t * (0.19438113f * t - 0.6322882f);
}

// A level in decibels as a linear gain; -80 dB and below is silence.
inline float MixerDecibelsToGain(float decibels)
{
    if (!(decibels > -80.0f))
        return 0.0f;
    return MixerFastExp2(3.3229959f * decibels * 0.05f);
}

// The per-sample coefficient that goes fraction a of the way in n samples; 1 for n <= 0.
inline float MixerSmoothingCoefficient(float a, float n)
{
    if (!(n > 0.0f))
        return 1.0f;
    return 1.0f - MixerFastExp2(MixerFastLog2(1.0f - a) / n);
}
