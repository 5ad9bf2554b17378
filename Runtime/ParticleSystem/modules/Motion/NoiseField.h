#pragma once

#include <cstdint>

#include "Runtime/Math/Float4.h"

// The turbulence field the noise module samples: gradient noise on an integer lattice that gives
// its partial derivatives instead of its value, summed over octaves, and the curl of three such
// potentials. Every call works on four lanes; the tables are constant and shared by all threads.

// 512 entries: one permutation of 0-255 stored twice, so that an index up to 511 needs no wrap.
extern const int32_t kNoisePermutation[512];

// The partial derivatives (da, db) of one sample: with respect to the first and second coordinate.
struct NoiseDerivatives4
{
    Float4 a;
    Float4 b;
};

// The lattice cell of x: its index modulo 256 and the offset t in [0, 1) inside it. The floor is
// taken in floating point and reduced modulo 256 before any integer conversion, so coordinates far
// beyond the 32-bit range still get a defined cell.
void NoiseLatticeCell4(Float4 x, Int4& index, Float4& t);

// One octave of `Dimensions`-dimensional noise (1, 2 or 3) at frequency f: 1D reads a, 2D a and b,
// 3D all three; 1D gives b = 0.
template<int Dimensions>
NoiseDerivatives4 NoiseDerivative4(Float4 a, Float4 b, Float4 c, float f);
template<> NoiseDerivatives4 NoiseDerivative4<1>(Float4 a, Float4 b, Float4 c, float f);
template<> NoiseDerivatives4 NoiseDerivative4<2>(Float4 a, Float4 b, Float4 c, float f);
template<> NoiseDerivatives4 NoiseDerivative4<3>(Float4 a, Float4 b, Float4 c, float f);

// Octaves summed: each at octaveScale times the frequency of the one before and octaveMultiplier
// times its weight, the sum divided by the total weight.
template<int Dimensions>
NoiseDerivatives4 FractalNoiseDerivative4(Float4 a, Float4 b, Float4 c, float f, int32_t octaves, float octaveScale,
    float octaveMultiplier);

// Where and how the field is sampled: the per-system offsets (each 0-100), the scroll added to the
// last coordinate the dimension count uses, and the octave settings (fractal with `octaves` >= 2).
struct NoiseCurlSettings
{
    float offset[3];
    float scroll;
    float frequency;  // already raised to at least 0.000001
    int32_t octaves;
    float octaveScale;
    float octaveMultiplier;
};

// The field at four positions: the curl of three potentials sampled at permuted, shifted copies of
// the position.
template<int Dimensions, bool Fractal>
void NoiseCurl4(Float4 x, Float4 y, Float4 z, const NoiseCurlSettings& settings, Float4 field[3]);
