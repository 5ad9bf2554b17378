#pragma once

#include <cstdint>

// IEEE binary16 conversions. To half rounds to nearest with ties away from zero; overflow gives
// infinity and NaN stays NaN.
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);
