#pragma once

#include <cstdint>

class ParticleArrays;
struct ParticleSystemModules;

// The modules' share of preparing one system's particles for drawing, possibly in a geometry job:
// every stored colour copied into `colors` (the count rounded up to 4 words) and multiplied by the
// enabled colour modules, converted to linear when `linearColorSpace`, then the sheet positions
// into `sheet` when the texture-sheet module is enabled and a buffer is given.
void UpdateRenderModules(ParticleSystemModules& modules, const ParticleArrays& particles, uint32_t* colors, float* sheet, bool linearColorSpace);
