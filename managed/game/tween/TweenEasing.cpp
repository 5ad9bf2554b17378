/*
 * Computes the tween curves and selects one by its numeric kind. Each three-argument curve takes a
 * start s, an end e and a progress v that normally runs from 0 to 1, and returns the value at that
 * progress; Punch instead returns an offset around zero. One table serves both lookups: CurveOf
 * returns a plain function pointer, and SetEasing binds the same curve to the tweener as a
 * delegate. The curves keep no state, so a result depends only on the arguments.
 */
#include "managed/engine-api/math/Mathf.h"
#include "managed/game/tween/Tweener.h"

using VorelEngine::Mathf;

namespace GameTween
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
// Sets how far the back curves overshoot. With this value EaseInBack dips about 10% of the
// distance below the start, near v = 0.42.
constexpr float kBack = 1.70158f;
// This is kBack times 1.525. Each half of the in-out curve is scaled by 0.5, and the larger factor
// keeps its overshoot at about 10% of the full distance.
constexpr float kBackInOut = 2.5949094f;
constexpr float kElasticPeriod = 0.3f;
// A quarter of kElasticPeriod, so Wave(0) is sin(-pi/2) = -1. The elastic curves rely on that to
// meet their start, middle or end.
constexpr float kElasticShift = 0.075f;

float Pow2(float exponent) { return Mathf::Pow(2.0f, exponent); }

// Four parabolas with the same steepness, 7.5625 = 2.75 squared, that meet at height 1. The first
// reaches 1 at x = 1/2.75; the later ones dip to 0.75, 0.9375 and 0.984375 at their centres.
// Limits, centres and floors depend on each other, so changing one alone makes the curve jump.
float Bounce(float x)
{
    if (x < 0.36363637f)
        return 7.5625f * x * x;
    if (x < 0.72727275f)
    {
        const float y = x - 0.54545456f;
        return 7.5625f * y * y + 0.75f;
    }
    if (x < 0.90909091f)
    {
        const float y = x - 0.8181818f;
        return 7.5625f * y * y + 0.9375f;
    }
    const float y = x - 0.95454544f;
    return 7.5625f * y * y + 0.984375f;
}

float Wave(float u) { return Mathf::Sin((u - kElasticShift) * kTwoPi / kElasticPeriod); }

// Adapts a static curve to a delegate call that passes the target object first. The tweener
// argument is ignored.
template<float (*Curve)(float, float, float)>
float BoundCurve(Tweener*, float s, float e, float v)
{
    return Curve(s, e, v);
}

struct CurveEntry
{
    float (*curve)(float, float, float);
    void* bound;
};

#define VOREL_CURVE(Name) { &Tweener::Name, reinterpret_cast<void*>(&BoundCurve<&Tweener::Name>) }
// Indexed directly by easeKind, so the order must match the enumeration that ends at PunchCurve.
// The assertion below checks only the count; two swapped entries would still compile and select
// the wrong curve.
const CurveEntry kCurves[] = {
    VOREL_CURVE(EaseInQuad), VOREL_CURVE(EaseOutQuad), VOREL_CURVE(EaseInOutQuad),
    VOREL_CURVE(EaseInCubic), VOREL_CURVE(EaseOutCubic), VOREL_CURVE(EaseInOutCubic),
    VOREL_CURVE(EaseInQuart), VOREL_CURVE(EaseOutQuart), VOREL_CURVE(EaseInOutQuart),
    VOREL_CURVE(EaseInQuint), VOREL_CURVE(EaseOutQuint), VOREL_CURVE(EaseInOutQuint),
    VOREL_CURVE(EaseInSine), VOREL_CURVE(EaseOutSine), VOREL_CURVE(EaseInOutSine),
    VOREL_CURVE(EaseInExpo), VOREL_CURVE(EaseOutExpo), VOREL_CURVE(EaseInOutExpo),
    VOREL_CURVE(EaseInCirc), VOREL_CURVE(EaseOutCirc), VOREL_CURVE(EaseInOutCirc),
    VOREL_CURVE(EaseLinear), VOREL_CURVE(EaseSpring),
    VOREL_CURVE(EaseInBounce), VOREL_CURVE(EaseOutBounce), VOREL_CURVE(EaseInOutBounce),
    VOREL_CURVE(EaseInBack), VOREL_CURVE(EaseOutBack), VOREL_CURVE(EaseInOutBack),
    VOREL_CURVE(EaseInElastic), VOREL_CURVE(EaseOutElastic), VOREL_CURVE(EaseInOutElastic),
};
#undef VOREL_CURVE
static_assert(sizeof(kCurves) / sizeof(kCurves[0]) == PunchCurve);
}

