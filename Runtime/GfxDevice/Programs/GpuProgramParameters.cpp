/*
 * Collects the parameters a shader program declares and turns their current values into a compact
 * byte blob that can be bound later. The Add methods fill the lists, MakeReady sorts them and
 * computes the size, and only then may the two Prepare methods run, since blob entries name a
 * parameter by its place in the sorted list. Both write value sections, textures, buffers and
 * samplers in that order; one writes every parameter, the other only what a single sheet sets. The
 * Bind methods read the texture and sampler parts back. Separate helpers at the end take apart
 * uniform names and shader text.
 */
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// As an entry header this would mean zero elements, so it cannot be mistaken for an entry that
// holds at least one.
const uint32_t kSectionEnd = 0x0000FFFFu;
// Buffer entries begin with a plain 32-bit position instead of a packed header, so they need an
// end value that no list position reaches.
const uint32_t kBufferSectionEnd = 0xFFFFFFFFu;
// Bytes per element in the blob, indexed by the kind KindAt returns. A vector takes 16 bytes even
// if the shader declares fewer components.
const uint32_t kElementSizes[3] = { 4, 16, 64 };

int32_t Intern(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Value lists sort floats (one column) first, then vectors, then matrices.
bool ValueOrder(const ValueParameter& a, const ValueParameter& b)
{
    // A float has 1 row and 1 column, a vector 1 row and up to 4 columns, and a full matrix 4
    // rows, so comparing rows before columns gives the wanted order. The flag only separates a
    // vector from a matrix of the same shape.
    if (a.rowCount != b.rowCount)
        return a.rowCount < b.rowCount;
    if (a.colCount != b.colCount)
        return a.colCount < b.colCount;
    return (a.flags & kValueParamMatrix) < (b.flags & kValueParamMatrix);
}

// Counts the three groups by walking the sorted list once. Shapes 1x1, 1x1, 1x4 and a 4x4 matrix
// give 2 floats, 1 vector and 1 matrix. KindAt later derives the kind from these counts alone, so
// they must match the list.
void SortAndCount(dynamic_array<ValueParameter>& values, uint32_t& floats, uint32_t& vectors, uint32_t& matrices)
{
    std::sort(values.begin(), values.end(), ValueOrder);
    const uint32_t total = static_cast<uint32_t>(values.size());
    uint32_t index = 0;
    while (index < total && values[index].colCount == 1)
        ++index;
    floats = index;
    while (index < total && (values[index].flags & kValueParamMatrix) == 0)
        ++index;
    vectors = index - floats;
    matrices = total - index;
}

ShaderPropertyKind KindAt(uint32_t position, uint32_t floats, uint32_t vectors)
{
    // With 2 floats and 1 vector, positions 0 and 1 are floats, 2 is a vector and everything from
    // 3 on is a matrix.
    if (position < floats)
        return kShaderPropertyFloat;
    return position < floats + vectors ? kShaderPropertyVector : kShaderPropertyMatrix;
}

uint32_t SectionSize(const dynamic_array<ValueParameter>& values, uint32_t floats, uint32_t vectors)
{
    // The first 4 bytes are for the end marker, and each value adds 4 for its header. A float and
    // an array of 4 vectors need 4 + (4 + 4) + (4 + 64) = 80 bytes.
    uint32_t size = 4;
    for (uint32_t position = 0; position < values.size(); ++position)
    {
        const int32_t arraySize = values[position].arraySize;
        const uint32_t element = kElementSizes[KindAt(position, floats, vectors)];
        size += 4 + (arraySize != 0 ? element * static_cast<uint32_t>(arraySize) : element);
    }
    return size;
}

// Appends to a blob, doubling its capacity when it runs out.
class BlobWriter
{
public:
    // The blob may already hold data, so the room is added to its present size and nothing is
    // overwritten.
    BlobWriter(dynamic_array<uint8_t>& blob, uint32_t reserve) : m_Blob(blob) { m_Blob.reserve(m_Blob.size() + reserve); }

    size_t Position() const { return m_Blob.size(); }
    // Returns the start of the new bytes, or null if the blob could not grow. The pointer holds
    // only until the next growth, which may move the buffer; callers that need a place for longer
    // keep its position.
    uint8_t* Grow(size_t bytes)
    {
        const size_t at = m_Blob.size();
        if (at + bytes > m_Blob.capacity())
            m_Blob.reserve(std::max(m_Blob.capacity() * 2, at + bytes));
        m_Blob.resize_uninitialized(at + bytes);
        return m_Blob.size() == at + bytes ? m_Blob.data() + at : nullptr;
    }
    void Write(const void* data, size_t bytes)
    {
        // An empty source, such as an empty array, may have no buffer at all.
        if (bytes == 0)
            return;
        if (uint8_t* destination = Grow(bytes))
            memcpy(destination, data, bytes);
    }
    void WriteZeros(size_t bytes)
    {
        if (uint8_t* destination = Grow(bytes))
            memset(destination, 0, bytes);
    }
    void WriteU32(uint32_t value) { Write(&value, sizeof(value)); }
    // The position must lie within bytes already written. It need not be aligned, hence the
    // memcpy.
    void PatchU32(size_t position, uint32_t value) { memcpy(m_Blob.data() + position, &value, sizeof(value)); }

private:
    dynamic_array<uint8_t>& m_Blob;
};

// Three elements at position 5 give 0x00030005. Each half has 16 bits, so neither number may
// exceed 65535.
uint32_t EntryHeader(uint32_t elements, uint32_t position)
{
    return (elements << 16) | (position & 0xFFFFu);
}

// Values from these sources get a patch record that tells where they sit in the blob; a value from
// another source stays as it was written.
bool IsPatched(ShaderValueSource source)
{
    return source == kShaderValueFromGlobal || source == kShaderValueFromBuiltin || source == kShaderValueDefault;
}

void AddPatch(ValuePatchLists& lists, ValuePatchKind kind, const ValuePatch& patch, uint64_t total)
{
    lists.patches[kind].push_back(patch);
    // Patches are counted per value but totals per element: an array of 8 vectors adds one patch
    // and 8 to the total.
    lists.totals[kind] += total;
}

const BuiltinShaderParamValues& CurrentBuiltinValues()
{
    if (IsGfxDevice())
        return GetGfxDevice().GetBuiltinParamValues();
    // Without a device, reset values stand in, so preparation still has something to read. The set
    // is initialised once, on first use, even if several threads arrive together.
    static const BuiltinShaderParamValues* s_Unset = []() {
        static BuiltinShaderParamValues values;
        values.Reset();
        return &values;
    }();
    return *s_Unset;
}

// Bundles what one PrepareValuesForStage call looks values up in. It holds borrowed pointers and a
// reference, so it must not outlive that call.
struct StageSources
{
    const ShaderPropertySheet* local;
    const ShaderPropertySheet* global;
    const BuiltinShaderParamValues& builtins;
    uint64_t baseOffset;
    ValuePatchLists* patchLists;
};

// Writes an entry for every declared value, whether or not it was found, so the layout depends
// only on the declarations.
void WriteValueSection(BlobWriter& writer, const dynamic_array<ValueParameter>& values, uint32_t floats, uint32_t vectors, const StageSources& sources)
{
    for (uint32_t position = 0; position < values.size(); ++position)
    {
        const ValueParameter& value = values[position];
        const ShaderPropertyKind kind = KindAt(position, floats, vectors);
        const uint32_t elementSize = kElementSizes[kind];
        const uint32_t elements = value.arraySize != 0 ? static_cast<uint32_t>(value.arraySize) : 1;
        const ShaderValueRef found = FindPropertyValue(kind, sources.local, sources.global, sources.builtins, value.nameId);
        const uint32_t available = found.count > 0 ? static_cast<uint32_t>(found.count) : 0;
        // If 4 matrices are declared and 2 are available, 128 bytes are copied and 128 zeroed.
        // Extra source elements are dropped, and a negative count is treated as none.
        const uint32_t copied = std::min(elements, available);

        writer.WriteU32(EntryHeader(elements, position));
        // Taken after the header, so the patch points at the data itself. It is an offset because
        // later writes may move the blob.
        const size_t dataPosition = writer.Position();
        writer.Write(found.data, copied * elementSize);
        writer.WriteZeros((elements - copied) * elementSize);

        if (sources.patchLists != nullptr && IsPatched(found.source))
        {
            // The patch keeps both the number of elements found and the number declared, as the
            // two can differ for arrays.
            const ValuePatch patch = { sources.baseOffset + dataPosition, static_cast<uint32_t>(value.nameId), found.sourceOffset, 0, 0,
                static_cast<uint16_t>(available), static_cast<uint16_t>(elements) };
            AddPatch(*sources.patchLists, static_cast<ValuePatchKind>(kind), patch, elements);
        }
    }
    writer.WriteU32(kSectionEnd);
}

// Unlike WriteValueSection, this leaves out values the sheet lacks, so a section may hold
// positions 0 and 3 only. Its headers carry the number of elements copied, not the number
// declared, and nothing is padded with zeros.
void WriteSheetValueSection(BlobWriter& writer, const dynamic_array<ValueParameter>& values, uint32_t floats, uint32_t vectors, const ShaderPropertySheet& sheet)
{
    for (uint32_t position = 0; position < values.size(); ++position)
    {
        const ValueParameter& value = values[position];
        const ShaderPropertyKind kind = KindAt(position, floats, vectors);
        const int32_t property = sheet.FindPropertyIndex(value.nameId, kind);
        if (property < 0)
            continue;
        const uint32_t elements = value.arraySize != 0 ? static_cast<uint32_t>(value.arraySize) : 1;
        const uint32_t copied = std::min(elements, static_cast<uint32_t>(sheet.GetArraySize(property)));
        writer.WriteU32(EntryHeader(copied, position));
        writer.Write(sheet.GetValueBuffer() + sheet.GetValueOffset(property), copied * kElementSizes[kind]);
    }
    writer.WriteU32(kSectionEnd);
}
}

