#pragma once

#include "Runtime/Math/Float4.h"

class AnimationCurve;

// A curve of at most three keys as two cubics that need no key search: segment 0 in t itself,
// segment 1 in t - split. Coefficients (a, b, c, d) give ((a x + b) x + c) x + d and already
// include the owner's scale. Integrate and DoubleIntegrate turn it into its integrals from 0.
struct CurvePolynomialForm
{
    float segments[2][4];  // (a, b, c, d) of segment 0, then of segment 1
    float split;           // segment 1 takes over strictly after this time
    float integralOffset;  // first integral of segment 0 at split; set by DoubleIntegrate only

    // At most three keys, none weighted, and with two or three keys the ends within 0.0001 of 0 and 1.
    static bool IsSupported(const AnimationCurve& curve);
    // False, leaving the form as it was, for an unsupported curve. A keyless curve gives 0.
    static bool Build(CurvePolynomialForm& form, const AnimationCurve& curve, float scale);

    // Both segments become their first integrals (a/4, b/3, c/2, d).
    void Integrate();
    // Both segments become their double integrals (a/20, b/12, c/6, d/2), integralOffset set first.
    void DoubleIntegrate();

    Float4 Evaluate4(Float4 t) const;
    Float4 EvaluateIntegrated4(Float4 t) const;
    Float4 EvaluateDoubleIntegrated4(Float4 t) const;
    float Evaluate(float t) const { return Evaluate4(SplatFloat4(t))[0]; }
};

inline Float4 EvaluateCubic4(const float (&c)[4], Float4 x)
{
    return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
}

inline Float4 CurvePolynomialForm::Evaluate4(Float4 t) const
{
    const Int4 late = t > split;
    const Float4 x = late ? t - split : t;
    const Float4 early = EvaluateCubic4(segments[0], x);
    const Float4 after = EvaluateCubic4(segments[1], x);
    return late ? after : early;
}

inline Float4 CurvePolynomialForm::EvaluateIntegrated4(Float4 t) const
{
    const Float4 u = t < split ? t : SplatFloat4(split);
    const Float4 v = t - split;
    const Float4 w = v > 0.0f ? v : SplatFloat4(0.0f);
    return u * EvaluateCubic4(segments[0], u) + w * EvaluateCubic4(segments[1], w);
}

inline Float4 CurvePolynomialForm::EvaluateDoubleIntegrated4(Float4 t) const
{
    const Float4 u = t < split ? t : SplatFloat4(split);
    const Float4 v = t - split;
    const Float4 w = v > 0.0f ? v : SplatFloat4(0.0f);
    return u * u * EvaluateCubic4(segments[0], u) + integralOffset * w + w * w * EvaluateCubic4(segments[1], w);
}
