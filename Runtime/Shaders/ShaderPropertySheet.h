#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

class Texture;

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
    kShaderPropertyGammaBit = 1u << 30,        // a colour given in gamma space
    kShaderPropertyCompanionBit = 1u << 31,    // a texture's "_ST", "_TexelSize" or "_HDR" vector
};

const int32_t kShaderPropertyMaxArraySize = 1023;

// Setter flags.
enum : uint32_t
{
    kShaderPropertyFlagGamma = 1,       // the value is a colour in gamma space
    kShaderPropertyFlagSkipLookup = 2,  // add without looking for the name
};

// The value of a texture property.
struct ShaderTextureRecord
{
    int32_t textureID = 0;          // 0 for none
    int32_t dimension = 0;          // of the assigned texture: 0 none, 1 any, 2 2D ... 6 cube-map array
    int32_t declaredDimension = 1;  // of the property; 1 accepts any
    int32_t secondHandle = 0;
    int32_t multiSampled = 0;       // the texture's flag: bound multisampled (0 or 1)
    int32_t defaultName = -1;       // property id of the default texture, -1 none
    int32_t companions[3] = { -1, -1, -1 };  // "_ST", "_TexelSize", "_HDR" vector indices relative to the vector range, -1 none
};
static_assert(sizeof(ShaderTextureRecord) == 36);

enum ShaderTextureCompanion : int32_t
{
    kTextureCompanionScaleOffset = 0,
    kTextureCompanionTexelSize = 1,
    kTextureCompanionHDRDecode = 2,
};

// How texture setters name a texture property: the property and its three companion vectors,
// each -1 to derive it from the property's text ("_MainTex" gives "_MainTex_ST" ...).
struct ShaderTexturePropertyName
{
    int32_t texture = -1;
    int32_t companions[3] = { -1, -1, -1 };

    ShaderTexturePropertyName() = default;
    explicit ShaderTexturePropertyName(int32_t name) : texture(name) {}
    // Interns the name and its three companion names.
    void Init(const char* name);
};

// A shader's description of a texture property: its default texture's name and its dimension.
struct ShaderTextureDefault
{
    const char* defaultName;  // may be null
    int32_t dimension;
};

// A texture ready for binding, as render code prepares it.
struct ShaderTextureBinding
{
    int32_t textureID;
    int32_t dimension;
    int32_t secondHandle;
    uint8_t flag;
    float texelSize[4];
    float hdrDecode[4];
};