ValuePatchLists::ValuePatchLists()
    : patches{ dynamic_array<ValuePatch>(kMemDynamicArray), dynamic_array<ValuePatch>(kMemDynamicArray), dynamic_array<ValuePatch>(kMemDynamicArray),
          dynamic_array<ValuePatch>(kMemDynamicArray), dynamic_array<ValuePatch>(kMemDynamicArray) }
{
}

GpuProgramParameters::GpuProgramParameters()
    : values(kMemDynamicArray)
    , textures(kMemDynamicArray)
    , uavs(kMemDynamicArray)
    , buffers(kMemDynamicArray)
    , samplers(kMemDynamicArray)
    , constantBuffers(kMemDynamicArray)
    , imageUniforms(kMemDynamicArray)
    , atomicCounterBindings(kMemDynamicArray)
{
}

// A vector is stored as one row with its dimension as the column count, so dimension 1 ends up
// among the floats. Struct members go to the struct's own list, without an array size, and an
// index outside the lists drops the parameter.
void GpuProgramParameters::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension, int32_t cbIndex, int32_t structIndex, NameSet* nameSet)
{
    if (structIndex == -1)
    {
        AddValueParam(name, index, arraySize, type, 1, dimension, cbIndex, structIndex, 0, nameSet);
        return;
    }
    if (cbIndex < 0 || static_cast<size_t>(cbIndex) >= constantBuffers.size())
        return;
    ConstantBuffer& buffer = constantBuffers[static_cast<size_t>(cbIndex)];
    if (structIndex < 0 || static_cast<size_t>(structIndex) >= buffer.structs.size())
        return;
    const int32_t nameId = Intern(name);
    buffer.structs[static_cast<size_t>(structIndex)].members.push_back({ nameId, index, type, 1, static_cast<uint8_t>(dimension) });
    InsertPropertyName(nameSet, nameId);
}

