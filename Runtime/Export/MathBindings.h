#pragma once
#include <cstdint>

struct RandomState;

// Registers the internal calls behind the managed VorelEngine.Random and VorelEngine.Quaternion:
// draws from the shared script generator, inversion, interpolation, Euler conversions and
// angle-axis construction.
void RegisterMathBindings();

namespace RandomBindings
{
// One step; (w & 0x7FFFFF) times the float just above 2^-23, so 0x7FFFFF gives exactly 1.
float Value(RandomState& state);
// One step; f * min + (1 - f) * max, so max when f is 0.
float Range(RandomState& state, float min, float max);
// min included and max excluded for min < max, (max, min] for min > max; min = max gives min
// without a step. Modulo on unsigned 32-bit values, so no range overflows.
int32_t RangeInt(RandomState& state, int32_t min, int32_t max);
}
