/*
 * Turns a short curve into two scaled cubics and, on request, rescales their coefficients in place
 * so that they describe the curve's first or second integral from 0. Build comes first, followed
 * by at most one of Integrate and DoubleIntegrate, because each overwrites the plain coefficients
 * the other starts from. The matching evaluators in the header supply the remaining factor of x or
 * x squared.
 */
#include "Runtime/ParticleSystem/Parameters/CurvePolynomialForm.h"

#include <cmath>

#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Animation/CurveSegment.h"

namespace
{
constexpr float kEndKeyTolerance = 0.0001f;
constexpr int kMaxPolynomialKeys = 3;

void SetSegment(float (&segment)[4], const CurveCacheTpl<float>& cubic)
{
    segment[0] = cubic.cubic;
    segment[1] = cubic.quadratic;
    segment[2] = cubic.linear;
    segment[3] = cubic.constant;
}

void ScaleSegment(float (&segment)[4], const float (&by)[4])
{
    for (int i = 0; i < 4; ++i)
        segment[i] *= by[i];
}
}

bool CurvePolynomialForm::IsSupported(const AnimationCurve& curve)
{
    const size_t count = curve.m_Curve.size();
    if (count > kMaxPolynomialKeys || curve.HasWeightedKeys())
        return false;
    if (count < 2)
        return true;
    // Segment 0 is evaluated in t itself, not from its first key's time, so a first key further
    // from 0 would shift the curve.
    return std::fabs(curve.m_Curve[0].time) <= kEndKeyTolerance && std::fabs(curve.m_Curve.back().time - 1.0f) <= kEndKeyTolerance;
}

bool CurvePolynomialForm::Build(CurvePolynomialForm& form, const AnimationCurve& curve, float scale)
{
    if (!IsSupported(curve))
        return false;
    form = CurvePolynomialForm {};
    form.split = 1.0f;
    const size_t count = curve.m_Curve.size();
    if (count == 0)
        return true;
    if (count == 1)
    {
        form.segments[0][3] = form.segments[1][3] = curve.m_Curve[0].value * scale;
        return true;
    }
    for (size_t i = 0; i < 2; ++i)
    {
        // Two keys make a single cubic, which fills both segments; split stays 1, so times in 0-1
        // read segment 0.
        if (i + 1 >= count)
        {
            for (int c = 0; c < 4; ++c)
                form.segments[1][c] = form.segments[0][c];
            continue;
        }
        CurveCacheTpl<float> cubic;
        ComputeCurveSegment(curve.m_Curve[i], curve.m_Curve[i + 1], cubic);
        SetSegment(form.segments[i], cubic);
    }
    if (count == 3)
        form.split = curve.m_Curve[1].time;
    for (float(&segment)[4] : form.segments)
        for (float& coefficient : segment)
            coefficient *= scale;
    return true;
}

void CurvePolynomialForm::Integrate()
{
    for (float(&segment)[4] : segments)
        ScaleSegment(segment, {1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f});
}

void CurvePolynomialForm::DoubleIntegrate()
{
    // The offset needs the first integral, so a copy is integrated before the plain coefficients
    // are rescaled. A constant 2 with split 0.5 gives 0.5 * 2 = 1.
    CurvePolynomialForm integral = *this;
    integral.Integrate();
    integralOffset = split * EvaluateCubic4(integral.segments[0], SplatFloat4(split))[0];
    for (float(&segment)[4] : segments)
        ScaleSegment(segment, {1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f});
}