void GpuProgramParameters::AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t colCount, int32_t cbIndex, int32_t structIndex, uint8_t flags, NameSet* nameSet)
{
    ConstantBuffer* buffer = nullptr;
    // A negative buffer index means a value outside constant buffers; one past the end drops the
    // value before anything is stored.
    if (cbIndex >= 0)
    {
        if (static_cast<size_t>(cbIndex) >= constantBuffers.size())
            return;
        buffer = &constantBuffers[static_cast<size_t>(cbIndex)];
    }

    if (structIndex == -1)
    {
        // Built-in instance matrices are recorded in a fixed slot with their place and shape.
        // Struct members are not checked for these names.
        int32_t slot = -1;
        if (name != nullptr && FindBuiltinInstanceMatrix(name, &slot) && slot >= 0 && slot < kBuiltinSlotCount)
        {
            BuiltinMatrixSlot& matrix = builtinMatrixSlots[slot];
            matrix.index = index;
            matrix.rowCount = static_cast<uint16_t>(rowCount);
            matrix.colCount = static_cast<uint16_t>(colCount);
            if (buffer != nullptr)
                matrix.cbKey = buffer->GetKey();
            matrix.vectorized = (flags & kValueParamVectorizedMatrix) != 0 ? 1 : 0;
            // These two matrices live only in their slots: they enter neither the value list nor
            // the name set, so the Prepare methods write nothing for them. The other slots are
            // recorded and also kept as ordinary values.
            if (slot == kBuiltinSlotObjectToWorld || slot == kBuiltinSlotWorldToObject)
                return;
        }
    }

    const int32_t nameId = Intern(name);
    if (structIndex == -1)
    {
        const ValueParameter value = { nameId, index, arraySize, type, static_cast<uint8_t>(rowCount), static_cast<uint8_t>(colCount), flags };
        (buffer != nullptr ? buffer->values : values).push_back(value);
    }
    else
    {
        // A struct member needs a constant buffer and an existing struct; otherwise it is dropped
        // and its name stays out of the set.
        if (buffer == nullptr || structIndex < 0 || static_cast<size_t>(structIndex) >= buffer->structs.size())
            return;
        buffer->structs[static_cast<size_t>(structIndex)].members.push_back({ nameId, index, type, static_cast<uint8_t>(rowCount), static_cast<uint8_t>(colCount) });
    }
    InsertPropertyName(nameSet, nameId);
}

