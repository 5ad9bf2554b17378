#pragma once

#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Math/Float4.h"

// Four float colours by channel, one lane per particle.
struct ColorRGBAf4
{
    Float4 r, g, b, a;
};

// A gradient at four times in 0-1, blending between keys (EvaluateGradient4) or holding the first
// key at or after each time (EvaluateGradientFixed4). Times are clamped to the keys; fewer than
// two colour (alpha) keys leave RGB white (alpha 1).
ColorRGBAf4 EvaluateGradient4(const Gradient& gradient, Float4 times);
ColorRGBAf4 EvaluateGradientFixed4(const Gradient& gradient, Float4 times);

// Each lane packed: channels clamped to 0-1, times 255, plus 0.5, truncated.
void PackColors4(const ColorRGBAf4& colors, PackedColorRGBA* packed);
