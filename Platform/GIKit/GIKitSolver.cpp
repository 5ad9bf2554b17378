/*
 * Holds the numeric core of the lighting solve: projecting an environment cube to spherical
 * harmonics, gathering light at a surface point, and packing results into texels. Point and spot
 * lights share one range and facing test, which then looks up a falloff table; directional lights
 * use the surface angle instead. WriteTexels picks one of three encoders per texel by format code.
 * The functions keep no state between calls and work only on the caller's buffers.
 */
#include "Platform/GIKit/GIKitSolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Platform/GIKit/GIKitTypes.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"

namespace
{
// Basis functions and their convolution-normalised scales, as the probes' shading expects.
const float kNormalization[Enlighten::kProbeCoefficientCount] = {
    0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.27313709f, -0.27313709f, 0.07884789f, -0.27313709f, 0.13656855f,
};

// Expects a unit vector: the constant 1/3 in basis[6] assumes x*x + y*y + z*z = 1. For (0, 0, 1)
// only entries 0, 2 and 6 are non-zero, about 0.282, 0.489 and 0.631.
void EvaluateBasis(float x, float y, float z, float basis[Enlighten::kProbeCoefficientCount])
{
    basis[0] = 0.2820948f;
    basis[1] = -0.48860252f * y;
    basis[2] = 0.48860252f * z;
    basis[3] = -0.48860252f * x;
    basis[4] = 1.0925485f * x * y;
    basis[5] = -1.0925485f * y * z;
    basis[6] = 0.9461747f * (z * z - 1.0f / 3.0f);
    basis[7] = -1.0925485f * x * z;
    basis[8] = 0.54627424f * (x * x - y * y);
}

// u grows with the column and v with the row, so on the side faces a row near the top (v = -1)
// points to +Y. The result is not normalised; its length is sqrt(1 + u*u + v*v).
void TexelDirection(int32_t face, float u, float v, float direction[3])
{
    const float directions[6][3] = { { 1, -v, -u }, { -1, -v, u }, { u, 1, v }, { u, -1, -v }, { u, -v, 1 }, { -u, -v, -1 } };
    for (int32_t axis = 0; axis < 3; ++axis)
        direction[axis] = directions[face][axis];
}
}

namespace Enlighten
{
void ProjectEnvironmentToSH(const float* cube, int32_t resolution, float scale, float out[kProbeFloatCount])
{
    for (int32_t i = 0; i < kProbeFloatCount; ++i)
        out[i] = 0.0f;
    // The output is already zeroed, so a missing cube gives black rather than stale coefficients.
    if (cube == nullptr || resolution <= 0)
        return;
    for (int32_t face = 0; face < 6; ++face)
    {
        float sums[3][kProbeCoefficientCount] = {};
        float totalWeight = 0.0f;
        for (int32_t row = 0; row < resolution; ++row)
        {
            for (int32_t column = 0; column < resolution; ++column)
            {
                // Samples texel centres: at resolution 4, columns 0 to 3 give -0.75, -0.25, 0.25
                // and 0.75.
                const float u = -1.0f + (2.0f * float(column) + 1.0f) / float(resolution);
                const float v = -1.0f + (2.0f * float(row) + 1.0f) / float(resolution);
                const float d = 1.0f + u * u + v * v;
                // Proportional to the texel's solid angle, which shrinks towards the cube's
                // corners. The constant factor does not matter because the sum is divided by
                // totalWeight below.
                const float weight = 4.0f / (d * std::sqrt(d));
                float direction[3];
                TexelDirection(face, u, v, direction);
                const float inverseLength = 1.0f / std::sqrt(d);
                float basis[kProbeCoefficientCount];
                EvaluateBasis(direction[0] * inverseLength, direction[1] * inverseLength, direction[2] * inverseLength, basis);
                const float* texel = cube + ((face * resolution + row) * resolution + column) * 4;
                for (int32_t channel = 0; channel < 3; ++channel)
                    for (int32_t index = 0; index < kProbeCoefficientCount; ++index)
                        sums[channel][index] += basis[index] * weight * texel[channel];
                totalWeight += weight;
            }
        }
        // Makes each face's weights add up to 4*pi/6 at any resolution. A cube of constant 1 with
        // scale 1 thus gives 0.2820948 * 0.28209478 * 4*pi, about 1, in coefficient 0 of each
        // channel.
        const float faceScale = 4.0f * 3.14159265f / totalWeight / 6.0f * scale;
        for (int32_t channel = 0; channel < 3; ++channel)
            for (int32_t index = 0; index < kProbeCoefficientCount; ++index)
                out[channel * kProbeCoefficientCount + index] += sums[channel][index] * kNormalization[index] * faceScale;
    }
}
}

