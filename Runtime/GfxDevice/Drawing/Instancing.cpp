/*
 * Works out how a shader's per-instance data is laid out in constant buffers and how many
 * instances fit in one draw. At start-up InternBuiltins turns the built-in names into ids and
 * registers InitFlags, which derives the global flags and the largest buffer size from the
 * device's capabilities. BuildPropsLayout then resets a PropsLayout from those flags, adds the
 * members of each stage's instancing buffers, detects groups of built-ins, finds the instance
 * limit and sorts the property kinds, in that order, as later steps read what earlier ones leave.
 * FindPropertyKind and the property sheet check search the sorted kinds, so they need a layout
 * that was built to the end.
 */
#include "Runtime/GfxDevice/Drawing/Instancing.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/Program.h"

namespace Instancing
{
namespace
{
// Upper bound for whatever size a device reports: a device that allows 1 MB is still treated as
// allowing 65536 bytes.
const uint32_t kLargestConstantBuffer = 65536;

// The flags and the size are separate atomics with relaxed access. Each is read whole, but a
// reader on another thread may see a new value of one with an old value of the other.
std::atomic<uint32_t> s_Flags { 0 };
std::atomic<uint32_t> s_MaxConstantBufferSize { 0 };

// arrayName is what a shader's struct member is matched against, and name is what the resulting
// property is recorded under; some entries use one name for both. groupSize is set on the first
// built-in of a group and counts it with those that follow: 3 on vorel_SHAr covers vorel_SHAg and
// vorel_SHAb too.
struct BuiltinText
{
    const char* name;
    const char* arrayName;
    uint8_t components;
    uint8_t groupSize;
    const char* typeName;
};

// The position in this table is the built-in's number and its bit in builtinMask and groupMask.
// Entries must therefore keep the order of the built-in constants, and the members of a group must
// stay next to each other.
const BuiltinText kBuiltinTexts[kBuiltinCount] = {
    { "vorel_LODFade", "vorel_LODFadeArray", 2, 0, "float2" },
    { "vorel_SpriteFlipArray", "vorel_SpriteFlipArray", 2, 2, "float2" },
    { "vorel_SpriteRendererColorArray", "vorel_SpriteRendererColorArray", 4, 0, "float4" },
    { "vorel_SHAr", "vorel_SHArArray", 4, 3, "float4" },
    { "vorel_SHAg", "vorel_SHAgArray", 4, 0, "float4" },
    { "vorel_SHAb", "vorel_SHAbArray", 4, 0, "float4" },
    { "vorel_SHBr", "vorel_SHBrArray", 4, 4, "float4" },
    { "vorel_SHBg", "vorel_SHBgArray", 4, 0, "float4" },
    { "vorel_SHBb", "vorel_SHBbArray", 4, 0, "float4" },
    { "vorel_SHC", "vorel_SHCArray", 4, 0, "float4" },
    { "vorel_ProbesOcclusion", "vorel_ProbesOcclusionArray", 4, 0, "float4" },
    { "vorel_LightmapST", "vorel_LightmapSTArray", 4, 2, "float4" },
    { "vorel_DynamicLightmapST", "vorel_DynamicLightmapSTArray", 4, 0, "float4" },
    { "vorel_ObjectToWorldArray", "vorel_ObjectToWorldArray", 16, 2, "float4x4" },
    { "vorel_WorldToObjectArray", "vorel_WorldToObjectArray", 16, 0, "float4x4" },
};

BuiltinProperty s_Builtins[kBuiltinCount];
int32_t s_BaseInstanceIDName = -1;

void InternBuiltins(void*)
{
    for (int32_t i = 0; i < kBuiltinCount; ++i)
    {
        const BuiltinText& text = kBuiltinTexts[i];
        s_Builtins[i] = BuiltinProperty { GetPropertyNameID(text.name), GetPropertyNameID(text.arrayName), text.components, text.groupSize, text.typeName };
    }
    s_BaseInstanceIDName = GetPropertyNameID("vorel_BaseInstanceID");
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The check keeps InitFlags registered once even if this function runs again.
    if (!callbacks.graphicsCapsKnown.IsRegistered(InitFlags))
        callbacks.graphicsCapsKnown.Register(InitFlags);
}

void ForgetBuiltins(void*)
{
    GetGlobalCallbacks().graphicsCapsKnown.Unregister(InitFlags);
}

StaticInitRegistration s_BuiltinRegistration(InternBuiltins, ForgetBuiltins, 0);

bool IsInstancingRenderer(int32_t renderer)
{
    // Numbers not listed, negative ones included, get no runtime-sized buffers.
    switch (renderer)
    {
    case 2: case 11: case 13: case 14: case 16: case 17: case 18: case 21: case 22: case 23:
        return true;
    default:
        return false;
    }
}

uint8_t MakeFormat(DataType type, PropertyKind kind)
{
    // The type takes the low four bits and the kind the bits above, so a type of 16 or more would
    // spill into the kind.
    return static_cast<uint8_t>(type | (kind << 4));
}

uint32_t EndOf(const InstancedProperty& property)
{
    // The end of the member's own data in the first instance. The stride is left out, because it
    // also covers the other members of the struct.
    return property.offset + property.GetSize();
}

// The built-in whose array name the member carries, or kNotBuiltin.
uint8_t FindBuiltinByArrayName(int32_t nameId)
{
    for (int32_t i = 0; i < kBuiltinCount; ++i)
    {
        if (s_Builtins[i].arrayNameId == nameId)
            return static_cast<uint8_t>(i);
    }
    return kNotBuiltin;
}

bool DataTypeForParamType(int32_t type, DataType& outType)
{
    // Signed and unsigned integers share one type, as only the element size and the raw bits
    // matter for copying. For an unsupported type outType stays unset and the caller has to drop
    // the member.
    switch (type)
    {
    case kShaderParamFloat: outType = kDataFloat32; return true;
    case kShaderParamInt:
    case kShaderParamUInt: outType = kDataInt32; return true;
    case kShaderParamHalf: outType = kDataFloat16; return true;
    default: return false;
    }
}

// Adds one struct member as a property, keeping the list sorted by buffer and then by offset with
// one record per position. DetectGroups relies on this order. Members whose offset or stride
// doesn't fit in 16 bits, or whose type isn't supported, are left out.
void InsertMember(PropsLayout& layout, const StructMember& member, uint8_t cb, int32_t structOffset, int32_t structStride)
{
    // The member's index is relative to its struct: 64 in a struct that starts at 16 gives offset
    // 80.
    const int32_t offset = member.index + structOffset;
    DataType type;
    // A member of no components would give a zero stride, and with it no room for any instance.
    if (offset < 0 || offset > 0xFFFF || structStride < 0 || structStride > 0xFFFF || member.rowCount == 0 || member.colCount == 0
        || !DataTypeForParamType(member.type, type))
        return;
    InstancedProperty* position = std::find_if(layout.properties.begin(), layout.properties.end(), [&](const InstancedProperty& property) {
        return property.cb > cb || (property.cb == cb && property.offset >= offset);
    });
    // A buffer used by several stages brings the same members each time; the first record stays
    // and later ones are dropped.
    if (position != layout.properties.end() && position->cb == cb && position->offset == offset)
        return;

    InstancedProperty property;
    property.builtin = FindBuiltinByArrayName(member.nameId);
    // Built-ins are stored under their plain name, so the shader's vorel_SHArArray is recorded as
    // vorel_SHAr.
    property.nameId = property.builtin == kNotBuiltin ? member.nameId : s_Builtins[property.builtin].nameId;
    // Two or more rows make a matrix, a single component a scalar and the rest a vector: 4 by 4 is
    // a matrix, 1 by 4 a vector.
    const PropertyKind kind = member.rowCount >= 2 ? kKindMatrix : (member.colCount == 1 ? kKindScalar : kKindVector);
    property.format = MakeFormat(type, kind);
    property.components = static_cast<uint8_t>(member.rowCount * member.colCount);
    property.cb = cb;
    property.offset = static_cast<uint16_t>(offset);
    // A struct without a stride is taken as tightly packed, so a float4 gets 4 * 4 = 16 bytes.
    // GetSize reads format and components, which must be set before this line.
    property.stride = static_cast<uint16_t>(structStride != 0 ? structStride : static_cast<int32_t>(property.GetSize()));
    layout.properties.insert(position, property);
    // A built-in is noted only as a bit in the mask. Other properties enter propertyKinds now,
    // ahead of the per-draw values, and that order decides which entry wins for a shared name.
    if (property.builtin != kNotBuiltin)
        layout.builtinMask |= 1u << property.builtin;
    else
        layout.propertyKinds.push_back(PropertyKindEntry { property.nameId, kind });
}

// Returns the index of the key, adding it if it is new, so a buffer seen in several stages is one
// buffer. The index is a byte, so the caller must first make sure there is room.
uint8_t FindOrAddBuffer(PropsLayout& layout, uint64_t key)
{
    for (size_t i = 0; i < layout.cbKeys.size(); ++i)
    {
        if (layout.cbKeys[i] == key)
            return static_cast<uint8_t>(i);
    }
    layout.cbKeys.push_back(key);
    return static_cast<uint8_t>(layout.cbKeys.size() - 1);
}

// Reads one instancing buffer into the layout. Loose values outside a struct rule out the whole
// buffer with a warning, while a struct that isn't an array is only skipped.
void AddInstancingBuffer(PropsLayout& layout, const ConstantBuffer& buffer)
{
    const char* bufferName = FastPropertyName::GetName(buffer.nameId);
    if (!buffer.values.empty())
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Instancing: CB '%s' has non-struct arrays. Ignoring.", bufferName);
        return;
    }
    if (buffer.structs.empty())
        return;
    // Records name their buffer by a byte.
    const bool known = std::find(layout.cbKeys.begin(), layout.cbKeys.end(), buffer.GetKey()) != layout.cbKeys.end();
    // Indices 0 to 255 are all taken once 256 keys are stored. A further buffer is ignored, but
    // one already listed can still be read for another stage.
    if (!known && layout.cbKeys.size() > 0xFF)
        return;
    // Runtime sizing needs every instancing buffer to be one struct array declared with 2
    // elements. A single buffer of another form clears the flag for the whole layout, and nothing
    // sets it again during the build.
    if (buffer.structs.size() != 1 || buffer.structs[0].arraySize != 2)
        layout.runtimeSized = 0;
    const uint8_t cb = FindOrAddBuffer(layout, buffer.GetKey());
    for (const StructParameter& structParameter : buffer.structs)
    {
        if (structParameter.arraySize <= 0)
        {
            LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Instancing: Ignore non-array property '%s' declared in CB '%s'.",
                FastPropertyName::GetName(structParameter.nameId), bufferName);
            // The buffer's key is already listed at this point, so a buffer can end up with no
            // properties. FindLastProperties marks such a buffer with kNoProperty.
            continue;
        }
        // The smallest array limits a draw, so arrays of 500 and 250 allow 250 instances. For a
        // runtime-sized layout this is only a placeholder that RuntimeSizedInstanceCount replaces.
        layout.maxInstances = std::min(layout.maxInstances, static_cast<uint32_t>(structParameter.arraySize));
        for (const StructMember& member : structParameter.members)
            InsertMember(layout, member, cb, structParameter.offset, structParameter.stride);
    }
}

