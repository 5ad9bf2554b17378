#pragma once

#include <cstdint>

struct ClipMuscleConstant;

// Build-time reference data of a compiled clip, computed once its settings (times, cycle offset,
// loop and bake flags, mirror) are in the constant, ComputeClipDeltaValues first. A constant
// without a clip, whose indices do not hold or whose value count exceeds its curves is refused
// with an error and left unchanged.

// The value pairs at the clip's start and stop, the body root at both and, for humanoids, the
// pose change over the cycle and the feet at the start.
void ComputeClipDeltaValues(ClipMuscleConstant& clip, bool humanoid);
// The motion's mean velocity and turn rate about y over stepCount equal steps (the clip settings
// use 20); both are zero for a clip without length or a step count below 1.
void ComputeClipAverageSpeed(ClipMuscleConstant& clip, int32_t stepCount);