void GpuProgramParameters::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t colCount, int32_t cbIndex, int32_t structIndex, NameSet* nameSet)
{
    AddValueParam(name, index, arraySize, type, rowCount, colCount, cbIndex, structIndex, kValueParamMatrix, nameSet);
}

void GpuProgramParameters::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multiSampled, int32_t dim, NameSet* nameSet)
{
    const int32_t nameId = Intern(name);
    textures.push_back({ nameId, index, samplerIndex, static_cast<uint8_t>(multiSampled ? 1 : 0), dim });
    InsertPropertyName(nameSet, nameId);
}

void GpuProgramParameters::AddUAVParam(const char* name, int32_t index, int32_t originalIndex, NameSet* nameSet)
{
    const int32_t nameId = Intern(name);
    uavs.push_back({ nameId, index, originalIndex });
    InsertPropertyName(nameSet, nameId);
}

void GpuProgramParameters::AddBufferParam(const char* name, int32_t index, NameSet* nameSet, int32_t word2, int32_t word3)
{
    const int32_t nameId = Intern(name);
    buffers.push_back({ nameId, index, { word2, word3 } });
    InsertPropertyName(nameSet, nameId);
}

// Must run after the last Add call and before a Prepare method. Values added later would be
// unsorted and missing from the counts.
void GpuProgramParameters::MakeReady()
{
    SortAndCount(values, floatCount, vectorCount, matrixCount);
    uint32_t size = SectionSize(values, floatCount, vectorCount);
    for (ConstantBuffer& buffer : constantBuffers)
    {
        SortAndCount(buffer.values, buffer.floatCount, buffer.vectorCount, buffer.matrixCount);
        // A buffer of another kind is written as a bare end marker in PrepareValuesForStage, hence
        // 4 bytes.
        size += buffer.kind != kConstantBufferNormal ? 4 : SectionSize(buffer.values, buffer.floatCount, buffer.vectorCount);
    }
    // The last 12 bytes are for the texture count, the buffer end marker and the sampler count.
    // The sum only serves to reserve memory, and BlobWriter grows the blob if more is needed.
    size += 16 * static_cast<uint32_t>(textures.size()) + 8 * static_cast<uint32_t>(samplers.size()) + 20 * static_cast<uint32_t>(buffers.size()) + 12;
    valuesSize = size;
}

