#pragma once

#include <cstdint>

#include "Runtime/Math/Color/PackedColorRGBA.h"

constexpr int kGradientEvaluationSampleCount = 16;

// A gradient flattened for particle evaluation: its colours at up to 16 sorted sample times, the
// last of which is 1. Built by Gradient::BuildEvaluationData.
struct GradientEvaluationData
{
    PackedColorRGBA colors[kGradientEvaluationSampleCount];   // colour at times[i]
    float times[kGradientEvaluationSampleCount];              // 0-1, ascending
    float inverseDeltas[kGradientEvaluationSampleCount];      // i >= 1: 1 / (times[i] - times[i - 1]); [0] unused
    int32_t count;                                            // sample times in use
};
