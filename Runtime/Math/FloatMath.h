#pragma once

// pi as the nearest float.
constexpr float kPi = 3.14159265358979323846f;

// value limited to [0, 1]; a non-number and -0 pass through unchanged.
inline float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// Whether value is neither infinite nor a non-number.
inline bool IsFinite(float value)
{
    return __builtin_isfinite(value);
}
