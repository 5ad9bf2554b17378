/*
 * Looks up the shape texture for new particles, four at a time, and applies the result to their
 * colour and age. Init takes the pixels and switches from the module, and has to run again when
 * either changes. ModulateParticles then gets four texels from Sample4, which passes each through
 * ApplyClip, and multiplies them into the particle colours. Clipping travels through the alpha
 * byte: a clipped texel has alpha 0, and the particle left with alpha 0 is aged out.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeTextureSampler.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"

uint32_t MultiplyPackedColors(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Divides by 255 with shifts, rounding to nearest. For 128 * 10, t is 1408, and (1408 + 5)
        // >> 8 gives 5; for 255 * 255 the result is 255 again.
        const uint32_t t = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) + 128u;
        result |= ((t + (t >> 8)) >> 8) << shift;
    }
    return result;
}

// All members are reset first, so an early return leaves no pixels and HasPixels is false.
void ShapeTextureSampler::Init(const ShapeModule& module)
{
    *this = ShapeTextureSampler();
    const Texture2D* texture = module.m_CachedTexture;
    if (texture == nullptr)
        return;
    const int32_t textureWidth = texture->GetDataWidth();
    const int32_t textureHeight = texture->GetDataHeight();
    // A failed read or a texture resized since leaves pixels that do not cover it: no lookups.
    if (textureWidth <= 0 || textureHeight <= 0 || module.m_TexturePixels.size() != size_t(textureWidth) * size_t(textureHeight))
        return;
    // Points into the module's own array, so the sampler must not be used after that array is
    // resized or freed.
    pixels = module.m_TexturePixels.data();
    width = textureWidth;
    height = textureHeight;
    clipChannel = module.m_TextureClipChannel;
    // 0.5 becomes 128: byte 127 is clipped and 128 is kept. 1 becomes 256, above every byte, and 0
    // clips nothing.
    threshold = int32_t(module.m_TextureClipThreshold * 256.0f);
    colorAffects = module.m_TextureColorAffectsParticles;
    alphaAffects = module.m_TextureAlphaAffectsParticles;
    bilinear = module.m_TextureBilinearFiltering;
}

uint32_t ShapeTextureSampler::ApplyClip(uint32_t color) const
{
    // This test comes first because the switches below overwrite the bytes it reads, and could set
    // a clipped alpha back to 255.
    if (int32_t((color >> (8 * clipChannel)) & 0xFFu) < threshold)
        return color & 0x00FFFFFFu;
    if (!colorAffects)
        color |= 0x00FFFFFFu;
    if (!alphaAffects)
        color |= 0xFF000000u;
    return color;
}

void ShapeTextureSampler::Sample4(Float4 u, Float4 v, uint32_t texels[4]) const
{
    // Keeps a coordinate of 1 inside the texture: with width 2 it becomes 1.9998, which is column
    // 1.
    const Float4 x = MinFloat4(u, SplatFloat4(0.9999f)) * float(width);
    const Float4 y = MinFloat4(v, SplatFloat4(0.9999f)) * float(height);
    for (int lane = 0; lane < 4; ++lane)
    {
        // Coordinates below 0 are limited to the first texel so no read leaves the pixels.
        if (!bilinear)
        {
            const int32_t column = std::clamp(int32_t(x[lane]), 0, width - 1);
            const int32_t row = std::clamp(int32_t(y[lane]), 0, height - 1);
            texels[lane] = ApplyClip(pixels[column + width * row]);
            continue;
        }
        // Texel centres lie at half coordinates, so after the shift a whole number means exactly
        // one texel. Before the first centre the value is held at 0.
        const float bx = std::max(x[lane] - 0.5f, 0.0f);
        const float by = std::max(y[lane] - 0.5f, 0.0f);
        const int32_t x0 = std::min(int32_t(bx), width - 1), y0 = std::min(int32_t(by), height - 1);
        // At the last column or row the neighbour is the texel itself, so the blend does not wrap
        // around.
        const int32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const uint32_t fx = uint32_t((bx - std::floor(bx)) * 255.0f);
        const uint32_t fy = uint32_t((by - std::floor(by)) * 255.0f);
        const uint32_t c00 = pixels[x0 + width * y0], c10 = pixels[x1 + width * y0];
        const uint32_t c01 = pixels[x0 + width * y1], c11 = pixels[x1 + width * y1];
        uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            auto channel = [shift](uint32_t c) { return int32_t((c >> shift) & 0xFFu); };
            // The difference can be negative, so the arithmetic is signed and the shift rounds
            // down. At weight 127, going from 0 to 255 gives 126 and from 255 to 0 gives 128.
            const int32_t top = channel(c00) + ((channel(c10) - channel(c00)) * int32_t(fx) >> 8);
            const int32_t bottom = channel(c01) + ((channel(c11) - channel(c01)) * int32_t(fx) >> 8);
            const int32_t value = top + ((bottom - top) * int32_t(fy) >> 8);
            result |= uint32_t(value & 0xFF) << shift;
        }
        // The clip rule sees the blended colour, not the four texels separately.
        texels[lane] = ApplyClip(result);
    }
}

void ShapeTextureSampler::ModulateParticles(ParticleArrays& particles, size_t group, size_t count, Float4 u, Float4 v) const
{
    uint32_t texels[4];
    Sample4(u, v, texels);
    for (size_t lane = 0; lane < 4; ++lane)
    {
        const size_t index = group + lane;
        // The storage is padded to whole groups of four.
        uint32_t& color = particles.color.data()[index];
        color = MultiplyPackedColors(color, texels[lane]);
        // Without a threshold, transparent particles live on. With one, alpha 0 counts whatever
        // caused it, including the particle's own colour or rounding: 1 times 127 gives 0. Padding
        // lanes may be tinted, but their age is not touched.
        if (threshold > 0 && index < count && (color >> 24) == 0)
            particles.agePercent[index] = kParticleMaxAgePercent;
    }
}