// Returns null for a negative kind and for PunchCurve or above. Punch has no entry because it
// takes two arguments rather than three.
float (*Tweener::CurveOf(int32_t kind))(float, float, float)
{
    return kind >= 0 && kind < PunchCurve ? kCurves[kind].curve : nullptr;
}

// A kind outside the table leaves the current easing delegate as it was.
void Tweener::SetEasing()
{
    if (easeKind >= 0 && easeKind < PunchCurve)
        easing = OrvaneNewDelegate<EasingFunction>(this, kCurves[easeKind].bound);
}

float Tweener::EaseLinear(float s, float e, float v) { return Mathf::Lerp(s, e, v); }

float Tweener::EaseSpring(float s, float e, float v)
{
    // The clamp also keeps 1 - x from going negative, which the fractional power 2.2 below could
    // not take.
    const float x = Mathf::Clamp01(v);
    // Gives exactly 0 at x = 0 and 1 at x = 1, but overshoots between them: at x = 0.5 it is
    // already about 1.05.
    const float shaped = (Mathf::Sin(x * kPi * (0.2f + 2.5f * x * x * x)) * Mathf::Pow(1.0f - x, 2.2f) + x) * (1.0f + 1.2f * (1.0f - x));
    return (e - s) * shaped + s;
}

float Tweener::EaseInQuad(float s, float e, float v) { return (e - s) * v * v + s; }
float Tweener::EaseOutQuad(float s, float e, float v) { return s - (e - s) * v * (v - 2.0f); }
// Doubles v so that each half covers half the distance, and both halves meet at s + d / 2. At v =
// 0.75, w becomes 0.5 and the result is s + 0.875 * d.
float Tweener::EaseInOutQuad(float s, float e, float v)
{
    const float d = e - s;
    float w = 2.0f * v;
    if (w < 1.0f)
        return d * 0.5f * w * w + s;
    w -= 1.0f;
    return -0.5f * d * (w * (w - 2.0f) - 1.0f) + s;
}

float Tweener::EaseInCubic(float s, float e, float v) { return (e - s) * v * v * v + s; }
float Tweener::EaseOutCubic(float s, float e, float v)
{
    // Shifting v to the range -1 to 0 turns the ease-in power into its mirrored ease-out; the
    // quart, quint, circular and back versions do the same.
    const float u = v - 1.0f;
    return (e - s) * (u * u * u + 1.0f) + s;
}
float Tweener::EaseInOutCubic(float s, float e, float v)
{
    const float d = e - s;
    float w = 2.0f * v;
    if (w < 1.0f)
        return d * 0.5f * w * w * w + s;
    w -= 2.0f;
    return d * 0.5f * (w * w * w + 2.0f) + s;
}

float Tweener::EaseInQuart(float s, float e, float v) { return (e - s) * v * v * v * v + s; }
float Tweener::EaseOutQuart(float s, float e, float v)
{
    const float u = v - 1.0f;
    // The even power makes u * u * u * u positive, so the signs differ from the cubic and quintic
    // forms, which add 1 instead.
    return s - (e - s) * (u * u * u * u - 1.0f);
}
float Tweener::EaseInOutQuart(float s, float e, float v)
{
    const float d = e - s;
    float w = 2.0f * v;
    if (w < 1.0f)
        return d * 0.5f * w * w * w * w + s;
    w -= 2.0f;
    return -0.5f * d * (w * w * w * w - 2.0f) + s;
}

float Tweener::EaseInQuint(float s, float e, float v) { return (e - s) * v * v * v * v * v + s; }
float Tweener::EaseOutQuint(float s, float e, float v)
{
    const float u = v - 1.0f;
    return (e - s) * (u * u * u * u * u + 1.0f) + s;
}
float Tweener::EaseInOutQuint(float s, float e, float v)
{
    const float d = e - s;
    float w = 2.0f * v;
    if (w < 1.0f)
        return d * 0.5f * w * w * w * w * w + s;
    w -= 2.0f;
    return d * 0.5f * (w * w * w * w * w + 2.0f) + s;
}

float Tweener::EaseInSine(float s, float e, float v)
{
    const float d = e - s;
    return d - d * Mathf::Cos(v * kHalfPi) + s;
}
float Tweener::EaseOutSine(float s, float e, float v) { return (e - s) * Mathf::Sin(v * kHalfPi) + s; }
float Tweener::EaseInOutSine(float s, float e, float v) { return -0.5f * (e - s) * (Mathf::Cos(kPi * v) - 1.0f) + s; }

