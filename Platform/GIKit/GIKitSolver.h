#pragma once

#include <cstdint>

// The stand-in solver's maths, deterministic and single-threaded per call.
namespace Enlighten
{
constexpr int32_t kProbeCoefficientCount = 9;
constexpr int32_t kProbeFloatCount = 27;  // RGB x nine L2 coefficients, channel-major

// Environment cube data: six faces (+X, -X, +Y, -Y, +Z, -Z) of resolution x resolution texels,
// four floats each (RGBA), rows from the top.
inline int32_t EnvironmentFloatCount(int32_t resolution)
{
    return 6 * resolution * resolution * 4;
}

// The L2 spherical-harmonic projection of the cube, each texel weighted by its solid angle and
// every face by one sixth of the sphere, times scale; the layout the engine's light probes read.
void ProjectEnvironmentToSH(const float* cube, int32_t resolution, float scale, float out[kProbeFloatCount]);
}