namespace Enlighten
{
uint32_t EncodeRGB9E5(const float rgb[3])
{
    constexpr float kMax = 511.0f / 512.0f * 65536.0f;  // largest value the format holds
    float clamped[3];
    float largest = 0.0f;
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        // Negative values become 0, and so does NaN, because its comparison is false.
        const float value = rgb[channel] > 0.0f ? rgb[channel] : 0.0f;
        clamped[channel] = value < kMax ? value : kMax;
        largest = clamped[channel] > largest ? clamped[channel] : largest;
    }
    // Picks the exponent that puts the largest channel's mantissa in the upper half of nine bits:
    // 1.0 gives exponent 1, scale 256 and mantissa 256. The lower bound of -15 keeps the biased
    // field from going negative.
    int32_t exponent = largest > 0.0f ? static_cast<int32_t>(std::floor(std::log2(largest))) + 1 : 0;
    exponent = exponent < -15 ? -15 : exponent;
    float scale = std::ldexp(1.0f, 9 - exponent);
    // Rounding can reach 512, which needs a tenth bit. For 0.9995 the exponent is 0 and 511.74
    // rounds to 512, so the exponent becomes 1 and the mantissa 256. At kMax the mantissa is
    // exactly 511, so the exponent stays at 16 and its field at 31.
    if (static_cast<int32_t>(std::lround(largest * scale)) == 512)
    {
        ++exponent;
        scale *= 0.5f;
    }
    uint32_t packed = static_cast<uint32_t>(exponent + 15) << 27;
    // Red takes bits 0 to 8, green 9 to 17, blue 18 to 26. (1, 0.5, 0) has mantissas 256, 128, 0
    // and exponent field 16, which packs to 0x80010100.
    for (int32_t channel = 0; channel < 3; ++channel)
        packed |= (static_cast<uint32_t>(std::lround(clamped[channel] * scale)) & 511u) << (9 * channel);
    return packed;
}

void DecodeRGB9E5(uint32_t packed, float rgb[3])
{
    // Undoes the bias of 15 and the nine mantissa bits: field 16 gives 2^-8, so mantissa 256
    // decodes to 1.
    const float scale = std::ldexp(1.0f, static_cast<int32_t>(packed >> 27) - 15 - 9);
    for (int32_t channel = 0; channel < 3; ++channel)
        rgb[channel] = static_cast<float>((packed >> (9 * channel)) & 511u) * scale;
}

void EncodeRGBM(const float rgb[3], uint8_t out[4])
{
    constexpr float kRange = 5.0f;
    float largest = 0.0f;
    for (int32_t channel = 0; channel < 3; ++channel)
        largest = rgb[channel] > largest ? rgb[channel] : largest;
    float multiplier = largest / kRange;
    multiplier = multiplier > 1.0f ? 1.0f : multiplier;
    // Rounding up keeps the stored multiplier from falling below the one needed, so the largest
    // channel does not clip. For 2.5 the multiplier is 0.5, alpha is 128 and the channel is stored
    // as 254. Values above 5 do clip.
    const float alpha = std::ceil(multiplier * 255.0f);
    out[3] = static_cast<uint8_t>(alpha);
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        // Alpha is 0 when no channel is positive; the test avoids dividing by zero.
        float value = alpha > 0.0f ? rgb[channel] / (alpha / 255.0f * kRange) : 0.0f;
        value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        out[channel] = static_cast<uint8_t>(std::lround(value * 255.0f));
    }
}

