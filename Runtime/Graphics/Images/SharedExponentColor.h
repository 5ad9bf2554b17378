#pragma once

#include <cstdint>

#include "Runtime/Math/Color/ColorRGBAf.h"

// RGB9E5: 9-bit red, green and blue mantissas (bits 0-8, 9-17, 18-26) sharing a 5-bit exponent
// (bits 27-31, bias 15 plus the 9 mantissa bits). Negative and NaN components pack as 0, values
// above 65408 as 65408.
uint32_t PackRGB9E5(float r, float g, float b);
// Alpha is 1.
ColorRGBAf UnpackRGB9E5(uint32_t packed);