// The exponential curves do not quite touch one or both ends, because 2 to the power -10 is
// 1/1024. From 0 to 1024 this one starts at 1, and EaseOutExpo finishes at 1023.
float Tweener::EaseInExpo(float s, float e, float v) { return (e - s) * Pow2(10.0f * (v - 1.0f)) + s; }
float Tweener::EaseOutExpo(float s, float e, float v) { return (e - s) * (1.0f - Pow2(-10.0f * v)) + s; }
float Tweener::EaseInOutExpo(float s, float e, float v)
{
    const float d = e - s;
    const float w = 2.0f * v;
    if (w < 1.0f)
        return d * 0.5f * Pow2(10.0f * (w - 1.0f)) + s;
    return d * 0.5f * (2.0f - Pow2(-10.0f * (w - 1.0f))) + s;
}

// Needs v between -1 and 1, since beyond that the square root's argument is negative. EaseOutCirc
// likewise needs v between 0 and 2.
float Tweener::EaseInCirc(float s, float e, float v) { return s - (e - s) * (Mathf::Sqrt(1.0f - v * v) - 1.0f); }
float Tweener::EaseOutCirc(float s, float e, float v)
{
    const float u = v - 1.0f;
    return (e - s) * Mathf::Sqrt(1.0f - u * u) + s;
}
float Tweener::EaseInOutCirc(float s, float e, float v)
{
    const float d = e - s;
    float w = 2.0f * v;
    if (w < 1.0f)
        return -0.5f * d * (Mathf::Sqrt(1.0f - w * w) - 1.0f) + s;
    w -= 2.0f;
    return 0.5f * d * (Mathf::Sqrt(1.0f - w * w) + 1.0f) + s;
}

float Tweener::EaseOutBounce(float s, float e, float v) { return (e - s) * Bounce(v) + s; }
float Tweener::EaseInBounce(float s, float e, float v)
{
    const float d = e - s;
    // Plays the bounce backwards, from 1 - v, and subtracts it from the distance. The start is
    // passed as 0 so that s is added only once.
    return d - EaseOutBounce(0.0f, d, 1.0f - v) + s;
}
float Tweener::EaseInOutBounce(float s, float e, float v)
{
    const float d = e - s;
    const float w = 2.0f * v;
    if (v < 0.5f)
        return (d - EaseOutBounce(0.0f, d, 1.0f - w)) * 0.5f + s;
    return EaseOutBounce(0.0f, d, w - 1.0f) * 0.5f + d * 0.5f + s;
}

float Tweener::EaseInBack(float s, float e, float v) { return (e - s) * v * v * ((kBack + 1.0f) * v - kBack) + s; }
float Tweener::EaseOutBack(float s, float e, float v)
{
    const float u = v - 1.0f;
    return (e - s) * (u * u * ((kBack + 1.0f) * u + kBack) + 1.0f) + s;
}
float Tweener::EaseInOutBack(float s, float e, float v)
{
    const float d = e - s;
    float w = 2.0f * v;
    if (w < 1.0f)
        return d * 0.5f * (w * w * ((kBackInOut + 1.0f) * w - kBackInOut)) + s;
    w -= 2.0f;
    return d * 0.5f * (w * w * ((kBackInOut + 1.0f) * w + kBackInOut) + 2.0f) + s;
}

float Tweener::EaseInElastic(float s, float e, float v)
{
    const float d = e - s;
    if (v == 0.0f)
        return s;
    // Without this case the decaying wave would leave EaseOutElastic about 0.0005 * d past the end
    // at v = 1. EaseInElastic has the same remainder at v = 0, so both curves return their ends
    // directly.
    if (v == 1.0f)
        return d + s;
    const float u = v - 1.0f;
    return s - d * Pow2(10.0f * u) * Wave(u);
}
float Tweener::EaseOutElastic(float s, float e, float v)
{
    const float d = e - s;
    if (v == 0.0f)
        return s;
    if (v == 1.0f)
        return d + s;
    return d * Pow2(-10.0f * v) * Wave(v) + d + s;
}
float Tweener::EaseInOutElastic(float s, float e, float v)
{
    const float d = e - s;
    const float w = 2.0f * v;
    if (v == 0.0f)
        return s;
    if (w == 2.0f)
        return d + s;
    // Runs from -1 to 1 across the tween. At u = 0 the wave is -1, so both branches give s + d / 2
    // and join without a step.
    const float u = w - 1.0f;
    if (w < 1.0f)
        return s - 0.5f * d * Pow2(10.0f * u) * Wave(u);
    return d * Pow2(-10.0f * u) * Wave(u) * 0.5f + d + s;
}

// A decaying swing that starts and ends at 0. With amplitude 10 it is about 5.9 at value 0.075 and
// about -2.1 at 0.225. The wave is not at zero when value is 1, so that end needs the explicit
// case.
float Tweener::Punch(float amplitude, float value)
{
    if (value == 0.0f || value == 1.0f)
        return 0.0f;
    return amplitude * Pow2(-10.0f * value) * Mathf::Sin(value * kTwoPi / kElasticPeriod);
}
}