void DecodeRGBM(const uint8_t in[4], float rgb[3])
{
    const float multiplier = static_cast<float>(in[3]) / 255.0f * 5.0f;
    for (int32_t channel = 0; channel < 3; ++channel)
        rgb[channel] = static_cast<float>(in[channel]) / 255.0f * multiplier;
}

void EncodeDirection(const float normal[3], uint8_t out[4])
{
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // A zero component maps to 127.5 and is rounded to 128, so it does not decode to exactly
        // 0.
        float value = normal[axis] * 0.5f + 0.5f;
        value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        out[axis] = static_cast<uint8_t>(std::lround(value * 255.0f));
    }
    out[3] = 255;
}

void WriteTexels(const std::vector<float>& values, const int32_t* samplePoints, int32_t code, int32_t width, int32_t height,
                 uint8_t* texels, int32_t rowPitch)
{
    // Too few values for the full size means nothing is written, not even the rows that would fit.
    if (texels == nullptr || values.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return;
    for (int32_t row = 0; row < height; ++row)
    {
        uint8_t* line = texels + static_cast<ptrdiff_t>(row) * rowPitch;
        for (int32_t column = 0; column < width; ++column)
        {
            const size_t index = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
            if (samplePoints != nullptr && samplePoints[index] < 0)
                continue;
            const float* value = &values[index * 3];
            uint8_t* texel = line + column * 4;
            if (code == kTextureFormatRGB9E5)
            {
                const uint32_t packed = EncodeRGB9E5(value);
                // Copied as bytes because the row pointer and pitch need not be aligned for a
                // 32-bit write.
                std::memcpy(texel, &packed, sizeof(packed));
            }
            else if (code == kTextureFormatRGBA8)
                EncodeRGBM(value, texel);
            else
                EncodeDirection(value, texel);
        }
    }
}
}

namespace
{
float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Expects distance as a fraction of the light's range. Without a table the light fades linearly.
float Falloff(const float* table, float distance)
{
    if (table == nullptr)
        return 1.0f - distance;
    const float* at = Enlighten::kLightFalloffDistances;
    // The sample distances fall from 1 to 0, so the first entry whose lower end is not above the
    // distance is the right segment. For 0.6 that is i = 2, between 0.681 and 0.535, with a
    // fraction of about 0.55. Starting at 1 passes over the doubled first distance.
    for (int32_t i = 1; i + 1 < Enlighten::LightFalloffTable::kSampleCount; ++i)
    {
        if (distance < at[i + 1])
            continue;
        const float span = at[i] - at[i + 1];
        const float fraction = span > 0.0f ? (at[i] - distance) / span : 0.0f;
        return table[i] + (table[i + 1] - table[i]) * fraction;
    }
    return table[Enlighten::LightFalloffTable::kSampleCount - 1];
}

// The falloff of a light at a position, 0 when out of range or behind the surface.
float LocalLightFactor(const float lightPosition[3], float radius, const float* falloff, const float position[3],
                       const float normal[3], float toLight[3])
{
    // Filled before the early return, because the spot light branch reads it even when the factor
    // is 0.
    for (int32_t axis = 0; axis < 3; ++axis)
        toLight[axis] = lightPosition[axis] - position[axis];
    const float distance = std::sqrt(Dot(toLight, toLight));
    // The angle to the surface only decides whether light arrives and does not scale it. A light
    // exactly at the position has a zero vector and so gives 0.
    if (radius <= 0.0f || distance >= radius || Dot(toLight, normal) <= 0.0f)
        return 0.0f;
    return Falloff(falloff, distance / radius);
}
}

