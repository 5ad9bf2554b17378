/*
 * Keeps a recorded block of bytes together with a list of patches, the places in it whose shader
 * values are fetched anew for a replay. Init copies the block and keeps the patches that fit.
 * Values then reach the block in one of two ways: a writer packs them into the command stream, one
 * item per patch kind, and ReadPatchValues copies them from there into the block, or PatchInPlace
 * fetches them straight into it. Writer and reader must walk the same patch lists in the same
 * order, since the stream items carry no description of their layout.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Bytes of one element of each kind: float, vector, matrix, texture binding, buffer handle.
const uint32_t kPatchElementSizes[kValuePatchKindCount] = { 4, 16, 64, sizeof(GfxTextureParam), 4 };

// Relies on float, vector and matrix being numbered before texture and buffer. Value kinds hold as
// many elements as the patch states, the other two exactly one binding or handle.
bool IsValueKind(int32_t kind)
{
    return kind <= kValuePatchMatrix;
}

// Bytes one patch holds in the recording and in its kind's item.
size_t PatchBytes(int32_t kind, const ValuePatch& patch)
{
    // A vector patch of 3 elements takes 3 * 16 = 48 bytes, while a texture patch takes one
    // GfxTextureParam whatever its element count says.
    return IsValueKind(kind) ? size_t(patch.elements) * kPatchElementSizes[kind] : kPatchElementSizes[kind];
}

// A borrowed view into the built-in tables or a sheet, valid only as long as they are. Null with
// size 0 means that no source was found.
struct SourceBytes
{
    const uint8_t* data;
    size_t size;
};

// The built-in block from the value a built-in name points at to the end of its table.
SourceBytes BuiltinSource(uint32_t nameId, const BuiltinShaderParamValues& builtins)
{
    const uint32_t index = nameId & kBuiltinPropertyIndexMask;
    // The name's kind bits choose the table, not the patch's kind, so a float patch of 4 elements
    // on a vector built-in receives that vector's 16 bytes. An index outside its table ends in the
    // empty result.
    switch (nameId & kBuiltinPropertyKindMask)
    {
        case kBuiltinPropertyVector:
            if (index < uint32_t(kBuiltinVectorCount))
                return { reinterpret_cast<const uint8_t*>(&builtins.vectors[index]), (kBuiltinVectorCount - index) * sizeof(Vector4f) };
            break;
        case kBuiltinPropertyMatrix:
            if (index < uint32_t(kBuiltinMatrixCount))
                return { reinterpret_cast<const uint8_t*>(&builtins.matrices[index]), (kBuiltinMatrixCount - index) * sizeof(Matrix4x4f) };
            break;
        case kBuiltinPropertyTexture:
            if (index < uint32_t(kBuiltinTextureCount))
                return { reinterpret_cast<const uint8_t*>(&builtins.textures[index]), (kBuiltinTextureCount - index) * sizeof(BuiltinTextureRecord) };
            break;
        default:
            break;
    }
    return { nullptr, 0 };
}

// Where the patch's value lies in the sheet's value buffer: the recorded offset, or the
// offset of the property found again by name; false when the sheet has none.
bool FindSheetValue(const ValuePatch& patch, ShaderPropertyKind kind, const ShaderPropertySheet& sheet, uint32_t& offset, uint32_t& available)
{
    // A recorded offset is taken without a lookup or a bounds check, so callers have to limit what
    // they read with BytesInSheet. On failure the outputs are left untouched.
    if ((patch.sourceOffset & kShaderValueNotInSheet) == 0)
    {
        offset = patch.sourceOffset;
        available = patch.count;
        return true;
    }
    const int32_t index = sheet.FindPropertyIndex(int32_t(patch.nameId), kind);
    if (index < 0)
        return false;
    offset = sheet.GetValueOffset(index);
    available = uint32_t(sheet.GetArraySize(index));
    return true;
}

// Up to count bytes of the sheet's value buffer from the offset; none past its end.
size_t BytesInSheet(const ShaderPropertySheet& sheet, uint32_t offset)
{
    const size_t size = sheet.GetValueBufferSize();
    // Comparing first keeps the unsigned subtraction from wrapping: offset 40 in a 32-byte buffer
    // gives 0, not a huge size.
    return offset < size ? size - offset : 0;
}

// Clears the elements that had no source. Of 5 floats with 3 copied, bytes 12 to 19 are zeroed.
// The copied count is at most the element count, so the subtraction cannot wrap.
void FillZeros(const PatchFetchResult& fetched, uint8_t* destination, uint32_t elementSize)
{
    memset(destination + size_t(fetched.copied) * elementSize, 0, size_t(fetched.elements - fetched.copied) * elementSize);
}

// Each fetcher fills the patch's whole destination, with a default where no value exists, so
// nothing from an earlier replay shows through. Buffers have no built-in table, hence the shorter
// argument list.
void FetchPatch(int32_t kind, const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties)
{
    switch (kind)
    {
        case kValuePatchFloat: return FetchFloatPatch(patch, destination, builtins, properties);
        case kValuePatchVector: return FetchVectorPatch(patch, destination, builtins, properties);
        case kValuePatchMatrix: return FetchMatrixPatch(patch, destination, builtins, properties);
        case kValuePatchTexture: return FetchTexturePatch(patch, destination, builtins, properties);
        default: return FetchBufferPatch(patch, destination, properties);
    }
}
}

// Copies the leading elements that have a source and reports how many. The rest is left unwritten
// because the default differs by kind: zeros for floats and vectors, identity for matrices.
PatchFetchResult FetchPatchValues(const ValuePatch& patch, uint8_t* destination, ValuePatchKind kind, uint32_t elementSize,
    const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties)
{
    const uint32_t elements = patch.elements;
    SourceBytes source = { nullptr, 0 };
    uint32_t available = elements;
    uint32_t offset = 0;
    if (IsBuiltinPropertyName(int32_t(patch.nameId)))
    {
        // Built-ins are copied whole, whatever the recorded count; only the table's end stops it.
        source = BuiltinSource(patch.nameId, builtins);
    }
    else if (properties != nullptr && FindSheetValue(patch, ShaderPropertyKind(kind), *properties, offset, available))
    {
        // The cast needs both enums to number float, vector and matrix alike, or the lookup by
        // name would search for the wrong kind.
        source = { properties->GetValueBuffer() + offset, BytesInSheet(*properties, offset) };
    }
    // The smallest limit wins: elements asked for, elements the property has, and whole elements
    // left in the source. With 4 vectors wanted and 40 bytes left, 40 / 16 gives 2.
    const uint32_t copied = std::min({ elements, available, uint32_t(source.size / elementSize) });
    // With nothing to copy the source pointer may be null, which memcpy does not allow even for
    // size 0.
    if (copied != 0)
        memcpy(destination, source.data, size_t(copied) * elementSize);
    return { elements, copied };
}

void FetchFloatPatch(const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties)
{
    FillZeros(FetchPatchValues(patch, destination, kValuePatchFloat, kPatchElementSizes[kValuePatchFloat], builtins, properties), destination,
        kPatchElementSizes[kValuePatchFloat]);
}

void FetchVectorPatch(const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties)
{
    FillZeros(FetchPatchValues(patch, destination, kValuePatchVector, kPatchElementSizes[kValuePatchVector], builtins, properties), destination,
        kPatchElementSizes[kValuePatchVector]);
}

void FetchMatrixPatch(const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties)
{
    const PatchFetchResult fetched = FetchPatchValues(patch, destination, kValuePatchMatrix, sizeof(Matrix4x4f), builtins, properties);
    for (uint32_t element = fetched.copied; element < fetched.elements; ++element)
        memcpy(destination + size_t(element) * sizeof(Matrix4x4f), &Matrix4x4f::identity, sizeof(Matrix4x4f));
}

void FetchTexturePatch(const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties)
{
    ShaderTextureRecord record;
    // Stays 0 when no texture is found. A binding is still built from the record, so the
    // destination always receives one.
    record.dimension = 0;
    uint32_t offset = 0;
    uint32_t available = 0;
    if (IsBuiltinPropertyName(int32_t(patch.nameId)))
    {
        const uint32_t index = patch.nameId & kBuiltinPropertyIndexMask;
        // A built-in name of another kind, or an index past the table, keeps the default record.
        if ((patch.nameId & kBuiltinPropertyKindMask) == kBuiltinPropertyTexture && index < uint32_t(kBuiltinTextureCount))
            record = ToShaderTextureRecord(builtins.textures[index]);
    }
    else if (properties != nullptr && FindSheetValue(patch, kShaderPropertyTexture, *properties, offset, available)
        && BytesInSheet(*properties, offset) >= sizeof(record))
    {
        memcpy(&record, properties->GetValueBuffer() + offset, sizeof(record));
    }
    // The slots come from the patch, since they belong to the recorded call; the property supplies
    // only the texture.
    const GfxTextureParam binding = BuildTextureParam(record, int32_t(patch.textureIndex), int32_t(patch.samplerIndex), false);
    memcpy(destination, &binding, sizeof(binding));
}

void FetchBufferPatch(const ValuePatch& patch, uint8_t* destination, const ShaderPropertySheet* properties)
{
    // Zero is written when the sheet has no such buffer, replacing a handle left by an earlier
    // replay.
    uint32_t handle = 0;
    uint32_t offset = 0;
    uint32_t available = 0;
    if (properties != nullptr && FindSheetValue(patch, kShaderPropertyBuffer, *properties, offset, available)
        && BytesInSheet(*properties, offset) >= sizeof(handle))
        memcpy(&handle, properties->GetValueBuffer() + offset, sizeof(handle));
    memcpy(destination, &handle, sizeof(handle));
}

ThreadedDisplayList::ThreadedDisplayList()
    : ThreadSharedObject<ThreadedDisplayList>(kMemGfxDevice)
    , m_RecordedBytes(kMemDynamicArray)
{
}

void ThreadedDisplayList::Init(const void* bytes, size_t size, const ValuePatchLists& patches)
{
    m_RecordedBytes.resize_uninitialized(size);
    if (size != 0)
        memcpy(m_RecordedBytes.data(), bytes, size);
    // A patch must land inside the bytes; the totals then count what is kept, so writer and
    // reader size the items alike.
    for (int32_t kind = 0; kind < kValuePatchKindCount; ++kind)
    {
        dynamic_array<ValuePatch>& kept = m_Patches.patches[kind];
        kept.clear();
        m_Patches.totals[kind] = 0;
        for (const ValuePatch& patch : patches.patches[kind])
        {
            // The first test makes the subtraction valid. In a block of 100 bytes, a patch of 2
            // vectors (32 bytes) is kept at 68, where exactly 32 remain, and dropped at 72. The
            // bytes under a dropped patch stay as recorded.
            if (patch.destination > size || PatchBytes(kind, patch) > size - patch.destination)
                continue;
            kept.push_back(patch);
            m_Patches.totals[kind] += IsValueKind(kind) ? patch.elements : 1;
        }
    }
}

bool ThreadedDisplayList::HasPatches() const
{
    for (const dynamic_array<ValuePatch>& patches : m_Patches.patches)
        if (!patches.empty())
            return true;
    return false;
}

size_t ThreadedDisplayList::ItemSize(int32_t kind) const
{
    // Equals the sum of PatchBytes over the kept patches of the kind: float patches of 1 and 3
    // elements total 4, which gives 16 bytes.
    return size_t(m_Patches.totals[kind]) * kPatchElementSizes[kind];
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    // The device must exist before it can be asked for its type, and that answer is what makes the
    // cast to the client valid. On any other device the call does nothing.
    if (IsGfxDevice() && GetGfxDevice().IsThreadedClient())
        CallOn(static_cast<GfxDeviceClient&>(GetGfxDevice()), properties);
}

void ThreadedDisplayList::CallOn(GfxDeviceClient& client, const ShaderPropertySheet* properties)
{
    client.CallDisplayList(*this, properties);
}

// Reserves one item per kind that has patches and packs their values back to back in list order.
// The fill callback must write exactly PatchBytes for its patch, because the next one starts right
// behind it.
template<class Fill>
void ThreadedDisplayList::WriteItems(GfxCommandWriter& writer, Fill&& fill) const
{
    for (int32_t kind = 0; kind < kValuePatchKindCount; ++kind)
    {
        if (m_Patches.patches[kind].empty())
            continue;
        uint8_t* item = static_cast<uint8_t*>(writer.Reserve(ItemSize(kind), 4));
        if (item == nullptr)
            continue;
        for (const ValuePatch& patch : m_Patches.patches[kind])
        {
            fill(kind, patch, item);
            item += PatchBytes(kind, patch);
        }
    }
}

void ThreadedDisplayList::WritePatchValues(GfxCommandWriter& writer, const ShaderPropertySheet* properties, const BuiltinShaderParamValues& builtins) const
{
    // Values are fetched directly into stream memory. The sheet is not needed once this returns,
    // and the recorded bytes are not changed.
    WriteItems(writer, [&](int32_t kind, const ValuePatch& patch, uint8_t* destination) { FetchPatch(kind, patch, destination, builtins, properties); });
}

void ThreadedDisplayList::WriteRecordedValues(GfxCommandWriter& writer) const
{
    // Sends what the block holds now, in the same layout as freshly fetched values, so
    // ReadPatchValues can take either.
    WriteItems(writer, [&](int32_t kind, const ValuePatch& patch, uint8_t* destination) {
        memcpy(destination, m_RecordedBytes.data() + patch.destination, PatchBytes(kind, patch));
    });
}

void ThreadedDisplayList::ReadPatchValues(GfxCommandReader& reader)
{
    for (int32_t kind = 0; kind < kValuePatchKindCount; ++kind)
    {
        if (m_Patches.patches[kind].empty())
            continue;
        // Size, alignment and the skipping of empty kinds have to match WriteItems, or later reads
        // would start at the wrong place.
        const uint8_t* item = static_cast<const uint8_t*>(reader.Read(ItemSize(kind), 4));
        if (item == nullptr)
            continue;
        for (const ValuePatch& patch : m_Patches.patches[kind])
        {
            // Scatters the packed item. With float patches of 1 and 3 elements at 20 and 48, item
            // bytes 0 to 3 go to 20 and bytes 4 to 15 to 48.
            memcpy(m_RecordedBytes.data() + patch.destination, item, PatchBytes(kind, patch));
            item += PatchBytes(kind, patch);
        }
    }
}

// Needs no stream, as fetching and storing happen in one step. The bounds check in Init keeps
// these writes inside the block, and a later WriteRecordedValues sends the values stored here.
void ThreadedDisplayList::PatchInPlace(const ShaderPropertySheet* properties, const BuiltinShaderParamValues& builtins)
{
    for (int32_t kind = 0; kind < kValuePatchKindCount; ++kind)
        for (const ValuePatch& patch : m_Patches.patches[kind])
            FetchPatch(kind, patch, m_RecordedBytes.data() + patch.destination, builtins, properties);
}
