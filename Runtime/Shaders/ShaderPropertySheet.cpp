#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

#include "Runtime/Math/Hash/XXHash32.h"

namespace
{
constexpr uint32_t kHashSeed = 0x8F37154Bu;
constexpr uint32_t kElementSizes[kShaderPropertyKindCount] = { 4, 16, 64, 36, 4 };
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : m_KindRangeStarts{}
    , m_Names(label)
    , m_Descriptors(label)
    , m_Values(label)
{
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    memset(m_KindRangeStarts, 0, sizeof(m_KindRangeStarts));
    if (keepMemory)
    {
        m_Names.resize_uninitialized(0);
        m_Descriptors.resize_uninitialized(0);
        m_Values.resize_uninitialized(0);
    }
    else
    {
        m_Names.clear_dealloc();
        m_Descriptors.clear_dealloc();
        m_Values.clear_dealloc();
    }
    m_FullHash = 0;
    m_LayoutHash = 0;
}

void ShaderPropertySheet::ReserveProperties(int32_t count)
{
    if (count <= 0)
        return;
    m_Names.reserve(static_cast<size_t>(count));
    m_Descriptors.reserve(static_cast<size_t>(count));
}

int32_t ShaderPropertySheet::FindPropertyIndex(int32_t name, ShaderPropertyKind kind) const
{
    for (int32_t index = GetKindBegin(kind); index < GetKindEnd(kind); ++index)
    {
        if (m_Names[static_cast<size_t>(index)] == name)
            return index;
    }
    return -1;
}

int32_t ShaderPropertySheet::AddProperty(int32_t name, ShaderPropertyKind kind)
{
    const int32_t index = m_KindRangeStarts[kind + 1];
    for (int32_t k = kind + 1; k <= kShaderPropertyKindCount; ++k)
        ++m_KindRangeStarts[k];
    const uint32_t descriptor = static_cast<uint32_t>(m_Values.size()) | (1u << kShaderPropertyCountShift);
    m_Names.insert(m_Names.begin() + index, name);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    m_Values.resize_uninitialized(m_Values.size() + kElementSizes[kind]);
    if (kind == kShaderPropertyTexture)
    {
        const ShaderTextureRecord unset;
        memcpy(m_Values.data() + GetValueOffset(index), &unset, sizeof(unset));
    }
    return index;
}

int32_t ShaderPropertySheet::FindOrAddProperty(int32_t name, ShaderPropertyKind kind, uint32_t flags)
{
    int32_t index = FindPropertyIndex(name, kind);
    if (index < 0)
        index = AddProperty(name, kind);
    if (flags & 1u)
        m_Descriptors[static_cast<size_t>(index)] |= kShaderPropertyGammaBit;
    return index;
}

void ShaderPropertySheet::SetFloat(int32_t name, float value, uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyFloat, flags);
    memcpy(m_Values.data() + GetValueOffset(index), &value, sizeof(value));
}

void ShaderPropertySheet::SetVector(int32_t name, const float value[4], uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyVector, flags);
    memcpy(m_Values.data() + GetValueOffset(index), value, 4 * sizeof(float));
}

void ShaderPropertySheet::SetMatrix(int32_t name, const float value[16], uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyMatrix, flags);
    memcpy(m_Values.data() + GetValueOffset(index), value, 16 * sizeof(float));
}

void ShaderPropertySheet::SetBuffer(int32_t name, uint32_t handle, uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyBuffer, flags);
    memcpy(m_Values.data() + GetValueOffset(index), &handle, sizeof(handle));
}

void ShaderPropertySheet::SetTextureByID(int32_t name, TextureID texture, int32_t dimension, bool multiSampled)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyTexture, 0);
    ShaderTextureRecord record;
    memcpy(&record, m_Values.data() + GetValueOffset(index), sizeof(record));
    record.textureID = static_cast<int32_t>(texture.m_ID);
    record.dimension = dimension;
    record.multiSampled = multiSampled ? 1 : 0;
    memcpy(m_Values.data() + GetValueOffset(index), &record, sizeof(record));
}

void ShaderPropertySheet::ComputeHash()
{
    if (GetPropertyCount() == 0)
    {
        m_FullHash = 0;
        m_LayoutHash = 0;
        return;
    }
    const uint32_t names = XXHash32(m_Names.data(), m_Names.size() * sizeof(int32_t), kHashSeed);
    m_LayoutHash = XXHash32(m_Descriptors.data(), m_Descriptors.size() * sizeof(uint32_t), names);
    m_FullHash = XXHash32(m_Values.data(), m_Values.size(), m_LayoutHash);
}