namespace Enlighten
{
const float kLightFalloffDistances[LightFalloffTable::kSampleCount] = { 1.0f, 1.0f, 0.68138516f, 0.5345225f, 0.44320264f, 0.37796447f,
    0.32732683f, 0.2857143f, 0.25f, 0.2182179f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.071428575f, 0.0f };

void FillDefaultLightFalloffTable(LightFalloffTable& table)
{
    // The curve would still be 1/26 at full range; forcing 0 there lets the light fade out without
    // a visible edge.
    table.samples[0] = table.samples[1] = 0.0f;
    for (int32_t i = 2; i < LightFalloffTable::kSampleCount - 1; ++i)
        table.samples[i] = 1.0f / (1.0f + 25.0f * kLightFalloffDistances[i] * kLightFalloffDistances[i]);
    table.samples[LightFalloffTable::kSampleCount - 1] = 1.0f;
}

// Adds to rgb, so the caller clears it before the first light. A kind that is neither directional
// nor point is handled as a spot.
void AccumulateLight(const LightRecord& light, const float position[3], const float normal[3], float rgb[3])
{
    float factor = 0.0f;
    const float* colour = light.point.colour;
    float toLight[3];
    if (light.kind == kLightDirectional)
    {
        colour = light.directional.colour;
        // The direction is the way the light travels, hence the minus; surfaces facing away get 0.
        factor = std::max(0.0f, -Dot(normal, light.directional.direction));
    }
    else if (light.kind == kLightPoint)
        factor = LocalLightFactor(light.point.position, light.point.range, light.point.falloffTable, position, normal, toLight);
    else
    {
        colour = light.spot.colour;
        factor = LocalLightFactor(light.spot.position, light.spot.range, light.spot.falloffTable, position, normal, toLight);
        const float distance = std::sqrt(Dot(toLight, toLight));
        // coneAngle is the full opening, so 90 degrees compares against cos(45), about 0.707, with
        // a hard edge. Testing the factor first rules out a zero distance in the division.
        if (factor > 0.0f && -Dot(toLight, light.spot.direction) / distance < std::cos(light.spot.coneAngle * 0.5f))
            factor = 0.0f;
    }
    for (int32_t channel = 0; channel < 3; ++channel)
        rgb[channel] += colour[channel] * factor;
}

void EnvironmentAlong(const float faceMeans[6][3], const float normal[3], float rgb[3])
{
    float weightSum = 0.0f;
    float sums[3] = {};
    for (int32_t face = 0; face < 6; ++face)
    {
        // face / 2 selects the axis and an even face its positive side. The normal (0.6, 0, -0.8)
        // weights +X by 0.6 and -Z by 0.8, and both are divided by 1.4. A zero normal yields
        // black.
        const float axisValue = normal[face / 2];
        const float weight = std::max(0.0f, face % 2 == 0 ? axisValue : -axisValue);
        for (int32_t channel = 0; channel < 3; ++channel)
            sums[channel] += faceMeans[face][channel] * weight;
        weightSum += weight;
    }
    for (int32_t channel = 0; channel < 3; ++channel)
        rgb[channel] = weightSum > 0.0f ? sums[channel] / weightSum : 0.0f;
}

// A plain average with no solid-angle weighting, unlike the harmonic projection. A null cube or
// resolution 0 gives black faces.
void ComputeFaceMeans(const float* cube, int32_t resolution, float faceMeans[6][3])
{
    const int32_t texels = resolution * resolution;
    for (int32_t face = 0; face < 6; ++face)
    {
        float sums[3] = {};
        for (int32_t texel = 0; cube != nullptr && texel < texels; ++texel)
            for (int32_t channel = 0; channel < 3; ++channel)
                sums[channel] += cube[(face * texels + texel) * 4 + channel];
        for (int32_t channel = 0; channel < 3; ++channel)
            faceMeans[face][channel] = texels > 0 && cube != nullptr ? sums[channel] / float(texels) : 0.0f;
    }
}
}
