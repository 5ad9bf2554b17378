#pragma once

#include <cstdint>
#include <vector>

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

// Texel encodings of the output textures.
uint32_t EncodeRGB9E5(const float rgb[3]);
void DecodeRGB9E5(uint32_t packed, float rgb[3]);
// RGBM with range 5: alpha carries the multiplier.
void EncodeRGBM(const float rgb[3], uint8_t out[4]);
void DecodeRGBM(const uint8_t in[4], float rgb[3]);
// A unit normal as four bytes, each axis from [-1, 1] to [0, 255]; alpha 255.
void EncodeDirection(const float normal[3], uint8_t out[4]);

// Writes width x height texels of three floats each into rows of the given pitch: code 11
// shared exponent, code 3 RGBM, -1 directions. Texels whose sample point is negative are left
// as they are; null sample points cover every texel.
void WriteTexels(const std::vector<float>& values, const int32_t* samplePoints, int32_t code, int32_t width, int32_t height,
                 uint8_t* texels, int32_t rowPitch);

struct LightRecord;
struct EnvironmentRecord;

// Light arriving at a point with the given normal: directional lights by -n.d, point and spot
// lights by their falloff at the normalised distance on the side facing them, spots only inside
// their cone.
void AccumulateLight(const LightRecord& light, const float position[3], const float normal[3], float rgb[3]);
// The environment seen along a normal: the six faces' mean colours weighted by max(0, n.axis),
// normalised by the weights.
void EnvironmentAlong(const float faceMeans[6][3], const float normal[3], float rgb[3]);
// Mean colour of each face of a cube of the given resolution.
void ComputeFaceMeans(const float* cube, int32_t resolution, float faceMeans[6][3]);

// The L2 spherical-harmonic projection of the cube, each texel weighted by its solid angle and
// every face by one sixth of the sphere, times scale; the layout the engine's light probes read.
void ProjectEnvironmentToSH(const float* cube, int32_t resolution, float scale, float out[kProbeFloatCount]);
}
