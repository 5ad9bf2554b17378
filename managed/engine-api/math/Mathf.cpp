/*
 * Implements the float helpers that take more than a line: inverse interpolation, wrapping, angle
 * turns and spring smoothing. The angle functions reduce a difference with Repeat and then fold it
 * to the shorter side. The shorter smoothing overloads read the frame time and pass it on to the
 * full ones.
 */
#include "managed/engine-api/math/Mathf.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/Time.h"

namespace VorelEngine
{
float Mathf::InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    const float r = (value - a) / (b - a);
    return Clamp01(r);
}

float Mathf::Repeat(float t, float length)
{
    // floor makes negative input wrap upward: for -10 and 360 it gives -1, so r is -10 + 360 =
    // 350. The checks below catch rounding that lands just outside the range.
    const float r = t - std::floor(t / length) * length;
    if (r < 0.0f)
        return 0.0f;
    return r > length ? length : r;
}

float Mathf::DeltaAngle(float current, float target)
{
    // From 10 to 350 the wrapped difference is 340, which exceeds 180 and becomes -20.
    const float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

float Mathf::LerpAngle(float a, float b, float t)
{
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // Keeps omega finite when the smoothing time is zero or negative.
    smoothTime = Max(smoothTime, 0.0001f);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x), which avoids calling the real exponential.
    const float decay = 1.0f / (((1.0f + x) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    float change = current - target;
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    change = change < -maxChange ? -maxChange : (change > maxChange ? maxChange : change);
    // Moves the working target to match the limited change; goal keeps the real one for the
    // overshoot test.
    target = current - change;
    const float temp = (*currentVelocity + omega * change) * deltaTime;
    float output = target + (change + temp) * decay;
    float velocity;
    // True when the step passed the goal: going up from 9.9 to 10, an output of 11 makes both
    // sides true.
    if ((goal - current > 0.0f) == (output > goal))
    {
        output = goal;
        velocity = (output - goal) / deltaTime;
    }
    else
    {
        velocity = (*currentVelocity - omega * temp) * decay;
    }
    *currentVelocity = velocity;
    return output;
}

float Mathf::SmoothDamp(float current, float target, float* currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, INFINITY, Time::get_deltaTime());
}

float Mathf::SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, INFINITY, Time::get_deltaTime());
}
}

ORVANE_CLASS(VorelEngine::FloatLimits, "VorelEngine", "FloatLimits", kCoreModule, System::Object)
{
    ORVANE_STATIC_FIELD(MinNormal, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_STATIC_FIELD(MinDenormal, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_STATIC_FIELD(FlushToZeroEnabled, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
}

ORVANE_CLASS(VorelEngine::Mathf, "VorelEngine", "Mathf", kCoreModule, System::Object)
{
    ORVANE_STATIC_FIELD(Epsilon, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_METHOD("Approximately", &VorelEngine::Mathf::Approximately, kOrvaneStatic, kOrvaneNotVirtual);
}
