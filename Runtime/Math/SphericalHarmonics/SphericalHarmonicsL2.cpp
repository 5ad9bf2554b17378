#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"

#include <cstring>

#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const float kNormalization[SphericalHarmonicsL2::kCoefficientCount] = {
    0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.27313709f, -0.27313709f, 0.07884789f, -0.27313709f, 0.13656855f,
};

// 16 pi / 17: scales a light's colour so that it matches the lighting of the same direct light.
const float kDirectionalLightScale = 2.956793f;

// Built-in vector property indexes of SHAr .. SHC, in shader-constant order.
const int32_t kFirstSHBuiltinIndex = 67;
}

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

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    const float x = direction.x;
    const float y = direction.y;
    const float z = direction.z;
    const float basis[kCoefficientCount] = {
        0.2820948f,
        -0.48860252f * y,
        0.48860252f * z,
        -0.48860252f * x,
        1.0925485f * x * y,
        -1.0925485f * y * z,
        0.9461747f * (z * z - 1.0f / 3.0f),
        -1.0925485f * x * z,
        0.54627424f * (x * x - y * y),
    };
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
        const int32_t constant = static_cast<int32_t>(name & kShaderPropertyBuiltinIndexMask) - kFirstSHBuiltinIndex;
        if (constant < 0 || constant >= SphericalHarmonicsL2::kShaderConstantCount)
            continue;
        const uint32_t offset = sheet->GetValueOffset(property);
        if (offset + sizeof(Vector4f) > sheet->GetValueBufferSize())
            continue;
        std::memcpy(&out[constant], sheet->GetValueBuffer() + offset, sizeof(Vector4f));
    }
}