// Whether the g - 1 records after `first` continue its group: the next built-ins, in the same
// buffer with the same stride and type, each starting where the one before ends.
bool IsGroup(const InstancedProperty* first, size_t available, uint32_t groupSize)
{
    // available counts the records from first to the end of the list, so the loop below can't read
    // past it.
    if (available < groupSize)
        return false;
    for (uint32_t j = 1; j < groupSize; ++j)
    {
        const InstancedProperty& previous = first[j - 1];
        const InstancedProperty& next = first[j];
        if (next.builtin != first->builtin + j || next.cb != previous.cb || next.stride != previous.stride
            || next.GetDataType() != previous.GetDataType() || next.offset != EndOf(previous))
            return false;
    }
    return true;
}

// Sets the bit of a group's first built-in when the whole group lies in one unbroken run. A
// complete group is stepped over at once; a broken one moves on by a single record, so its other
// members are still looked at.
void DetectGroups(PropsLayout& layout)
{
    const size_t count = layout.properties.size();
    for (size_t i = 0; i < count;)
    {
        const InstancedProperty& property = layout.properties[i];
        const uint32_t groupSize = property.builtin != kNotBuiltin ? s_Builtins[property.builtin].groupSize : 0;
        if (groupSize >= 1 && IsGroup(&property, count - i, groupSize))
        {
            layout.groupMask |= 1u << property.builtin;
            i += groupSize;
        }
        else
            ++i;
    }
}

