#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Property kinds of a sheet, in the order of their ranges in the name array.
enum ShaderPropertyKind : int32_t
{
    kShaderPropertyFloat = 0,
    kShaderPropertyVector = 1,
    kShaderPropertyMatrix = 2,
    kShaderPropertyTexture = 3,
    kShaderPropertyBuffer = 4,
    kShaderPropertyKindCount = 5,
};

// Property ids with bit 30 set name built-in parameters, by the index in bits 0-29.
enum : uint32_t
{
    kShaderPropertyBuiltinBit = 1u << 30,
    kShaderPropertyBuiltinIndexMask = kShaderPropertyBuiltinBit - 1,
    kShaderPropertyValueOffsetMask = 0xFFFFF,  // descriptor bits 0-19
    kShaderPropertyCountShift = 20,            // descriptor bits 20-29: element count
    kShaderPropertyGammaBit = 1u << 30,
};

// The value of a texture property.
struct ShaderTextureRecord
{
    int32_t textureID = 0;          // 0 for none
    int32_t dimension = 0;          // of the assigned texture: 0 none, 1 any, 2 2D ... 6 cube-map array
    int32_t declaredDimension = 1;  // of the property; 1 accepts any
    int32_t secondHandle = 0;
    int32_t multiSampled = 0;       // the assigned texture is multisampled (0 or 1)
    int32_t defaultName = -1;       // property id of the default texture, -1 none
    int32_t companions[3] = { -1, -1, -1 };  // "_ST", "_TexelSize", "_HDR" vector indices, -1 none
};
static_assert(sizeof(ShaderTextureRecord) == 36);

// Shader property values by property name id: one array of name ids grouped by kind, a parallel
// array of descriptors, and one byte buffer holding the values. A vector value is 16 bytes.
class ShaderPropertySheet
{
public:
    explicit ShaderPropertySheet(MemLabelId label = kMemShader);

    // Property indexes of a kind run from GetKindBegin to GetKindEnd (exclusive).
    int32_t GetKindBegin(ShaderPropertyKind kind) const { return m_KindRangeStarts[kind]; }
    int32_t GetKindEnd(ShaderPropertyKind kind) const { return m_KindRangeStarts[kind + 1]; }

    int32_t GetPropertyName(int32_t index) const { return m_Names[index]; }
    uint32_t GetValueOffset(int32_t index) const { return m_Descriptors[index] & kShaderPropertyValueOffsetMask; }
    int32_t GetArraySize(int32_t index) const { return static_cast<int32_t>((m_Descriptors[index] >> kShaderPropertyCountShift) & 0x3FF); }
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    size_t GetValueBufferSize() const { return m_Values.size(); }
    int32_t GetPropertyCount() const { return m_KindRangeStarts[kShaderPropertyKindCount]; }

    // Empties the sheet; keepMemory keeps the arrays' storage for refilling. Both hashes become 0.
    void Clear(bool keepMemory);
    void ReserveProperties(int32_t count);
    // Find or add the property of the kind and store the value. Flags bit 0 marks a colour given
    // in gamma space (recorded in the descriptor; values are stored as given).
    void SetFloat(int32_t name, float value, uint32_t flags);
    void SetVector(int32_t name, const float value[4], uint32_t flags);
    // Sixteen floats, column-major.
    void SetMatrix(int32_t name, const float value[16], uint32_t flags);
    void SetBuffer(int32_t name, uint32_t handle, uint32_t flags);
    // Finds or adds the texture property and assigns the texture with its dimension and
    // multisampling; the other record fields keep their values.
    void SetTextureByID(int32_t name, TextureID texture, int32_t dimension, bool multiSampled);
    // Index of the property of the kind, or -1.
    int32_t FindPropertyIndex(int32_t name, ShaderPropertyKind kind) const;

    // Hashes the names and descriptors (the layout) and then the values (the full hash); 0 for
    // an empty sheet.
    void ComputeHash();
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    uint32_t GetFullHash() const { return m_FullHash; }

protected:
    // Entry k is where kind k starts in m_Names, entry k + 1 where it ends; entry 0 is always 0.
    int32_t m_KindRangeStarts[kShaderPropertyKindCount + 1];
    dynamic_array<int32_t> m_Names;         // name ids, grouped by kind
    dynamic_array<uint32_t> m_Descriptors;  // parallel to m_Names: value offset in bits 0-19
    dynamic_array<uint8_t> m_Values;        // only grows, so offsets stay valid
    uint32_t m_FullHash = 0;                // 0 until computed
    uint32_t m_LayoutHash = 0;              // 0 until computed

private:
    int32_t FindOrAddProperty(int32_t name, ShaderPropertyKind kind, uint32_t flags);
    int32_t AddProperty(int32_t name, ShaderPropertyKind kind);
};