// Appends the values for one stage, looking in the local sheet, the global sheet and the built-in
// values. Patch offsets are baseOffset plus the position in this blob, so baseOffset must be the
// place where the blob's first byte will end up.
void GpuProgramParameters::PrepareValuesForStage(const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet, dynamic_array<uint8_t>& blob,
    uint64_t baseOffset, ValuePatchLists* patchLists, bool* outMissingTexture) const
{
    const StageSources sources = { localSheet, globalSheet, CurrentBuiltinValues(), baseOffset, patchLists };
    BlobWriter writer(blob, valuesSize);

    WriteValueSection(writer, values, floatCount, vectorCount, sources);
    for (const ConstantBuffer& buffer : constantBuffers)
    {
        // The marker keeps one section per constant buffer, so the reader stays in step with the
        // buffer list.
        if (buffer.kind != kConstantBufferNormal)
            writer.WriteU32(kSectionEnd);
        else
            WriteValueSection(writer, buffer.values, buffer.floatCount, buffer.vectorCount, sources);
    }

    writer.WriteU32(static_cast<uint32_t>(textures.size()));
    for (const TextureParameter& texture : textures)
    {
        const ShaderTextureRef found = FindTextureForBinding(localSheet, globalSheet, sources.builtins, texture.nameId, texture.dim);
        const GfxTextureParam binding = BuildTextureParam(found.record, texture.index, texture.samplerIndex, texture.multiSampled != 0);
        const size_t position = writer.Position();
        writer.Write(&binding, sizeof(binding));
        // The flag is only ever raised here, so the caller has to clear it first. A default
        // texture gets no patch, whereas a default value does.
        if (found.source == kShaderValueDefault && outMissingTexture != nullptr)
            *outMissingTexture = true;
        if (patchLists != nullptr && (found.source == kShaderValueFromGlobal || found.source == kShaderValueFromBuiltin))
        {
            // A built-in texture is named by its offset combined with the built-in texture tag, a
            // global one by its property id.
            const uint32_t nameId = found.source == kShaderValueFromBuiltin ? (found.sourceOffset | kBuiltinPropertyTexture) : static_cast<uint32_t>(texture.nameId);
            const ValuePatch patch = { baseOffset + position, nameId, found.sourceOffset, static_cast<uint32_t>(texture.index), static_cast<uint32_t>(texture.samplerIndex), 1, 1 };
            AddPatch(*patchLists, kValuePatchTexture, patch, 1);
        }
    }

    for (uint32_t position = 0; position < buffers.size(); ++position)
    {
        const BufferParameter& buffer = buffers[position];
        const ShaderValueRef found = FindPropertyValue(kShaderPropertyBuffer, localSheet, globalSheet, sources.builtins, buffer.nameId);
        uint32_t handle = 0;
        // The handle is read whatever the source, so the look-up has to supply four readable bytes
        // even for a buffer nobody set.
        memcpy(&handle, found.data, sizeof(handle));
        writer.WriteU32(position);
        const size_t handlePosition = writer.Position();
        writer.WriteU32(handle);
        if (patchLists != nullptr && IsPatched(found.source))
        {
            const ValuePatch patch = { baseOffset + handlePosition, static_cast<uint32_t>(buffer.nameId), found.sourceOffset, 0, 0, 1, 1 };
            AddPatch(*patchLists, kValuePatchBuffer, patch, 1);
        }
    }
    writer.WriteU32(kBufferSectionEnd);

    writer.WriteU32(static_cast<uint32_t>(samplers.size()));
    writer.Write(samplers.data(), samplers.size() * sizeof(uint64_t));
}

