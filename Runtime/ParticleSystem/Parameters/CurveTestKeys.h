#pragma once

#include <initializer_list>

#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"

// Replaces a test curve's keys with a braced list.
inline void AssignKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

// A curve that kernels read in `variant`, its values around `base`: the curve variant as two
// four-key curves, too long for the polynomial form. Whether the curve has that variant.
inline bool MakeCurveOfVariant(MinMaxCurve& curve, MinMaxCurveEvalClass variant, float base)
{
    switch (variant)
    {
        case kMinMaxCurveEvalConstant:
            curve.Reset(kMinMaxCurveScalar, base);
            break;
        case kMinMaxCurveEvalTwoConstants:
            curve.Reset(kMinMaxCurveTwoScalars, base);
            curve.minScalar = -0.5f * base;
            break;
        case kMinMaxCurveEvalOptimizedCurve:
            curve.Reset(kMinMaxCurveSingleCurve, base);
            AssignKeys(curve.GetMaxCurve(), { Keyframe(0.0f, 0.5f), Keyframe(1.0f, 1.5f) });
            break;
        case kMinMaxCurveEvalTwoOptimizedCurves:
            curve.Reset(kMinMaxCurveTwoCurves, base);
            AssignKeys(curve.GetMaxCurve(), { Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f) });
            AssignKeys(curve.GetMinCurve(), { Keyframe(0.0f, -1.0f), Keyframe(1.0f, 0.0f) });
            break;
        case kMinMaxCurveEvalCurve:
            curve.Reset(kMinMaxCurveTwoCurves, base);
            AssignKeys(curve.GetMaxCurve(), { Keyframe(0.0f, 1.0f), Keyframe(0.3f, 2.0f), Keyframe(0.6f, 0.5f), Keyframe(1.0f, 1.5f) });
            AssignKeys(curve.GetMinCurve(), { Keyframe(0.0f, 0.0f), Keyframe(0.4f, -1.0f), Keyframe(0.7f, 0.5f), Keyframe(1.0f, 0.0f) });
            break;
    }
    curve.SetOptimized(curve.BuildCurves());
    return GetMinMaxCurveEvalClass(curve) == variant;
}
