#pragma once

#include <cstdint>

// The project's colour space: 0 gamma, 1 linear; -1 before the player settings are loaded.
int32_t GetActiveColorSpace();

// One sRGB-encoded colour component to linear: exact at 0 and 1; values above 1 follow v^2.2.
float GammaToLinearSpace(float value);
// The inverse for components in 0-1: 0 at or below 0; values above 1 follow v^(1/2.2).
float LinearToGammaSpace(float value);