// Shader property values by property name id: one array of name ids grouped by kind, a parallel
// array of descriptors, and one byte buffer holding the values (4 bytes a float or buffer, 16 a
// vector, 64 a matrix, 36 a texture record, per element). Look-ups scan one kind's range. The
// value buffer only grows, so offsets stay valid while properties are added; offsets have 20
// bits, and an addition that would pass them is refused. One thread writes a sheet; others read
// it once it is complete, through the reference count or a flat copy.
class ShaderPropertySheet : public ThreadSharedObject<ShaderPropertySheet>
{
public:
    explicit ShaderPropertySheet(MemLabelId label = kMemShader);
    // A copy of the source under the label, with a reference count of 1.
    ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& source);

    virtual bool HasDynamicEntries() const { return false; }

    // Property indexes of a kind run from GetKindBegin to GetKindEnd (exclusive).
    int32_t GetKindBegin(ShaderPropertyKind kind) const { return m_KindRangeStarts[kind]; }
    int32_t GetKindEnd(ShaderPropertyKind kind) const { return m_KindRangeStarts[kind + 1]; }

    int32_t GetPropertyName(int32_t index) const { return m_Names[index]; }
    uint32_t GetDescriptor(int32_t index) const { return m_Descriptors[index]; }
    uint32_t GetValueOffset(int32_t index) const { return m_Descriptors[index] & kShaderPropertyValueOffsetMask; }
    int32_t GetArraySize(int32_t index) const { return static_cast<int32_t>((m_Descriptors[index] >> kShaderPropertyCountShift) & 0x3FF); }
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    size_t GetValueBufferSize() const { return m_Values.size(); }
    int32_t GetPropertyCount() const { return m_KindRangeStarts[kShaderPropertyKindCount]; }

    // Index of the first property of the name in the kind's range, or -1.
    int32_t FindPropertyIndex(int32_t name, ShaderPropertyKind kind) const
    {
        const int32_t end = m_KindRangeStarts[kind + 1];
        for (int32_t index = m_KindRangeStarts[kind]; index < end; ++index)
        {
            if (m_Names[static_cast<size_t>(index)] == name)
                return index;
        }
        return -1;
    }
    // Value offset of the property of that kind, or -1.
    int32_t FindFloatProperty(int32_t name) const { return FindValueOffset(name, kShaderPropertyFloat); }
    int32_t FindVectorProperty(int32_t name) const { return FindValueOffset(name, kShaderPropertyVector); }
    int32_t FindMatrixProperty(int32_t name) const { return FindValueOffset(name, kShaderPropertyMatrix); }
    int32_t FindTextureProperty(int32_t name) const { return FindValueOffset(name, kShaderPropertyTexture); }
    bool HasProperty(int32_t name) const;

    // The value at a property index, converted back to gamma space when it holds a gamma-space
    // colour and the project renders in linear space.
    float GetFloatAt(int32_t index) const;
    void GetVectorAt(int32_t index, float value[4]) const;
    ShaderTextureRecord GetTextureRecordAt(int32_t index) const;

    // Find or add the property of the kind and store the value. With kShaderPropertyFlagGamma the
    // property holds a colour: from then on its sets convert floats and r, g, b (never alpha) to
    // linear while the project renders in linear space.
    void SetFloat(int32_t name, float value, uint32_t flags);
    void SetVector(int32_t name, Vector4f value, uint32_t flags)
    {
        // Overwriting a plain vector is the common case and needs no call.
        const int32_t index = flags == 0 ? FindPropertyIndex(name, kShaderPropertyVector) : -1;
        if (index >= 0 && (m_Descriptors[static_cast<size_t>(index)] & kShaderPropertyGammaBit) == 0)
            memcpy(m_Values.data() + GetValueOffset(index), &value, sizeof(value));
        else
            SetVectorConverted(name, value, flags);
    }
    void SetVector(int32_t name, const float value[4], uint32_t flags) { SetVector(name, Vector4f(value[0], value[1], value[2], value[3]), flags); }
    // One component; a new property takes the rest from the default.
    void SetVectorComponent(int32_t name, int32_t component, float value, const float defaultValue[4], uint32_t flags);
    // Sixteen floats, column-major.
    void SetMatrix(int32_t name, const float value[16], uint32_t flags);
    void SetBuffer(int32_t name, uint32_t handle, uint32_t flags);
    // Count elements of the kind copied from source, or zeroed without one. A property's element
    // count is fixed by its first set (at most 1023); larger counts are capped with a warning.
    // The property index, -1 for a count of 0.
    int32_t SetArray(int32_t name, ShaderPropertyKind kind, const void* source, int32_t count);

    // Texture setters add the property when absent. A texture whose dimension does not suit the
    // property's declared dimension is reported and stored all the same. No texture stores
    // handle 0 with texel size (1, 1, 1, 1) and HDR decode (1, 1, 0, 0).
    void SetTexture(const ShaderTexturePropertyName& name, Texture* texture);
    // The texture's data size instead of its GPU size as texel size.
    void SetTextureByDataSize(const ShaderTexturePropertyName& name, Texture* texture);
    void SetTextureWithTexelSize(const ShaderTexturePropertyName& name, Texture* texture, const float scale[2], const float offset[2]);
    void SetTextureWithScaleOffsetByDataSize(const ShaderTexturePropertyName& name, Texture* texture, const float scale[2], const float offset[2]);
    // The "_ST" vector only; components within 1e-6 of (1, 1) and of (0, 0) are stored exactly.
    void SetTextureScaleOffset(const ShaderTexturePropertyName& name, const float scale[2], const float offset[2]);
    // A bare 2D handle with its size.
    void SetTextureById(const ShaderTexturePropertyName& name, TextureID handle, int32_t width, int32_t height, float texelWidth, float texelHeight);
    void SetTextureAndSampler(const ShaderTexturePropertyName& name, const ShaderTextureBinding* binding);
    // Handle and dimension only; the companions are left alone.
    void SetTextureHandle(int32_t name, TextureID handle, int32_t dimension, int32_t secondHandle);
    // The whole record, as read from this sheet.
    void SetTextureRecord(int32_t name, const ShaderTextureRecord& record);
    // The texture property and its companions as the source holds them; false when it does not.
    bool CopyTexturePropertyFrom(const ShaderTexturePropertyName& name, const ShaderPropertySheet& source);
    // Every texture property holding the handle gets handle 0.
    void RemoveTextureReferences(TextureID handle);
    // Value offset of the texture property, adding it (with its companions) when absent; -1
    // when the sheet is full.
    int32_t FindOrAddTextureProperty(const ShaderTexturePropertyName& name);
    // Adds a texture property with its defaults (the declared dimension and default texture from
    // the shader's description when given) and its three companions; its value offset or -1.
    int32_t AddTextureProperty(const ShaderTexturePropertyName& name, const ShaderTextureDefault* description);

    // Pending properties: floats, vectors and matrices added while the sorted sections must not
    // move (readers hold indexes). Their values are in place at once; they join their sections
    // at the next commit, keeping their offsets. AddPendingProperty answers the value offset, -1
    // for another kind or a full sheet.
    int32_t AddPendingProperty(int32_t name, ShaderPropertyKind kind, int32_t count);
    // Index into the pending list of the first record of the name and kind, or -1.
    int32_t FindPendingProperty(int32_t name, ShaderPropertyKind kind) const;
    uint32_t GetPendingValueOffset(int32_t pendingIndex) const { return m_Pending[pendingIndex].descriptor & kShaderPropertyValueOffsetMask; }
    int32_t GetPendingCount() const { return static_cast<int32_t>(m_Pending.size()); }
    void CommitPendingProperties();

    // Empties the sheet; keepMemory keeps the arrays' storage for refilling. Both hashes become 0.
    void Clear(bool keepMemory);
    void ReserveProperties(int32_t count);
    void ReserveValueBytes(size_t bytes);
    void CopyFrom(const ShaderPropertySheet& source);

    // Hashes the names and descriptors (the layout) and then the values (the full hash); 0 for
    // an empty sheet.
    void ComputeHash();
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    uint32_t GetFullHash() const { return m_FullHash; }

    uint8_t GetFlag() const { return m_Flag; }
    void SetFlag(uint8_t flag) { m_Flag = flag; }

    // The flat copy: range starts, names, descriptors, values, full hash, layout hash.
    size_t GetBlobSize() const { return m_Values.size() + 8 * m_Names.size() + 32; }
    void WriteBlob(uint8_t* destination) const;
    // Makes this (empty) sheet a read-only view of a flat copy, which must outlive it; false
    // when the block is not a well-formed flat copy.
    bool ReadBlobView(const uint8_t* blob, size_t size);

