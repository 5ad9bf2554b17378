#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"

class ParticleArrays;
class ShapeModule;

// The rounded byte-wise product of two packed colours: a b / 255 to the nearest integer per byte.
uint32_t MultiplyPackedColors(uint32_t a, uint32_t b);

// One emission call's view of the shape texture: the texel under each new particle tints it
// and may remove it. Empty (no lookups) without a texture or with pixels that do not cover it.
struct ShapeTextureSampler
{
    const uint32_t* pixels = nullptr;  // packed r, g, b, a, row by row
    int32_t width = 0;
    int32_t height = 0;
    int32_t clipChannel = 3;  // byte compared with the threshold
    int32_t threshold = 0;    // clip threshold times 256
    bool colorAffects = true;
    bool alphaAffects = true;
    bool bilinear = false;

    void Init(const ShapeModule& module);
    bool HasPixels() const { return pixels != nullptr; }
    // The texels at (u, v), nearest or bilinear, after the clip rule.
    void Sample4(Float4 u, Float4 v, uint32_t texels[4]) const;
    // Alpha 0 below the threshold; otherwise white colour or alpha where they do not apply.
    uint32_t ApplyClip(uint32_t color) const;
    // Multiplies the colours of particles [group, group + 4) by their texels; with a threshold,
    // particles below `count` left with alpha 0 are marked dead by their age.
    void ModulateParticles(ParticleArrays& particles, size_t group, size_t count, Float4 u, Float4 v) const;
};
