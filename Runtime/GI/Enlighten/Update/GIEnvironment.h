#pragma once

#include <cstdint>

#include "Runtime/Utilities/Hash128.h"

class Material;
struct ColorRGBAf;

// The GI environment input: six cube faces (+X, -X, +Y, -Y, +Z, -Z) of r x r linear RGBA float
// texels, built from the scene's ambient settings on the main thread.

// Fills the buffer (EnvironmentFloatCount(r) floats); false when it is null or the skybox
// cannot be rendered, after which the caller removes the environment from the solver.
bool RenderEnvironment(int32_t resolution, float* buffer);
// Hash of everything RenderEnvironment reads, mixed with the ambient mode.
Hash128 ComputeEnvironmentHash();
// Every texel of the six faces the linearised colour, its alpha unchanged.
void FillEnvironmentWithColor(int32_t resolution, float* buffer, const ColorRGBAf& gammaColor);
// Converts an r x r face of 8-bit A, R, G, B texels (rows pitch bytes apart) into face `face` of
// the buffer: (f(R), f(G), f(B), 1), f(v) = linear(scale x v) when convert is set, else
// linear(scale x gamma(v)).
void ConvertEnvironmentFace(float* buffer, float scale, const uint8_t* argb, int32_t resolution, int32_t pitch, int32_t face, bool convert);
// Same for four-float A, R, G, B texels.
void ConvertEnvironmentFaceFloat(float* buffer, float scale, const float* argb, int32_t resolution, int32_t pitchFloats, int32_t face, bool convert);
// The ambient mode's skybox material when the scene is in skybox mode and it resolves.
Material* GetEnvironmentSkybox();