protected:
    // Entry k is where kind k starts in m_Names, entry k + 1 where it ends; entry 0 is always 0.
    int32_t m_KindRangeStarts[kShaderPropertyKindCount + 1];
    dynamic_array<int32_t> m_Names;         // name ids, grouped by kind
    dynamic_array<uint32_t> m_Descriptors;  // parallel to m_Names
    dynamic_array<uint8_t> m_Values;        // only grows, so offsets stay valid
    struct PendingProperty
    {
        int32_t kind;
        int32_t name;
        uint32_t descriptor;
    };
    dynamic_array<PendingProperty> m_Pending;  // in the order added
    uint32_t m_FullHash = 0;                // 0 until computed
    uint32_t m_LayoutHash = 0;              // 0 until computed
    uint8_t m_Flag = 1;                     // set by render code around command buffers

private:
    enum TextureMode { kTextureModeGPU, kTextureModeData };

    int32_t FindValueOffset(int32_t name, ShaderPropertyKind kind) const
    {
        const int32_t index = FindPropertyIndex(name, kind);
        return index < 0 ? -1 : static_cast<int32_t>(GetValueOffset(index));
    }
    int32_t FindOrAddProperty(int32_t name, ShaderPropertyKind kind, int32_t count, uint32_t flags);
    void SetVectorConverted(int32_t name, Vector4f value, uint32_t flags);
    int32_t AddProperty(int32_t name, ShaderPropertyKind kind, int32_t count);
    // Room for count elements at the end of the values and their descriptor; false, logged,
    // when the offsets would run out.
    bool AppendValue(int32_t name, ShaderPropertyKind kind, int32_t count, uint32_t& descriptor);
    uint8_t* ValueAt(uint32_t offset) { return m_Values.data() + offset; }
    ShaderTextureRecord LoadTexture(int32_t offset) const;
    void StoreTexture(int32_t offset, const ShaderTextureRecord& record);
    void SetTextureFromObject(int32_t offset, const ShaderTexturePropertyName& name, Texture* texture, TextureMode mode);
    // The texture, then its "_ST" when scale is not null.
    void SetTextureInMode(const ShaderTexturePropertyName& name, Texture* texture, TextureMode mode, const float* scale, const float* offset);
    void SetTextureCompanion(int32_t textureOffset, const ShaderTexturePropertyName& name, ShaderTextureCompanion companion, const float value[4]);
    void SetTextureScaleOffsetAt(int32_t textureOffset, const ShaderTexturePropertyName& name, const float scale[2], const float offset[2]);
    void CopyVectorPropertyFrom(const ShaderPropertySheet& source, int32_t sourceIndex);
};

// The keywords, property sheet and flags handed to pass application. One global instance holds
// the global keywords and global property values.
struct ShaderPassContext
{
    ShaderPassContext() : properties(kMemShader) {}

    uint32_t word = 0;          // kept for render code, copied along
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    uint8_t ownStencil = 1;     // 1: passes apply their stencil state with its reference
    uint8_t inCommandBuffer = 0;  // 1 while command buffers run on this context

    void CopyFrom(const ShaderPassContext& source);
};

// Created at graphics start-up and destroyed at graphics shutdown; null outside that time.
void InitializeGlobalShaderPassContext();
void CleanupGlobalShaderPassContext();
ShaderPassContext* GetGlobalShaderPassContext();