// Finds for each buffer the property whose data ends last, which decides how much space the final
// instance takes. The stored values are indices into properties, so nothing may be inserted there
// afterwards.
void FindLastProperties(PropsLayout& layout)
{
    layout.cbLastProperty.resize_initialized(layout.cbKeys.size(), kNoProperty);
    for (size_t i = 0; i < layout.properties.size(); ++i)
    {
        const InstancedProperty& property = layout.properties[i];
        uint32_t& last = layout.cbLastProperty[property.cb];
        // Ends are compared rather than offsets, since a large member can reach past one that
        // starts later. On a tie the earlier property stays.
        if (last == kNoProperty || EndOf(property) > EndOf(layout.properties[last]))
            last = static_cast<uint32_t>(i);
    }
}

uint32_t RuntimeSizedInstanceCount(const PropsLayout& layout)
{
    const uint32_t maxSize = GetMaxConstantBufferSize();
    uint32_t instances = kNoInstancing;
    for (uint32_t last : layout.cbLastProperty)
    {
        if (last == kNoProperty)
            continue;
        const InstancedProperty& property = layout.properties[last];
        // Counts whole strides from the last property's offset. With 65536 bytes, an offset of 64
        // and a stride of 128, that is 65472 / 128 = 511 instances. An offset beyond the limit
        // gives no room instead of wrapping around.
        const uint32_t room = maxSize > property.offset ? maxSize - property.offset : 0;
        // The buffer with the least room decides. The zero check avoids a division by zero and
        // reports no room instead.
        instances = std::min(instances, property.stride != 0 ? room / property.stride : 0u);
    }
    return instances;
}

