#pragma once

#include <limits>

// pi as the nearest float.
constexpr float kPi = 3.14159265358979323846f;

// value limited to [low, high], for low <= high; a non-number and -0 pass through unchanged.
inline float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// value limited to [0, 1]; a non-number and -0 pass through unchanged.
inline float Clamp01(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}

// value limited to [low, high], for low <= high, with a non-number (and a value equal to low)
// becoming low: the rule of stored and animated particle settings, whose readers must never
// see NaN.
inline float ClampNaNToLow(float value, float low, float high)
{
    return value > low ? (value < high ? value : high) : low;
}

// Whether value is neither infinite nor a non-number.
inline bool IsFinite(float value)
{
    return __builtin_isfinite(value);
}

// Whether value, cut toward zero, is one of Integer's values, so that casting it is defined:
// false for a non-number, an infinity and anything past the type's range. Numbers from outside
// input are checked with it before they are cast.
template<class Integer>
constexpr bool FitsInteger(double value)
{
    // Two to the power of the type's value bits, exact as a double; the signed lowest is its negative.
    constexpr double limit = static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1) * 2.0;
    constexpr double lowest = std::numeric_limits<Integer>::is_signed ? -limit : 0.0;
    const double whole = __builtin_trunc(value);
    return whole >= lowest && whole < limit;
}
