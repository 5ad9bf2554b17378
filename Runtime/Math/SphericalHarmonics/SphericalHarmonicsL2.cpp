/*
 * Accumulates light as spherical-harmonic coefficients and turns them into the vectors a shader
 * evaluates. Ambient colour, directional lights and cube faces each add onto what is already
 * stored, so a set is cleared once, filled in any order, then read through GetShaderConstants.
 * Directional lights and cube faces share one basis evaluation and one normalisation table, so the
 * two must stay matched. A separate path bypasses coefficients and picks ready-made vectors out of
 * a property sheet.
 */
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Each entry has the sign of its factor in EvaluateBasis, so the products are positive multiples
// of 1, y, z, x, xy, yz, 3z^2-1, xz and x^2-y^2. Changing a sign in only one of the two places
// would flip that term.
const float kNormalization[SphericalHarmonicsL2::kCoefficientCount] = {
    0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.27313709f, -0.27313709f, 0.07884789f, -0.27313709f, 0.13656855f,
};

// 16 pi / 17: scales a light's colour so that it matches the lighting of the same direct light.
const float kDirectionalLightScale = 2.956793f;

// Built-in vector property indexes of SHAr .. SHC, in shader-constant order.
const int32_t kFirstSHBuiltinIndex = 67;
}

// A default-constructed set holds indeterminate floats, so this has to run before anything is
// accumulated into it.
void SphericalHarmonicsL2::SetZero()
{
    for (float& coefficient : sh)
        coefficient = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int index = 0; index < kFloatCount; ++index)
        sh[index] += other.sh[index];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int index = 0; index < kFloatCount; ++index)
        sh[index] += other.sh[index] * weight;
}

// With the other coefficients at zero, coefficient 0 alone reaches the shader constant's w, so red
// 0.5 adds 0.5 in every direction. Alpha is ignored.
void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

namespace
{
// The nine basis functions in the unit direction (x, y, z).
void EvaluateBasis(float x, float y, float z, float basis[SphericalHarmonicsL2::kCoefficientCount])
{
    basis[0] = 0.2820948f;
    basis[1] = -0.48860252f * y;
    basis[2] = 0.48860252f * z;
    basis[3] = -0.48860252f * x;
    basis[4] = 1.0925485f * x * y;
    basis[5] = -1.0925485f * y * z;
    // Subtracting 1/3 gives a zero mean over the sphere only if the direction has unit length.
    basis[6] = 0.9461747f * (z * z - 1.0f / 3.0f);
    basis[7] = -1.0925485f * x * z;
    basis[8] = 0.54627424f * (x * x - y * y);
}
}

// White light along +Z adds 4/17, 8/17 and 2.5/17 to coefficients 0, 2 and 6; evaluating the
// shader constants at +Z then gives (4 - 2.5 + 8 + 7.5) / 17 = 1.
void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    float basis[kCoefficientCount];
    EvaluateBasis(direction.x, direction.y, direction.z, basis);
    const float channels[kChannelCount] = {color.r, color.g, color.b};
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        const float scaled = channels[channel] * kDirectionalLightScale;
        for (int index = 0; index < kCoefficientCount; ++index)
            GetCoefficient(channel, index) += kNormalization[index] * basis[index] * scaled;
    }
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[kShaderConstantCount]) const
{
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        // Coefficient 6 multiplies 3z^2 - 1: its -1 part is folded into the constant term here,
        // and its 3z^2 part goes into the z of the second vector.
        out[channel] = Vector4f(GetCoefficient(channel, 3), GetCoefficient(channel, 1), GetCoefficient(channel, 2),
            GetCoefficient(channel, 0) - GetCoefficient(channel, 6));
        out[channel + 3] = Vector4f(GetCoefficient(channel, 4), GetCoefficient(channel, 5), 3.0f * GetCoefficient(channel, 6),
            GetCoefficient(channel, 7));
    }
    out[6] = Vector4f(GetCoefficient(0, 8), GetCoefficient(1, 8), GetCoefficient(2, 8), 1.0f);
}