void AddPerDrawValues(PropsLayout& layout, const dynamic_array<ValueParameter>& values)
{
    for (const ValueParameter& value : values)
        layout.propertyKinds.push_back(PropertyKindEntry { value.nameId, kKindPerDraw });
}

// Completes the table of property kinds with the per-draw values of all stages, then sorts it by
// name and keeps one entry per name. If name 7 is both a per-instance vector and a per-draw value,
// the vector stays.
void CollectPropertyKinds(PropsLayout& layout, const GpuProgramParameters* const* parameters, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (parameters[i] == nullptr)
            continue;
        AddPerDrawValues(layout, parameters[i]->values);
        for (const ConstantBuffer& buffer : parameters[i]->constantBuffers)
        {
            if (buffer.kind != kConstantBufferInstancing)
                AddPerDrawValues(layout, buffer.values);
        }
    }
    // Stable, so a name's per-instance entry (added while the buffers were read) comes first.
    dynamic_array<PropertyKindEntry>& kinds = layout.propertyKinds;
    std::stable_sort(kinds.begin(), kinds.end(), [](const PropertyKindEntry& a, const PropertyKindEntry& b) { return a.nameId < b.nameId; });
    // std::unique removes only neighbouring duplicates and keeps the first of them, so it depends
    // on the stable sort just before. The resize then cuts off the leftover tail.
    PropertyKindEntry* end = std::unique(kinds.begin(), kinds.end(), [](const PropertyKindEntry& a, const PropertyKindEntry& b) { return a.nameId == b.nameId; });
    kinds.resize_uninitialized(static_cast<size_t>(end - kinds.begin()));
}

// Checks that each property of one section is a single value and, if the layout knows its name,
// that its kind matches. Names unknown to the layout don't count against the sheet.
bool IsInstancedSection(const PropsLayout& layout, const ShaderPropertySheet& sheet, ShaderPropertyKind section)
{
    for (int32_t index = sheet.GetKindBegin(section); index < sheet.GetKindEnd(section); ++index)
    {
        if (sheet.GetArraySize(index) != 1)
            return false;
        const PropertyKindEntry* entry = FindPropertyKind(layout, sheet.GetPropertyName(index));
        // Two different enumerations are compared here, so the scalar, vector and matrix kinds
        // must have the same numbers as the sheet's float, vector and matrix sections.
        if (entry != layout.propertyKinds.end() && entry->kind != section)
            return false;
    }
    return true;
}
}

