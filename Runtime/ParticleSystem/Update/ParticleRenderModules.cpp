/*
 * Fills the colour and sheet buffers used for drawing from the stored particles. The particles are
 * read-only here and the modules work on the copied colours, so a repeated call starts from the
 * stored values again and does not multiply twice.
 */
#include "Runtime/ParticleSystem/Update/ParticleRenderModules.h"

#include <cmath>

#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// A byte can take 256 values, so the conversion is worked out once for each and then looked up.
// Results are rounded to the nearest byte; 0 and 255 map to themselves.
struct LinearByteTable
{
    uint8_t values[256];

    LinearByteTable()
    {
        for (int value = 0; value < 256; ++value)
            values[value] = uint8_t(std::lround(GammaToLinearSpace(float(value) / 255.0f) * 255.0f));
    }
};

// Gamma bytes to linear bytes, red, green and blue; alpha stays.
void ConvertToLinear(uint32_t* colors, size_t count)
{
    static const LinearByteTable linear;  // built once, before any thread reads it
    const uint8_t* table = linear.values;
    for (size_t index = 0; index < count; ++index)
    {
        const uint32_t color = colors[index];
        colors[index] = uint32_t(table[color & 0xFF]) | uint32_t(table[(color >> 8) & 0xFF]) << 8 | uint32_t(table[(color >> 16) & 0xFF]) << 16
            | (color & 0xFF000000u);
    }
}
}

void UpdateRenderModules(ParticleSystemModules& modules, const ParticleArrays& particles, uint32_t* colors, float* sheet, bool linearColorSpace)
{
    // Five particles copy eight words, so both the stored colours and the caller's buffer must
    // reach to the next multiple of four.
    const size_t count = (particles.Count() + 3) / 4 * 4;
    const uint32_t* stored = particles.color.data();
    for (size_t index = 0; index < count; ++index)
        colors[index] = stored[index];
    if (modules.color.enabled)
        modules.color.Update(particles, colors);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Update(particles, colors);
    // Must follow the colour modules, which multiply the gamma values.
    if (linearColorSpace)
        ConvertToLinear(colors, count);
    if (modules.uv.enabled && sheet != nullptr)
        modules.uv.Update(particles, sheet);
}
