#pragma once
// Float helpers shared by managed code.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Mathf : OrvaneObject
{
    static const float Epsilon;  // the smallest normal positive float

    // Equal within a millionth of the larger magnitude; near zero, in practice exactly equal.
    static bool Approximately(float a, float b);
    // Into 0-1; NaN stays NaN.
    static float Clamp01(float value);
};
}