const BuiltinProperty& GetBuiltinProperty(int32_t builtin)
{
    // There is no range check: builtin must be from 0 up to kBuiltinCount - 1, so kNotBuiltin has
    // to be ruled out first.
    return s_Builtins[builtin];
}

int32_t GetBaseInstanceIDName()
{
    // Gives -1 until InternBuiltins has run.
    return s_BaseInstanceIDName;
}

uint32_t InstancedProperty::GetSize() const
{
    // A 4x4 float matrix takes 16 * 4 = 64 bytes, and a half vector of four 4 * 2 = 8.
    return GetElementSize(GetDataType()) * components;
}

uint32_t GetElementSize(DataType type)
{
    return type == kDataFloat16 ? 2u : 4u;
}

PropsLayout::PropsLayout()
    : runtimeSized(0), maxInstances(kNoInstancing), builtinMask(0), sharedSheet(nullptr), propertyKinds(kMemTempAlloc)
    , cbKeys(kMemTempAlloc), cbLastProperty(kMemTempAlloc), properties(kMemTempAlloc), groupMask(0)
{
}

void InitFlags()
{
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    InitFlagsFor(GetGraphicsCaps(), renderer);
}

// Computes both globals afresh. Without the instancing capability they are 0. Runtime sizing also
// needs a nonzero buffer size and a listed renderer, which then gets exact sizes, count buckets or
// neither, but not both.
void InitFlagsFor(const GraphicsCaps& caps, int32_t renderer)
{
    uint32_t flags = 0;
    uint32_t maxSize = 0;
    if ((caps.shaderCapabilities & kShaderCapabilityInstancing) != 0)
    {
        flags = kFlagEnabled;
        // A negative size becomes 0 before the cast; otherwise -1 would turn into a huge unsigned
        // number and be taken as the full 65536.
        maxSize = std::min(kLargestConstantBuffer, static_cast<uint32_t>(std::max(caps.maxUniformBlockSize, 0)));
        if (maxSize != 0 && renderer <= 23 && IsInstancingRenderer(renderer))
        {
            flags |= kFlagRuntimeSized;
            if (renderer == kGfxRendererMetal || renderer == 21 || renderer == 22)
                flags |= kFlagExactSizes;
            else if (renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore)
                flags |= kFlagCountBuckets;
        }
    }
    s_MaxConstantBufferSize.store(maxSize, std::memory_order_relaxed);
    s_Flags.store(flags, std::memory_order_relaxed);
}

uint32_t GetFlags()
{
    return s_Flags.load(std::memory_order_relaxed);
}

uint32_t GetMaxConstantBufferSize()
{
    return s_MaxConstantBufferSize.load(std::memory_order_relaxed);
}

bool IsEnabled()
{
    return (GetFlags() & kFlagEnabled) != 0;
}

void SetEnabled(bool enabled)
{
    // Replaces all the flags, so turning instancing on this way leaves runtime sizing, exact sizes
    // and buckets off until InitFlagsFor runs again. The stored buffer size isn't touched.
    s_Flags.store(enabled ? kFlagEnabled : 0u, std::memory_order_relaxed);
}

bool UsesInstanceCountBuckets()
{
    const uint32_t both = kFlagRuntimeSized | kFlagCountBuckets;
    return (GetFlags() & both) == both;
}

// Empties the layout and gives back the arrays' memory, with runtime sizing off. ResetPropsLayout
// is for rebuilding: it only sets the lengths to 0 and takes runtimeSized from the current flags.
void InitPropsLayout(PropsLayout& layout)
{
    layout.runtimeSized = 0;
    layout.maxInstances = kNoInstancing;
    layout.builtinMask = 0;
    layout.sharedSheet = nullptr;
    layout.propertyKinds.clear_dealloc();
    layout.cbKeys.clear_dealloc();
    layout.cbLastProperty.clear_dealloc();
    layout.properties.clear_dealloc();
    layout.groupMask = 0;
}