// Appends only what this sheet sets, in the same section order as PrepareValuesForStage but with
// entries left out. No global or built-in values are consulted and no patches are made.
void GpuProgramParameters::PrepareValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& blob) const
{
    BlobWriter writer(blob, valuesSize);
    WriteSheetValueSection(writer, values, floatCount, vectorCount, sheet);
    for (const ConstantBuffer& buffer : constantBuffers)
    {
        if (buffer.kind == kConstantBufferStereo)
            writer.WriteU32(kSectionEnd);
        else
            WriteSheetValueSection(writer, buffer.values, buffer.floatCount, buffer.vectorCount, sheet);
    }

    // Textures may be skipped below, so the count is not known yet: a zero holds its place and is
    // overwritten after the loop.
    const size_t countPosition = writer.Position();
    writer.WriteU32(0);
    uint32_t written = 0;
    for (const TextureParameter& texture : textures)
    {
        const int32_t property = sheet.FindPropertyIndex(texture.nameId, kShaderPropertyTexture);
        if (property < 0)
            continue;
        ShaderTextureRecord record;
        memcpy(&record, sheet.GetValueBuffer() + sheet.GetValueOffset(property), sizeof(record));
        // A declared dimension of 1 accepts a texture of any dimension; otherwise the two must
        // match. A texture without an id is treated as not set.
        if (record.textureID == 0 || (texture.dim != 1 && texture.dim != record.dimension))
            continue;
        const GfxTextureParam binding = BuildTextureParam(record, texture.index, texture.samplerIndex, texture.multiSampled != 0);
        writer.Write(&binding, sizeof(binding));
        ++written;
    }
    // If the blob could not grow, the place for the count may not exist, and patching it would
    // write past the end.
    if (blob.size() >= countPosition + sizeof(uint32_t))
        writer.PatchU32(countPosition, written);

    for (uint32_t position = 0; position < buffers.size(); ++position)
    {
        const int32_t property = sheet.FindPropertyIndex(buffers[position].nameId, kShaderPropertyBuffer);
        if (property < 0)
            continue;
        writer.WriteU32(position);
        writer.Write(sheet.GetValueBuffer() + sheet.GetValueOffset(property), sizeof(uint32_t));
    }
    writer.WriteU32(kBufferSectionEnd);
    // No samplers are written, but the zero count keeps the section readable for BindSamplers.
    writer.WriteU32(0);
}

// Reads a count and that many records, and returns the position just after them, where the buffer
// entries begin. The records go to the device in place, without a copy.
const uint8_t* GpuProgramParameters::BindTextures(const uint8_t* position, GfxDevice& device, int32_t stage)
{
    uint32_t count = 0;
    memcpy(&count, position, sizeof(count));
    position += sizeof(count);
    if (count != 0)
        device.SetTextures(stage, static_cast<int32_t>(count), reinterpret_cast<const GfxTextureParam*>(position));
    return position + count * sizeof(GfxTextureParam);
}

const uint8_t* GpuProgramParameters::BindSamplers(const uint8_t* position, GfxDevice& device, int32_t stage)
{
    uint32_t count = 0;
    memcpy(&count, position, sizeof(count));
    position += sizeof(count);
    if (count == 0)
        return position;
    const size_t bytes = count * sizeof(uint64_t);
    if (reinterpret_cast<uintptr_t>(position) % alignof(uint64_t) == 0)
    {
        device.SetSamplers(stage, static_cast<int32_t>(count), reinterpret_cast<const uint64_t*>(position));
    }
    else
    {
        // Sections start on 4-byte boundaries; the device reads whole 64-bit words.
        dynamic_array<uint64_t> aligned(kMemTempAlloc);
        aligned.resize_uninitialized(count);
        // If the temporary memory is not available the samplers are not set, but the position
        // still moves past them so that reading can go on.
        if (aligned.size() == count)
        {
            memcpy(aligned.data(), position, bytes);
            device.SetSamplers(stage, static_cast<int32_t>(count), aligned.data());
        }
    }
    return position + bytes;
}

bool IsArrayUniformName(const char* name, int32_t length, int32_t reportedSize, bool* outHasIndexSuffix)
{
    // Four characters are the least that leave a name before the suffix, as in "a[0]"; a bare
    // "[0]" does not count. A uniform without the suffix is still an array if its reported size is
    // above 1.
    const bool hasSuffix = name != nullptr && length >= 4 && memcmp(name + length - 3, "[0]", 3) == 0;
    if (outHasIndexSuffix != nullptr)
        *outHasIndexSuffix = hasSuffix;
    return hasSuffix || reportedSize > 1;
}

