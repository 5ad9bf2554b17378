/*
 * Holds shader properties in flat arrays: names and packed descriptors sorted into ranges by kind,
 * and one byte buffer for the values. New values go to the end of the buffer, so a value's offset
 * stays fixed while a property's index moves when an earlier kind grows. Setters find or add a
 * property and write its bytes, converting gamma-marked ones in linear color space. A texture
 * carries three companion vectors for scale and offset, texel size and HDR decoding. The arrays
 * can be hashed, written as one blob and viewed in place, and a sheet is also part of the
 * process-wide pass context kept at the end.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Hash/XXHash32.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
constexpr uint32_t kHashSeed = 0x8F37154Bu;
// Bytes per element, indexed by kind: float, vector, matrix, texture record and buffer handle. The
// 36 must stay equal to the size of ShaderTextureRecord, since records are copied whole into the
// buffer.
constexpr uint32_t kElementSizes[kShaderPropertyKindCount] = { 4, 16, 64, 36, 4 };
// Indexed by ShaderTextureCompanion, so the order must follow that enum. A texture "_MainTex" gets
// "_MainTex_ST" and so on.
constexpr const char* kCompanionSuffixes[3] = { "_ST", "_TexelSize", "_HDR" };
constexpr float kDefaultTexelSize[4] = { 1, 1, 1, 1 };

ShaderPassContext* s_GlobalPassContext = nullptr;

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

// The decode values used where there is no texture object to ask.
void DefaultHDRDecode(float values[4])
{
    GetTextureHDRDecodeValues(0, false, values);
}

int32_t InternCompanionName(int32_t texture, ShaderTextureCompanion companion)
{
    const core::string text = FormatString("%s%s", FastPropertyName::GetName(texture), kCompanionSuffixes[companion]);
    FastPropertyName name;
    name.Init(text.c_str());
    return name.index;
}
}

void ShaderTexturePropertyName::Init(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    texture = property.index;
    // Interned once here, so that setting textures later does not format the three strings again.
    for (int32_t companion = 0; companion < 3; ++companion)
        companions[companion] = InternCompanionName(texture, static_cast<ShaderTextureCompanion>(companion));
}

// Zeroed range starts mean that the range of each kind is empty.
ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : ThreadSharedObject<ShaderPropertySheet>(label)
    , m_KindRangeStarts{}
    , m_Names(label)
    , m_Descriptors(label)
    , m_Values(label)
    , m_Pending(label)
{
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& source)
    : ShaderPropertySheet(label)
{
    CopyFrom(source);
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    // The starts must go to zero together with the arrays, or the ranges would point at entries
    // that are gone.
    memset(m_KindRangeStarts, 0, sizeof(m_KindRangeStarts));
    if (keepMemory)
    {
        // Shrinking to zero keeps the allocation for the next fill, while clear_dealloc gives it
        // back.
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
    m_Pending.clear();
    // 0 is also what ComputeHash gives for a sheet without properties.
    m_FullHash = 0;
    m_LayoutHash = 0;
}

// Room for names and descriptors; value bytes are reserved separately because their number depends
// on the kinds and array sizes.
void ShaderPropertySheet::ReserveProperties(int32_t count)
{
    if (count <= 0)
        return;
    m_Names.reserve(static_cast<size_t>(count));
    m_Descriptors.reserve(static_cast<size_t>(count));
}

void ShaderPropertySheet::ReserveValueBytes(size_t bytes)
{
    m_Values.reserve(bytes);
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    // Copying onto itself would run memcpy over the same memory.
    if (&source == this)
        return;
    memcpy(m_KindRangeStarts, source.m_KindRangeStarts, sizeof(m_KindRangeStarts));
    m_Names.resize_uninitialized(source.m_Names.size());
    m_Descriptors.resize_uninitialized(source.m_Descriptors.size());
    m_Values.resize_uninitialized(source.m_Values.size());
    // Names and descriptors have the same length, so one test covers both. Empty arrays are
    // skipped because their data pointer may be null, which memcpy does not allow even for zero
    // bytes.
    if (!m_Names.empty())
    {
        memcpy(m_Names.data(), source.m_Names.data(), m_Names.size() * sizeof(int32_t));
        memcpy(m_Descriptors.data(), source.m_Descriptors.data(), m_Descriptors.size() * sizeof(uint32_t));
    }
    if (!m_Values.empty())
        memcpy(m_Values.data(), source.m_Values.data(), m_Values.size());
    m_Pending.resize_uninitialized(source.m_Pending.size());
    if (!m_Pending.empty())
        memcpy(m_Pending.data(), source.m_Pending.data(), m_Pending.size() * sizeof(PendingProperty));
    // The hashes are copied rather than computed, so they are as current as the source's were.
    m_FullHash = source.m_FullHash;
    m_LayoutHash = source.m_LayoutHash;
    m_Flag = source.m_Flag;
}

// Looks through the names of every kind. Pending properties are not among them until they are
// committed.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int32_t id : m_Names)
    {
        if (id == name)
            return true;
    }
    return false;
}

// Reserves room at the end of the value buffer and packs the byte offset and element count into
// one descriptor. The new bytes are uninitialized, so the caller has to write them.
bool ShaderPropertySheet::AppendValue(int32_t name, ShaderPropertyKind kind, int32_t count, uint32_t& descriptor)
{
    const size_t offset = m_Values.size();
    const size_t bytes = static_cast<size_t>(count) * kElementSizes[kind];
    // The offset must fit the descriptor's low bits and the value must end within the range they
    // can address. This is tested before anything changes, so a refused property leaves the sheet
    // as it was.
    if (offset > kShaderPropertyValueOffsetMask || offset + bytes > kShaderPropertyValueOffsetMask + 1)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Property (%s) cannot be added: the property sheet's values would exceed %u bytes",
            FastPropertyName::GetName(name), kShaderPropertyValueOffsetMask);
        return false;
    }
    descriptor = static_cast<uint32_t>(offset) | (static_cast<uint32_t>(count) << kShaderPropertyCountShift);
    m_Values.resize_uninitialized(offset + bytes);
    return true;
}

int32_t ShaderPropertySheet::AddProperty(int32_t name, ShaderPropertyKind kind, int32_t count)
{
    uint32_t descriptor;
    if (!AppendValue(name, kind, count, descriptor))
        return -1;
    // The new entry goes to the end of its kind's range and later ranges move up by one. With two
    // floats and one vector the starts are 0 2 3 3 3 3; another vector is inserted at 3 and the
    // starts become 0 2 4 4 4 4. Indices of later kinds held from before this are stale, whereas
    // value offsets still hold.
    const int32_t index = m_KindRangeStarts[kind + 1];
    for (int32_t k = kind + 1; k <= kShaderPropertyKindCount; ++k)
        ++m_KindRangeStarts[k];
    m_Names.insert(m_Names.begin() + index, name);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    return index;
}

// Returns the value's byte offset, not an index. The value gets its place at once, but name and
// descriptor wait in m_Pending, which saves shifting the sorted arrays for each addition.
int32_t ShaderPropertySheet::AddPendingProperty(int32_t name, ShaderPropertyKind kind, int32_t count)
{
    // Textures and buffers come after matrix in the kind order and are refused here.
    if (kind > kShaderPropertyMatrix || count <= 0)
        return -1;
    uint32_t descriptor;
    if (!AppendValue(name, kind, count, descriptor))
        return -1;
    const uint32_t offset = descriptor & kShaderPropertyValueOffsetMask;
    // The new value is the last one in the buffer, so clearing to the end clears exactly its
    // bytes.
    memset(m_Values.data() + offset, 0, m_Values.size() - offset);
    m_Pending.push_back({ kind, name, descriptor });
    return static_cast<int32_t>(offset);
}

// The result indexes m_Pending and not the sheet's properties.
int32_t ShaderPropertySheet::FindPendingProperty(int32_t name, ShaderPropertyKind kind) const
{
    for (size_t index = 0; index < m_Pending.size(); ++index)
    {
        if (m_Pending[index].name == name && m_Pending[index].kind == kind)
            return static_cast<int32_t>(index);
    }
    return -1;
}

// Merges the pending records into the sorted arrays in one pass. Their values already lie in the
// buffer, so only names and descriptors move. New entries go to the end of their kind's range,
// which keeps the companion indices stored in textures valid.
void ShaderPropertySheet::CommitPendingProperties()
{
    if (m_Pending.empty())
        return;
    // Only floats, vectors and matrices can be pending.
    int32_t added[kShaderPropertyKindCount] = {};
    for (const PendingProperty& pending : m_Pending)
        ++added[pending.kind];
    const size_t oldCount = m_Names.size();
    const size_t newCount = oldCount + m_Pending.size();
    m_Names.resize_uninitialized(newCount);
    m_Descriptors.resize_uninitialized(newCount);

    // Each section moves up by the pending records of the sections before it; from the last to
    // the first and from the end backwards, so no entry is overwritten before it has moved.
    int32_t shift[kShaderPropertyKindCount] = {};
    // With two floats and one vector pending, added is 2 1 0 0 0 and shift becomes 0 2 3 3 3.
    for (int32_t kind = 1; kind < kShaderPropertyKindCount; ++kind)
        shift[kind] = shift[kind - 1] + added[kind - 1];
    for (int32_t kind = kShaderPropertyKindCount - 1; kind >= 0; --kind)
    {
        if (shift[kind] == 0)
            continue;
        for (int32_t index = m_KindRangeStarts[kind + 1] - 1; index >= m_KindRangeStarts[kind]; --index)
        {
            m_Names[static_cast<size_t>(index + shift[kind])] = m_Names[static_cast<size_t>(index)];
            m_Descriptors[static_cast<size_t>(index + shift[kind])] = m_Descriptors[static_cast<size_t>(index)];
        }
    }
    int32_t next[kShaderPropertyKindCount];
    // The first free slot behind each moved section, read from the old starts, which therefore
    // must not be updated yet. With starts 0 2 3 3 3 3 and the shifts above, floats go in from 2
    // and vectors from 5.
    for (int32_t kind = 0; kind < kShaderPropertyKindCount; ++kind)
        next[kind] = m_KindRangeStarts[kind + 1] + shift[kind];
    for (const PendingProperty& pending : m_Pending)
    {
        const size_t index = static_cast<size_t>(next[pending.kind]++);
        m_Names[index] = pending.name;
        m_Descriptors[index] = pending.descriptor;
    }
    // Each start moves by what was added to the kinds before it, so 0 2 3 3 3 3 becomes 0 4 6 6 6
    // 6.
    for (int32_t kind = 1; kind <= kShaderPropertyKindCount; ++kind)
        m_KindRangeStarts[kind] += shift[kind - 1] + added[kind - 1];
    m_Pending.clear();
}

// Returns an index that holds until the next addition, or -1 when the value buffer is full. The
// count matters for a new property; one that is found keeps its size.
int32_t ShaderPropertySheet::FindOrAddProperty(int32_t name, ShaderPropertyKind kind, int32_t count, uint32_t flags)
{
    // Skipping the search saves time when the caller knows the name is new; a name already present
    // would get a second entry.
    int32_t index = (flags & kShaderPropertyFlagSkipLookup) ? -1 : FindPropertyIndex(name, kind);
    if (index < 0)
        index = AddProperty(name, kind, count);
    // The mark is added and not taken away, so a property once set as gamma stays so when later
    // calls leave the flag out.
    if (index >= 0 && (flags & kShaderPropertyFlagGamma))
        m_Descriptors[static_cast<size_t>(index)] |= kShaderPropertyGammaBit;
    return index;
}

float ShaderPropertySheet::GetFloatAt(int32_t index) const
{
    float value;
    memcpy(&value, m_Values.data() + GetValueOffset(index), sizeof(value));
    // Marked values are stored in linear form when the color space is linear, so reading turns
    // them back into what was set.
    if ((m_Descriptors[static_cast<size_t>(index)] & kShaderPropertyGammaBit) && IsLinear())
        value = LinearToGammaSpace(value);
    return value;
}

void ShaderPropertySheet::GetVectorAt(int32_t index, float value[4]) const
{
    memcpy(value, m_Values.data() + GetValueOffset(index), 4 * sizeof(float));
    if ((m_Descriptors[static_cast<size_t>(index)] & kShaderPropertyGammaBit) && IsLinear())
    {
        // The fourth component is stored as given, so it needs no conversion back.
        for (int i = 0; i < 3; ++i)
            value[i] = LinearToGammaSpace(value[i]);
    }
}

ShaderTextureRecord ShaderPropertySheet::GetTextureRecordAt(int32_t index) const
{
    return LoadTexture(static_cast<int32_t>(GetValueOffset(index)));
}

void ShaderPropertySheet::SetFloat(int32_t name, float value, uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyFloat, 1, flags);
    if (index < 0)
        return;
    // Decided by the descriptor and not by the flags, so that a call without the gamma flag still
    // stores a marked property in the same form.
    if ((m_Descriptors[static_cast<size_t>(index)] & kShaderPropertyGammaBit) && IsLinear())
        value = GammaToLinearSpace(value);
    memcpy(ValueAt(GetValueOffset(index)), &value, sizeof(value));
}

void ShaderPropertySheet::SetVectorConverted(int32_t name, Vector4f value, uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyVector, 1, flags);
    if (index < 0)
        return;
    // Converts x, y and z but leaves w, matching GetVectorAt.
    if ((m_Descriptors[static_cast<size_t>(index)] & kShaderPropertyGammaBit) && IsLinear())
    {
        value.x = GammaToLinearSpace(value.x);
        value.y = GammaToLinearSpace(value.y);
        value.z = GammaToLinearSpace(value.z);
    }
    memcpy(ValueAt(GetValueOffset(index)), &value, sizeof(value));
}

// Changes one component and keeps the other three, from the stored value if there is one and else
// from defaultValue.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int32_t component, float value, const float defaultValue[4], uint32_t flags)
{
    if (component < 0 || component > 3)
        return;
    const bool linear = IsLinear();
    float base[4];
    int32_t index = FindPropertyIndex(name, kShaderPropertyVector);
    // A stored value is already in its converted form and is taken as it is; converting it again
    // would shift the other components with each call.
    if (index >= 0)
        memcpy(base, ValueAt(GetValueOffset(index)), sizeof(base));
    else
    {
        memcpy(base, defaultValue, sizeof(base));
        if ((flags & kShaderPropertyFlagGamma) && component != 3 && linear)
        {
            for (int i = 0; i < 3; ++i)
                base[i] = GammaToLinearSpace(base[i]);
        }
        index = AddProperty(name, kShaderPropertyVector, 1);
        if (index < 0)
            return;
    }
    if (flags & kShaderPropertyFlagGamma)
        m_Descriptors[static_cast<size_t>(index)] |= kShaderPropertyGammaBit;
    if (component != 3 && (m_Descriptors[static_cast<size_t>(index)] & kShaderPropertyGammaBit) && linear)
        value = GammaToLinearSpace(value);
    // Written after the base is complete, so the new component replaces the one from the default
    // or the old value.
    base[component] = value;
    memcpy(ValueAt(GetValueOffset(index)), base, sizeof(base));
}

// The sixteen floats are stored as given, with no color conversion.
void ShaderPropertySheet::SetMatrix(int32_t name, const float value[16], uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyMatrix, 1, flags);
    if (index >= 0)
        memcpy(ValueAt(GetValueOffset(index)), value, 16 * sizeof(float));
}

void ShaderPropertySheet::SetBuffer(int32_t name, uint32_t handle, uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropertyBuffer, 1, flags);
    if (index >= 0)
        memcpy(ValueAt(GetValueOffset(index)), &handle, sizeof(handle));
}

// Writes an array and returns its property index, or -1. The first call fixes the size: after an
// array of 4, a call with 10 writes 4 elements, and one with 2 replaces the first two and leaves
// the rest. Elements are copied without color conversion.
int32_t ShaderPropertySheet::SetArray(int32_t name, ShaderPropertyKind kind, const void* source, int32_t count)
{
    if (count <= 0 || kind < kShaderPropertyFloat || kind >= kShaderPropertyKindCount)
        return -1;
    // Capped before the property is added, so the larger count cannot become the size of a new
    // array.
    if (count > kShaderPropertyMaxArraySize)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
            FastPropertyName::GetName(name), count, static_cast<int>(kShaderPropertyMaxArraySize));
        count = kShaderPropertyMaxArraySize;
    }
    const int32_t index = FindOrAddProperty(name, kind, count, 0);
    if (index < 0)
        return -1;
    // Equal to count when the property was just added, so the warning concerns properties that
    // existed before.
    const int32_t existing = GetArraySize(index);
    if (existing < count)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
            FastPropertyName::GetName(name), count, existing);
        count = existing;
    }
    const size_t bytes = static_cast<size_t>(count) * kElementSizes[kind];
    // A null source clears the elements instead, which also initializes the bytes of a new array.
    if (source != nullptr)
        memcpy(ValueAt(GetValueOffset(index)), source, bytes);
    else
        memset(ValueAt(GetValueOffset(index)), 0, bytes);
    return index;
}

// Takes a byte offset, not a property index. The record is copied, so changes to it need
// StoreTexture to take effect.
ShaderTextureRecord ShaderPropertySheet::LoadTexture(int32_t offset) const
{
    ShaderTextureRecord record;
    memcpy(&record, m_Values.data() + offset, sizeof(record));
    return record;
}

void ShaderPropertySheet::StoreTexture(int32_t offset, const ShaderTextureRecord& record)
{
    memcpy(ValueAt(static_cast<uint32_t>(offset)), &record, sizeof(record));
}

// Returns a byte offset, as do the texture helpers below. An index would not do: adding a
// companion inserts a vector ahead of the texture range and moves the texture's index, but not its
// value.
int32_t ShaderPropertySheet::FindOrAddTextureProperty(const ShaderTexturePropertyName& name)
{
    const int32_t offset = FindTextureProperty(name.texture);
    return offset >= 0 ? offset : AddTextureProperty(name, nullptr);
}

int32_t ShaderPropertySheet::AddTextureProperty(const ShaderTexturePropertyName& name, const ShaderTextureDefault* description)
{
    const int32_t index = AddProperty(name.texture, kShaderPropertyTexture, 1);
    if (index < 0)
        return -1;
    const int32_t offset = static_cast<int32_t>(GetValueOffset(index));
    ShaderTextureRecord record;
    // Without a description the record keeps its own initial dimension and default name.
    if (description != nullptr)
    {
        record.declaredDimension = description->dimension;
        if (description->defaultName != nullptr)
        {
            FastPropertyName defaultName;
            defaultName.Init(description->defaultName);
            record.defaultName = defaultName.index;
        }
    }
    // Must come before the companions are set, because SetTextureCompanion loads the record from
    // the buffer and writes the links into it.
    StoreTexture(offset, record);
    // Scale 1 and offset 0, which leaves texture coordinates unchanged.
    const float scaleOffset[4] = { 1, 1, 0, 0 };
    float hdr[4];
    DefaultHDRDecode(hdr);
    SetTextureCompanion(offset, name, kTextureCompanionScaleOffset, scaleOffset);
    SetTextureCompanion(offset, name, kTextureCompanionTexelSize, kDefaultTexelSize);
    SetTextureCompanion(offset, name, kTextureCompanionHDRDecode, hdr);
    return offset;
}

// Writes one companion vector, linking it to the texture on first use. Later calls go through the
// stored link and need no search by name.
void ShaderPropertySheet::SetTextureCompanion(int32_t textureOffset, const ShaderTexturePropertyName& name, ShaderTextureCompanion companion, const float value[4])
{
    ShaderTextureRecord record = LoadTexture(textureOffset);
    // Links count from the start of the vector range, so adding floats does not break them: link 3
    // means index 5 when vectors start at 2, and 6 once they start at 3.
    int32_t vectorIndex = record.companions[companion] >= 0 ? GetKindBegin(kShaderPropertyVector) + record.companions[companion] : -1;
    if (vectorIndex < 0)
    {
        // A name made from just an id may lack its companion ids; they are then interned here when
        // needed.
        const int32_t companionName = name.companions[companion] != -1 ? name.companions[companion] : InternCompanionName(name.texture, companion);
        // A vector already set under the companion's name is taken over rather than added twice.
        vectorIndex = FindOrAddProperty(companionName, kShaderPropertyVector, 1, 0);
        if (vectorIndex < 0)
            return;
        m_Descriptors[static_cast<size_t>(vectorIndex)] |= kShaderPropertyCompanionBit;
        record.companions[companion] = vectorIndex - GetKindBegin(kShaderPropertyVector);
        // Stored back because record is a copy. The texture's offset is still right even if the
        // line above added a vector and the buffer was reallocated.
        StoreTexture(textureOffset, record);
    }
    memcpy(ValueAt(GetValueOffset(vectorIndex)), value, 4 * sizeof(float));
}

void ShaderPropertySheet::SetTextureScaleOffsetAt(int32_t textureOffset, const ShaderTexturePropertyName& name, const float scale[2], const float offset[2])
{
    const float epsilon = 1e-6f;
    float value[4] = { scale[0], scale[1], offset[0], offset[1] };
    // Values within 1e-6 of the identity are snapped to it, scale and offset separately and both
    // components together. A scale of 1.0000005, 1 becomes exactly 1, 1, while 1.0000005, 2 is
    // kept as given.
    if (std::fabs(value[0] - 1.0f) <= epsilon && std::fabs(value[1] - 1.0f) <= epsilon)
        value[0] = value[1] = 1.0f;
    if (std::fabs(value[2]) <= epsilon && std::fabs(value[3]) <= epsilon)
        value[2] = value[3] = 0.0f;
    SetTextureCompanion(textureOffset, name, kTextureCompanionScaleOffset, value);
}

void ShaderPropertySheet::SetTextureFromObject(int32_t offset, const ShaderTexturePropertyName& name, Texture* texture, TextureMode mode)
{
    ShaderTextureRecord record = LoadTexture(offset);
    float texelSize[4] = { 1, 1, 1, 1 };
    float hdr[4];
    // Null unbinds: id and dimension become 0, and texel size and HDR decoding return to their
    // defaults. Scale and offset are left alone.
    if (texture == nullptr)
    {
        SetTexturePropertyChecked(record, 0, 0, 0, 0, name.texture);
        DefaultHDRDecode(hdr);
    }
    else
    {
        const Vector2f texel = texture->GetTexelSize();
        texelSize[0] = texel.x;
        texelSize[1] = texel.y;
        // The mode picks which size goes into z and w, the GPU one or that of the texture's data;
        // x and y are the same in both modes.
        texelSize[2] = static_cast<float>(mode == kTextureModeGPU ? texture->GetGPUWidth() : texture->GetDataWidth());
        texelSize[3] = static_cast<float>(mode == kTextureModeGPU ? texture->GetGPUHeight() : texture->GetDataHeight());
        GetTextureHDRDecodeValues(texture->GetLightmapFormat(), texture->GetActiveTextureColorSpace() != 0, hdr);
        SetTexturePropertyChecked(record, static_cast<int32_t>(texture->GetTextureID().m_ID), texture->GetDimension(), 0,
            texture->GetBindMultisampled() ? 1 : 0, name.texture);
    }
    // Stored before the companions are set. They may write new links into the stored record, which
    // this local copy would overwrite if it were stored afterwards.
    StoreTexture(offset, record);
    SetTextureCompanion(offset, name, kTextureCompanionTexelSize, texelSize);
    SetTextureCompanion(offset, name, kTextureCompanionHDRDecode, hdr);
}

// The common path of the four setters below. A null scale leaves the present scale and offset
// alone; with a scale given, offset is read too and must not be null.
void ShaderPropertySheet::SetTextureInMode(const ShaderTexturePropertyName& name, Texture* texture, TextureMode mode, const float* scale, const float* offset)
{
    const int32_t textureOffset = FindOrAddTextureProperty(name);
    if (textureOffset < 0)
        return;
    SetTextureFromObject(textureOffset, name, texture, mode);
    if (scale != nullptr)
        SetTextureScaleOffsetAt(textureOffset, name, scale, offset);
}

void ShaderPropertySheet::SetTexture(const ShaderTexturePropertyName& name, Texture* texture)
{
    SetTextureInMode(name, texture, kTextureModeGPU, nullptr, nullptr);
}

void ShaderPropertySheet::SetTextureByDataSize(const ShaderTexturePropertyName& name, Texture* texture)
{
    SetTextureInMode(name, texture, kTextureModeData, nullptr, nullptr);
}

void ShaderPropertySheet::SetTextureWithTexelSize(const ShaderTexturePropertyName& name, Texture* texture, const float scale[2], const float offset[2])
{
    SetTextureInMode(name, texture, kTextureModeGPU, scale, offset);
}

void ShaderPropertySheet::SetTextureWithScaleOffsetByDataSize(const ShaderTexturePropertyName& name, Texture* texture, const float scale[2], const float offset[2])
{
    SetTextureInMode(name, texture, kTextureModeData, scale, offset);
}

void ShaderPropertySheet::SetTextureScaleOffset(const ShaderTexturePropertyName& name, const float scale[2], const float offset[2])
{
    const int32_t textureOffset = FindOrAddTextureProperty(name);
    if (textureOffset >= 0)
        SetTextureScaleOffsetAt(textureOffset, name, scale, offset);
}

// Binds a bare texture id, so the sizes come from the caller. With id 0 the dimension is 0 and the
// texel size falls back to ones, whatever sizes were passed.
void ShaderPropertySheet::SetTextureById(const ShaderTexturePropertyName& name, TextureID handle, int32_t width, int32_t height, float texelWidth, float texelHeight)
{
    const int32_t offset = FindOrAddTextureProperty(name);
    if (offset < 0)
        return;
    const int32_t id = static_cast<int32_t>(handle.m_ID);
    ShaderTextureRecord record = LoadTexture(offset);
    SetTexturePropertyChecked(record, id, id != 0 ? 2 : 0, 0, 0, name.texture);
    StoreTexture(offset, record);
    // Laid out as in SetTextureFromObject: texel size in x and y, width and height in z and w.
    const float texelSize[4] = { texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height) };
    float hdr[4];
    DefaultHDRDecode(hdr);
    SetTextureCompanion(offset, name, kTextureCompanionTexelSize, id != 0 ? texelSize : kDefaultTexelSize);
    SetTextureCompanion(offset, name, kTextureCompanionHDRDecode, hdr);
}

void ShaderPropertySheet::SetTextureAndSampler(const ShaderTexturePropertyName& name, const ShaderTextureBinding* binding)
{
    const int32_t offset = FindOrAddTextureProperty(name);
    if (offset < 0)
        return;
    if (binding == nullptr || binding->textureID == 0)
    {
        // A missing binding takes the same path as a null texture, so the companions are reset as
        // well.
        SetTextureFromObject(offset, name, nullptr, kTextureModeGPU);
        return;
    }
    ShaderTextureRecord record = LoadTexture(offset);
    SetTexturePropertyChecked(record, binding->textureID, binding->dimension, binding->secondHandle, binding->flag, name.texture);
    StoreTexture(offset, record);
    SetTextureCompanion(offset, name, kTextureCompanionTexelSize, binding->texelSize);
    SetTextureCompanion(offset, name, kTextureCompanionHDRDecode, binding->hdrDecode);
}

// Changes the record alone. Companions of an existing property keep their values, and a new
// property has the defaults from AddTextureProperty.
void ShaderPropertySheet::SetTextureHandle(int32_t name, TextureID handle, int32_t dimension, int32_t secondHandle)
{
    const int32_t offset = FindOrAddTextureProperty(ShaderTexturePropertyName(name));
    if (offset < 0)
        return;
    ShaderTextureRecord record = LoadTexture(offset);
    SetTexturePropertyChecked(record, static_cast<int32_t>(handle.m_ID), dimension, secondHandle, 0, name);
    StoreTexture(offset, record);
}

void ShaderPropertySheet::SetTextureRecord(int32_t name, const ShaderTextureRecord& record)
{
    const int32_t offset = FindOrAddTextureProperty(ShaderTexturePropertyName(name));
    // The record replaces the stored one with its companion links, which therefore have to be
    // right for this sheet's vector range.
    if (offset >= 0)
        StoreTexture(offset, record);
}

void ShaderPropertySheet::CopyVectorPropertyFrom(const ShaderPropertySheet& source, int32_t sourceIndex)
{
    float value[4];
    // Copied in stored form without conversion; the gamma mark is carried over below so that later
    // reads convert it properly.
    memcpy(value, source.m_Values.data() + source.GetValueOffset(sourceIndex), sizeof(value));
    const int32_t index = FindOrAddProperty(source.GetPropertyName(sourceIndex), kShaderPropertyVector, 1, 0);
    if (index < 0)
        return;
    memcpy(ValueAt(GetValueOffset(index)), value, sizeof(value));
    m_Descriptors[static_cast<size_t>(index)] |= source.GetDescriptor(sourceIndex) & (kShaderPropertyGammaBit | kShaderPropertyCompanionBit);
}

// Copies a texture and its companion vectors from another sheet, replacing what is here. Returns
// false when the source lacks the texture or there is no room for it.
bool ShaderPropertySheet::CopyTexturePropertyFrom(const ShaderTexturePropertyName& name, const ShaderPropertySheet& source)
{
    const int32_t sourceOffset = source.FindTextureProperty(name.texture);
    if (sourceOffset < 0)
        return false;
    const ShaderTextureRecord sourceRecord = source.LoadTexture(sourceOffset);
    int32_t offset = FindTextureProperty(name.texture);
    if (offset < 0)
    {
        const int32_t index = AddProperty(name.texture, kShaderPropertyTexture, 1);
        if (index < 0)
            return false;
        offset = static_cast<int32_t>(GetValueOffset(index));
    }
    ShaderTextureRecord record = sourceRecord;
    // The source's links count within its own vector range and mean nothing here. They are
    // cleared, and SetTextureCompanion finds the copied vectors again by name when it next sets
    // one.
    record.companions[0] = record.companions[1] = record.companions[2] = -1;
    StoreTexture(offset, record);
    for (int32_t companion : sourceRecord.companions)
    {
        // A negative link means the source has no such vector linked.
        if (companion >= 0)
            CopyVectorPropertyFrom(source, source.GetKindBegin(kShaderPropertyVector) + companion);
    }
    return true;
}

// Clears the id in each texture property that holds it, so the sheet no longer refers to that
// texture. Dimension, default name and companions stay.
void ShaderPropertySheet::RemoveTextureReferences(TextureID handle)
{
    const int32_t id = static_cast<int32_t>(handle.m_ID);
    for (int32_t index = GetKindBegin(kShaderPropertyTexture); index < GetKindEnd(kShaderPropertyTexture); ++index)
    {
        uint8_t* value = ValueAt(GetValueOffset(index));
        int32_t stored;
        // The id is the record's first field, so its four bytes can be compared and cleared
        // without loading the whole record.
        memcpy(&stored, value, sizeof(stored));
        if (stored == id)
            memset(value, 0, sizeof(stored));
    }
}

// The setters above do not refresh the hashes, so this has to run after changes and before the
// hashes are used.
void ShaderPropertySheet::ComputeHash()
{
    if (GetPropertyCount() == 0)
    {
        m_FullHash = 0;
        m_LayoutHash = 0;
        return;
    }
    // Each hash seeds the next: names, then descriptors, then values. Sheets that differ just in
    // their values thus share a layout hash but, barring collisions, not a full hash.
    const uint32_t names = XXHash32(m_Names.data(), m_Names.size() * sizeof(int32_t), kHashSeed);
    m_LayoutHash = XXHash32(m_Descriptors.data(), m_Descriptors.size() * sizeof(uint32_t), names);
    m_FullHash = XXHash32(m_Values.data(), m_Values.size(), m_LayoutHash);
}

// Writes 24 bytes of range starts, the names, the descriptors, the value bytes and the two hashes,
// with no size check. The destination needs 32 + 8 * count bytes plus the values: three properties
// with 36 value bytes take 92. The hashes are written as they stand, so ComputeHash must run first
// if they are to match.
void ShaderPropertySheet::WriteBlob(uint8_t* destination) const
{
    const size_t count = m_Names.size();
    uint8_t* cursor = destination;
    memcpy(cursor, m_KindRangeStarts, sizeof(m_KindRangeStarts));
    cursor += sizeof(m_KindRangeStarts);
    if (count != 0)
    {
        memcpy(cursor, m_Names.data(), count * sizeof(int32_t));
        memcpy(cursor + count * sizeof(int32_t), m_Descriptors.data(), count * sizeof(uint32_t));
    }
    cursor += 8 * count;
    if (!m_Values.empty())
        memcpy(cursor, m_Values.data(), m_Values.size());
    cursor += m_Values.size();
    memcpy(cursor, &m_FullHash, sizeof(m_FullHash));
    memcpy(cursor + 4, &m_LayoutHash, sizeof(m_LayoutHash));
}

// Makes the sheet use a blob laid out by WriteBlob in place. The names, descriptors and values are
// pointed at the blob's memory, so the blob must outlive this use of it.
bool ShaderPropertySheet::ReadBlobView(const uint8_t* blob, size_t size)
{
    int32_t starts[kShaderPropertyKindCount + 1];
    // 32 bytes is an empty sheet: six range starts and two hashes.
    if (blob == nullptr || size < 32)
        return false;
    memcpy(starts, blob, sizeof(starts));
    const int32_t count = starts[kShaderPropertyKindCount];
    // The last start is the number of properties, and each takes 8 bytes for name and descriptor.
    // A count of 3 thus needs at least 56 bytes.
    if (starts[0] != 0 || count < 0 || 32 + 8 * static_cast<size_t>(count) > size)
        return false;
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
    {
        // Starts may not fall, or a kind would have a range of negative length. Members are
        // assigned after this, so a rejected blob leaves the sheet unchanged.
        if (starts[k] > starts[k + 1])
            return false;
    }
    memcpy(m_KindRangeStarts, starts, sizeof(starts));
    // The value size is not stored; it is what remains after the fixed part and the two arrays, 36
    // for a blob of 92 bytes with three properties.
    const size_t valueSize = size - 32 - 8 * static_cast<size_t>(count);
    uint8_t* names = const_cast<uint8_t*>(blob) + sizeof(starts);
    m_Names.assign_external(reinterpret_cast<int32_t*>(names), static_cast<size_t>(count));
    m_Descriptors.assign_external(reinterpret_cast<uint32_t*>(names + 4 * static_cast<size_t>(count)), static_cast<size_t>(count));
    m_Values.assign_external(names + 8 * static_cast<size_t>(count), valueSize);
    // Read from the last eight bytes rather than computed again.
    memcpy(&m_FullHash, blob + size - 8, sizeof(m_FullHash));
    memcpy(&m_LayoutHash, blob + size - 4, sizeof(m_LayoutHash));
    return true;
}

// The properties are copied through the sheet's own CopyFrom, so the two contexts do not share
// value memory.
void ShaderPassContext::CopyFrom(const ShaderPassContext& source)
{
    word = source.word;
    keywords = source.keywords;
    properties.CopyFrom(source.properties);
    ownStencil = source.ownStencil;
    inCommandBuffer = source.inCommandBuffer;
}

void InitializeGlobalShaderPassContext()
{
    // A second call keeps the existing context and its contents. There is no lock here, so calls
    // must not overlap.
    if (s_GlobalPassContext == nullptr)
        s_GlobalPassContext = NewObjectWithLabel<ShaderPassContext>(kMemShader);
}

void CleanupGlobalShaderPassContext()
{
    DeleteObjectWithLabel(s_GlobalPassContext, kMemShader);
    // Reset so that the getter returns null afterwards and a later initialization makes a new
    // context.
    s_GlobalPassContext = nullptr;
}

// Null before initialization and after cleanup. The context stays owned here, so callers must not
// delete it.
ShaderPassContext* GetGlobalShaderPassContext()
{
    return s_GlobalPassContext;
}