void ResetPropsLayout(PropsLayout& layout)
{
    // Starts from what the device allows; AddInstancingBuffer may then only clear it. The global
    // flags must be set before a layout is built.
    layout.runtimeSized = (GetFlags() & kFlagRuntimeSized) != 0 ? 1 : 0;
    layout.maxInstances = kNoInstancing;
    layout.builtinMask = 0;
    layout.sharedSheet = nullptr;
    layout.propertyKinds.resize_uninitialized(0);
    layout.cbKeys.resize_uninitialized(0);
    layout.cbLastProperty.resize_uninitialized(0);
    layout.properties.resize_uninitialized(0);
    layout.groupMask = 0;
}

void SetupPropsFromStagePrograms(PropsLayout& layout, Tintrix::SubProgram* const stagePrograms[6], const Shader* shader)
{
    const GpuProgramParameters* parameters[6];
    // An empty stage becomes a null entry, which BuildPropsLayout and CollectPropertyKinds skip.
    for (int32_t stage = 0; stage < 6; ++stage)
        parameters[stage] = stagePrograms[stage] != nullptr ? &stagePrograms[stage]->GetParameters() : nullptr;
    BuildPropsLayout(layout, parameters, 6, shader);
}

// Builds the layout from the parameters of all stages. Callers must check maxInstances first:
// kNoInstancing means the layout can't be used for instancing, even though buffers and properties
// may still be listed.
void BuildPropsLayout(PropsLayout& layout, const GpuProgramParameters* const* parameters, int32_t count, const Shader*)
{
    ResetPropsLayout(layout);
    for (int32_t i = 0; i < count; ++i)
    {
        if (parameters[i] == nullptr)
            continue;
        for (const ConstantBuffer& buffer : parameters[i]->constantBuffers)
        {
            if (buffer.kind == kConstantBufferInstancing)
                AddInstancingBuffer(layout, buffer);
        }
    }
    // No struct array was found in any stage, so there is nothing to group or measure.
    if (layout.maxInstances == kNoInstancing)
        return;
    if (layout.builtinMask != 0)
        DetectGroups(layout);
    FindLastProperties(layout);
    // A draw loops over its instances maxInstances at a time: a buffer without room for one
    // instance leaves the layout unusable rather than at 0.
    if (layout.runtimeSized)
        layout.maxInstances = RuntimeSizedInstanceCount(layout);
    if (layout.maxInstances == 0)
    {
        layout.maxInstances = kNoInstancing;
        return;
    }
    CollectPropertyKinds(layout, parameters, count);
}

bool IsPropertySheetCompatible(const PropsLayout& layout, const ShaderPropertySheet& sheet)
{
    // Covers the range from the first texture to the last buffer, relying on the sheet keeping
    // those sections side by side. A single entry there makes the sheet incompatible.
    if (sheet.GetKindBegin(kShaderPropertyTexture) != sheet.GetKindEnd(kShaderPropertyBuffer))
        return false;
    return IsInstancedSection(layout, sheet, kShaderPropertyFloat) && IsInstancedSection(layout, sheet, kShaderPropertyVector)
        && IsInstancedSection(layout, sheet, kShaderPropertyMatrix);
}

// Binary search by name, valid only once CollectPropertyKinds has sorted the entries. A missing
// name gives the end of the table, not null, so callers compare with end().
const PropertyKindEntry* FindPropertyKind(const PropsLayout& layout, int32_t nameId)
{
    const PropertyKindEntry* end = layout.propertyKinds.end();
    const PropertyKindEntry* found = std::lower_bound(layout.propertyKinds.begin(), end, nameId,
        [](const PropertyKindEntry& entry, int32_t name) { return entry.nameId < name; });
    return found != end && found->nameId == nameId ? found : end;
}
}

// Bits 25 and 26 hold the mode: 1 sets the first, 2 sets the second and other values leave both
// clear. Both are cleared beforehand, so an old mode can't mix with the new one, and the rest of
// the word stays as it was.
void SetRenderModeBits(uint64_t* word, int32_t mode)
{
    *word &= ~((uint64_t(1) << 25) | (uint64_t(1) << 26));
    if (mode == 1)
        *word |= uint64_t(1) << 25;
    else if (mode == 2)
        *word |= uint64_t(1) << 26;
}

// Returns the pointer it was given, so writing through the result changes the caller's own word.
uint64_t* IdentityAccessor(uint64_t* word)
{
    return word;
}