void GetSHConstantsFromPropertySheet(Vector4f out[SphericalHarmonicsL2::kShaderConstantCount], const ShaderPropertySheet* sheet)
{
    for (int index = 0; index < SphericalHarmonicsL2::kShaderConstantCount; ++index)
        out[index] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    out[6].w = 1.0f;
    if (sheet == nullptr)
        return;

    const int32_t end = sheet->GetKindEnd(kShaderPropertyVector);
    for (int32_t property = sheet->GetKindBegin(kShaderPropertyVector); property < end; ++property)
    {
        const uint32_t name = static_cast<uint32_t>(sheet->GetPropertyName(property));
        if ((name & kShaderPropertyBuiltinBit) == 0)
            continue;
        // Built-in 67 maps to vector 0 and 73 to vector 6; neighbouring built-ins fall outside and
        // are skipped.
        const int32_t constant = static_cast<int32_t>(name & kShaderPropertyBuiltinIndexMask) - kFirstSHBuiltinIndex;
        if (constant < 0 || constant >= SphericalHarmonicsL2::kShaderConstantCount)
            continue;
        const uint32_t offset = sheet->GetValueOffset(property);
        // A value that would run past the end of the buffer is ignored, leaving the default in
        // place.
        if (offset + sizeof(Vector4f) > sheet->GetValueBufferSize())
            continue;
        std::memcpy(&out[constant], sheet->GetValueBuffer() + offset, sizeof(Vector4f));
    }
}

void AddSolidColorCubeFace(SphericalHarmonicsL2& sh, int face, int faceSize, const ColorRGBAf& color)
{
    // An invalid face or size leaves sh untouched, and also keeps the divisions by faceSize and
    // totalWeight away from zero.
    if (faceSize <= 0 || face < 0 || face > 5)
        return;
    float sums[SphericalHarmonicsL2::kCoefficientCount] = {};
    float totalWeight = 0.0f;
    for (int row = 0; row < faceSize; ++row)
    {
        for (int column = 0; column < faceSize; ++column)
        {
            // Samples lie at texel centres: a faceSize of 2 gives -0.5 and 0.5.
            const float u = -1.0f + (2.0f * float(column) + 1.0f) / float(faceSize);
            const float v = -1.0f + (2.0f * float(row) + 1.0f) / float(faceSize);
            const float d = 1.0f + u * u + v * v;
            // Solid angle falls off as d^(-3/2) towards the corners. The constant 4 cancels when
            // the sums are divided by totalWeight.
            const float weight = 4.0f / (d * std::sqrt(d));
            // Texel direction on the face, in the usual cube-map face orientation.
            const float directions[6][3] = { { 1, -v, -u }, { -1, -v, u }, { u, 1, v }, { u, -1, -v }, { u, -v, 1 }, { -u, -v, -1 } };
            const float inverseLength = 1.0f / std::sqrt(d);
            float basis[SphericalHarmonicsL2::kCoefficientCount];
            EvaluateBasis(directions[face][0] * inverseLength, directions[face][1] * inverseLength, directions[face][2] * inverseLength, basis);
            for (int index = 0; index < SphericalHarmonicsL2::kCoefficientCount; ++index)
                sums[index] += basis[index] * weight;
            totalWeight += weight;
        }
    }
    // Makes the face's weights total 4 pi / 6 at any resolution, so a white face adds 1/6 to
    // coefficient 0 and six of them add 1, the same as white ambient.
    const float scale = 4.0f * 3.14159265f / totalWeight / 6.0f;
    const float channels[SphericalHarmonicsL2::kChannelCount] = { color.r, color.g, color.b };
    for (int channel = 0; channel < SphericalHarmonicsL2::kChannelCount; ++channel)
    {
        for (int index = 0; index < SphericalHarmonicsL2::kCoefficientCount; ++index)
            sh.GetCoefficient(channel, index) += sums[index] * kNormalization[index] * channels[channel] * scale;
    }
}