// Returns false only for names that are not struct members. True with an error text means the form
// was recognised but cannot be used, so callers must check outError before using the other
// results. "lights[2].color" gives "lights", 2 and "color".
bool ParseStructMemberName(const char* name, core::string& outStruct, core::string& outMember, int32_t& outIndex, core::string& outError)
{
    const char* arrayEnd = strstr(name, "].");
    if (arrayEnd == nullptr)
    {
        const char* arrayName = strstr(name, "Array.");
        if (arrayName == nullptr)
            return false;
        // The 5 keeps "Array" in the struct name and the 6 below skips the dot too:
        // "boneArray.pos" gives "boneArray" and "pos", with index 0.
        outStruct.assign(name, static_cast<size_t>(arrayName - name) + 5);
        outMember.assign(arrayName + 6);
        outIndex = 0;
        return true;
    }
    if (strstr(arrayEnd + 2, "].") != nullptr)
    {
        outError = FormatString("struct parameter '%s' has nested arrays", name);
        return true;
    }

    const char* arrayStart = static_cast<const char*>(memchr(name, '[', static_cast<size_t>(arrayEnd - name)));
    const core::string indexText = arrayStart != nullptr ? core::string(arrayStart + 1, static_cast<size_t>(arrayEnd - arrayStart - 1)) : core::string();
    outIndex = atoi(indexText.c_str());
    // atoi returns 0 for text that is no number, so zero is accepted only when the text is exactly
    // "0". "a[x].b" is therefore an error and not element 0.
    if (arrayStart == nullptr || (outIndex == 0 && !(indexText == "0")))
    {
        outError = FormatString("array index of struct parameter '%s' cannot be recognized", name);
        return true;
    }
    outStruct.assign(name, static_cast<size_t>(arrayStart - name));
    outMember.assign(arrayEnd + 2);
    return true;
}

// Returns the bodies of all "#ifdef keyword" blocks joined together, and puts the text around them
// in outRest. For the keyword V, "A\n#ifdef V\nB\n#endif\nC" gives "\nB\n" and the rest "A\nC".
// outRest is cleared before the search, so it must not be the source string itself.
core::string ExtractIfdefBlocks(const char* keyword, const core::string& source, core::string* outRest)
{
    const MemLabelId label = source.get_memory_label();
    core::string heading(label);
    heading += "#ifdef ";
    heading += keyword;
    core::string result(label);
    if (outRest != nullptr)
        outRest->assign("", 0);

    const size_t npos = core::string::npos;
    size_t searchFrom = 0;
    size_t previousEnd = npos;   // position of the last matching "#endif"
    for (;;)
    {
        const size_t headingAt = source.find(heading.c_str(), searchFrom);
        if (headingAt == npos)
            break;
        const size_t start = headingAt + heading.size();
        // The keyword must end in white space, so looking for V does not match "#ifdef V2".
        if (start >= source.size() || strchr(" \t\n\v\f\r", source[start]) == nullptr)
        {
            searchFrom = start;
            continue;
        }

        // Finds the matching end by counting. "#if" also matches "#ifdef" and "#ifndef" but not
        // "#endif", so each nested block raises the depth by one and each "#endif" lowers it.
        size_t depth = 1;
        size_t cursor = start;
        size_t endif = npos;
        while (depth != 0)
        {
            endif = source.find("#endif", cursor);
            if (endif == npos)
                break;
            const size_t nestedIf = source.find("#if", cursor);
            if (nestedIf != npos && nestedIf < endif)
            {
                ++depth;
                cursor = nestedIf + 3;
            }
            else
            {
                --depth;
                cursor = endif + 6;
            }
        }
        // A block without its end stops the search. It adds nothing to the result, and its text
        // stays in the rest.
        if (endif == npos)
            break;

        result.Append(source.data() + start, endif - start);
        if (outRest != nullptr)
        {
            // The 7 skips "#endif" and the one character after it, normally the line break.
            const size_t restFrom = previousEnd == npos ? 0 : previousEnd + 7;
            if (restFrom < headingAt)
                outRest->Append(source.data() + restFrom, headingAt - restFrom);
        }
        previousEnd = endif;
        searchFrom = endif + 6;
    }

    if (outRest != nullptr)
    {
        // A matched block adds at least the white space after its keyword, so an empty result
        // means that none was found and the whole source is the rest.
        if (result.size() == 0)
            *outRest = source;
        else if (previousEnd != npos && previousEnd + 7 < source.size())
            outRest->Append(source.data() + previousEnd + 7, source.size() - previousEnd - 7);
    }
    return result;
}

// Keeps the set sorted and free of duplicates, which the binary search relies on: 5 goes between 3
// and 7, and a second 5 is ignored. Built-in names are left out, and a null set means that the
// caller collects no names.
void InsertPropertyName(GpuProgramParameters::NameSet* nameSet, int32_t nameId)
{
    if (nameSet == nullptr || IsBuiltinPropertyName(nameId))
        return;
    int32_t* position = std::lower_bound(nameSet->begin(), nameSet->end(), nameId);
    if (position != nameSet->end() && *position == nameId)
        return;
    nameSet->insert(position, nameId);
}
