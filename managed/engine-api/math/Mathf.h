#pragma once
// Float helpers shared by managed code: clamps, interpolation, rounding, angles, approximate
// comparison and critically damped smoothing. Pure arithmetic with no allocation.
#include <cmath>
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
// Limits of the float format as this build treats denormals.
struct FloatLimits : OrvaneObject
{
    static constexpr float MinNormal = 1.17549435e-38f;
    static constexpr float MinDenormal = 1.401298e-45f;
    static constexpr bool FlushToZeroEnabled = true;
};

struct Mathf : OrvaneObject
{
    // The smallest positive float that is not flushed to zero.
    static constexpr float Epsilon = FloatLimits::FlushToZeroEnabled ? FloatLimits::MinNormal : FloatLimits::MinDenormal;

    // The first argument when strictly smaller (larger), else the second: a NaN gives the second.
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    // min is tested first, so min > max gives min for small values and max for large ones.
    static float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) { return value < min ? min : (value > max ? max : value); }
    // NaN stays NaN.
    // Upper bound first, then lower; NaN passes through. In this shape the compiler tests both
    // bounds with branches, so a value already in range reaches its user without a min on the way.
    static float Clamp01(float value)
    {
        const float belowOne = 1.0f < value ? 1.0f : value;
        return 0.0f > belowOne ? 0.0f : belowOne;
    }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    // 0 when a equals b.
    static float InverseLerp(float a, float b, float value);
    // t wrapped into [0, length] for a positive length; NaN for a zero length.
    static float Repeat(float t, float length);
    // The shortest turn from current to target in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // Along the shortest turn; not wrapped into [0, 360).
    static float LerpAngle(float a, float b, float t);
    // Equal within a millionth of the larger magnitude; near zero, in practice exactly equal.
    static bool Approximately(float a, float b)
    {
        return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    // One step of a critically damped spring toward target, never past it; no transcendentals.
    static float SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
    {
        return SmoothDamp(current, current + DeltaAngle(current, target), currentVelocity, smoothTime, maxSpeed, deltaTime);
    }
    // Without a speed limit, over the frame's delta time (Time.deltaTime, read at the call).
    static float SmoothDamp(float current, float target, float* currentVelocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime);

    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    // Nearest, exact halves to the even neighbour.
    static float Round(float f) { return static_cast<float>(std::nearbyint(static_cast<double>(f))); }
    // Saturated to the 32-bit range; NaN gives 0.
    static int32_t CeilToInt(float f) { return SaturateToInt(std::ceil(static_cast<double>(f))); }
    static int32_t FloorToInt(float f) { return SaturateToInt(std::floor(static_cast<double>(f))); }
    static int32_t RoundToInt(float f) { return SaturateToInt(std::nearbyint(static_cast<double>(f))); }
    // Whole numbers beyond the 32-bit range go to the nearest limit and NaN to 0, where a plain
    // conversion would be undefined.
    static int32_t SaturateToInt(double whole)
    {
        if (!(whole == whole))
            return 0;
        if (whole <= -2147483648.0)
            return INT32_MIN;
        if (whole >= 2147483647.0)
            return INT32_MAX;
        return static_cast<int32_t>(whole);
    }

    // 1 from zero up, else -1: Sign(-0) is 1 and Sign(NaN) is -1.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Pow(float f, float p) { return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p))); }
    static float Log(float f, float p) { return static_cast<float>(std::log(static_cast<double>(f)) / std::log(static_cast<double>(p))); }
    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    static float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    // Wraps: the smallest integer stays negative.
    static int32_t Abs(int32_t value) { return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value; }
};
}
