/*
 * Moves a parsed shader between its in-memory tree and serialized data, and gives the parser the
 * Add methods that fill a variant's parameter lists. One templated Transfer per record serves
 * writing, reading, PPtr remapping, type tree building and converting reads, and nested records
 * are reached through their parents, from shader to subshader, pass, program and variant. Variant
 * records don't store their names: a pass gathers them into one name table before writing, and
 * after reading turns the stored indices back into names and keywords. The parser has to add
 * global parameters before the first constant buffer, and a struct before its members, because the
 * state of the last buffer decides where a parameter goes.
 */
#include "Runtime/Shaders/SerializedShader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/Shaders/FastPropertyName.h"

// The stage number doubles as the bit in m_ProgramMask, the slot in m_Programs and the position in
// kStageFieldNames, so the two enumerations have to agree in size.
static_assert(static_cast<int>(kSerializedProgramSlotCount) == static_cast<int>(kShaderStageCount), "a pass holds one program per shader stage");

namespace
{
// Borrows the string's characters without copying, so the view must not outlive the string or a
// change to it. Comparisons made through it use the length and the byte values.
std::string_view View(const core::string& text)
{
    return std::string_view(text.data(), text.size());
}

// A property name id, stored as its text. An absent converted field keeps the id.
template<class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, int32_t& id, const char* fieldName)
{
    // A remap pass is concerned with object references, and a property name holds none, so the
    // name lookup is skipped.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    // The text starts as the current name even when reading. A converting read that finds no such
    // field leaves it alone, and interning it below gives the same id back.
    core::string text(FastPropertyName::GetName(id), strlen(FastPropertyName::GetName(id)), kMemTempAlloc);
    transfer.Transfer(text, fieldName);
    if constexpr (TransferFunction::IsReading())
    {
        // Interning maps the text to the id used in this process, so the stored data doesn't
        // depend on the number the name had when it was written.
        FastPropertyName interned;
        interned.Init(text.c_str());
        id = interned.index;
    }
}

// A 32-bit enumeration stored as one signed byte: narrowed on writing, sign-extended on reading.
template<class TransferFunction>
void TransferSInt8(TransferFunction& transfer, int32_t& value, const char* fieldName)
{
    // Values have to lie in -128 to 127 to survive the round trip: -1 comes back as -1, but 200 is
    // stored as the byte 0xC8 and reads back as -56.
    int8_t stored = static_cast<int8_t>(value);
    transfer.Transfer(stored, fieldName);
    if constexpr (TransferFunction::IsReading())
        value = stored;
}

// The stored form of one tag: both ids are replaced by their text, laid out as a map element with
// the fields first and second. It exists just for the duration of SerializedTagMap::Transfer.
struct StoredTagPair
{
    enum : uint64_t { kStoredSize = 4 + 4 };

    core::string first { kMemTempAlloc };
    core::string second { kMemTempAlloc };

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Orders pairs by the bytes of their first member, regardless of locale, so "Z" sorts before "a".
template<class Pair>
bool FirstLess(const Pair& a, const Pair& b)
{
    return View(a.first) < View(b.first);
}

// The order of a pass's name table. GetOrAddNameIndex searches with it and
// SerializedPass::Transfer sorts with it, so both have to keep using the same comparison.
bool NameLess(const ShaderNameIndex& a, const ShaderNameIndex& b)
{
    return View(a.name) < View(b.name);
}

// Linear search that returns the first match, or null. The pointer goes into the list's own
// storage, so adding to the list can invalidate it.
template<class Parameter>
Parameter* FindByName(dynamic_array<Parameter>& list, std::string_view name)
{
    for (Parameter& parameter : list)
    {
        if (View(parameter.m_Name) == name)
            return &parameter;
    }
    return nullptr;
}

// Where a vector or matrix parameter of that name belongs: a struct of the last constant buffer
// for "S.m", the last buffer, or the global lists. memberName is the name it is kept under.
struct ParameterTarget
{
    // The list pointers refer into the variant and stay valid until the containers that own them
    // grow. memberName points into the caller's name, not at a copy.
    dynamic_array<SerializedSubProgram::VectorParameter>* vectors;
    dynamic_array<SerializedSubProgram::MatrixParameter>* matrices;
    const char* memberName;
};

// With a struct "Light" in the last buffer, "Light.color" has its dot at offset 5, so the lookup
// uses "Light" and the parameter joins that struct as "color". If no such struct exists, it stays
// in the buffer under its full dotted name.
ParameterTarget FindParameterTarget(SerializedSubProgram& program, const char* name)
{
    if (program.m_ConstantBuffers.empty())
        return { &program.m_VectorParams, &program.m_MatrixParams, name };
    SerializedSubProgram::ConstantBuffer& buffer = program.m_ConstantBuffers.back();
    // Just the first dot splits the name: "A.b.c" looks for struct "A" and would be kept there as
    // "b.c".
    if (const char* dot = strchr(name, '.'))
    {
        if (SerializedSubProgram::StructParameter* owner = FindByName(buffer.m_StructParams, std::string_view(name, static_cast<size_t>(dot - name))))
            return { &owner->m_VectorMembers, &owner->m_MatrixMembers, dot + 1 };
    }
    return { &buffer.m_VectorParams, &buffer.m_MatrixParams, name };
}

// Calls visit(list) for every list of named records of a variant, in the order in which their
// names enter a pass's name table.
template<class Visit>
void VisitNamedRecords(SerializedSubProgram& program, Visit&& visit)
{
    // New names get their index on first sight, so changing this order changes the stored indices.
    // The visitor has to be generic, since the lists hold different record types that share m_Name
    // and m_NameIndex. Samplers are left out because they carry no name.
    visit(program.m_VectorParams);
    visit(program.m_MatrixParams);
    visit(program.m_TextureParams);
    visit(program.m_UAVParams);
    visit(program.m_ConstantBuffers);
    // The names of the buffers themselves were visited above as one list; this goes on to their
    // contents, buffer by buffer.
    for (SerializedSubProgram::ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        visit(buffer.m_VectorParams);
        visit(buffer.m_MatrixParams);
        visit(buffer.m_StructParams);
        for (SerializedSubProgram::StructParameter& member : buffer.m_StructParams)
        {
            visit(member.m_VectorMembers);
            visit(member.m_MatrixMembers);
        }
    }
    visit(program.m_ConstantBufferBindings);
    visit(program.m_BufferParams);
}

// Every variant of the stages whose bit is set, in stage order.
template<class Visit>
void ForEachPresentSubProgram(SerializedPass& pass, Visit&& visit)
{
    // A mask of 6 has bits 1 and 2 set, so the variants of slots 1 and 2, progVertex and
    // progFragment, are visited. m_ProgramMask therefore has to be final before names are rebuilt
    // or resolved.
    for (int stage = 0; stage < kSerializedProgramSlotCount; ++stage)
    {
        if ((pass.m_ProgramMask & (1u << stage)) == 0)
            continue;
        for (SerializedSubProgram& program : pass.m_Programs[stage].m_SubPrograms)
            visit(program);
    }
}

// These are stored field names, indexed by render target. A converting read matches fields by
// name, so they are part of the format.
const char* const kRenderTargetBlendNames[SerializedShaderState::kRenderTargetCount] = {
    "rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3", "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7",
};

// Slot 0 has no stored field, which is why the loop in SerializedPass::Transfer starts at 1. The
// other entries must stay in stage order.
const char* const kStageFieldNames[kSerializedProgramSlotCount] = {
    nullptr, "progVertex", "progFragment", "progGeometry", "progHull", "progDomain",
};
}

// Here and in the Transfer methods below, fields are streamed in call order, so reordering the
// calls changes the binary layout.
template<class TransferFunction>
void SerializedShaderFloatValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(val, "val");
    TransferPropertyName(transfer, name, "name");
}

template<class TransferFunction>
void SerializedShaderVectorValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
    TransferPropertyName(transfer, name, "name");
}

template<class TransferFunction>
void SerializedShaderRTBlendState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(srcBlend, "srcBlend");
    transfer.Transfer(destBlend, "destBlend");
    transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
    transfer.Transfer(destBlendAlpha, "destBlendAlpha");
    transfer.Transfer(blendOp, "blendOp");
    transfer.Transfer(blendOpAlpha, "blendOpAlpha");
    transfer.Transfer(colMask, "colMask");
}

template<class TransferFunction>
void SerializedStencilOp::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(pass, "pass");
    transfer.Transfer(fail, "fail");
    transfer.Transfer(zFail, "zFail");
    transfer.Transfer(comp, "comp");
}

// The first value given for a name is kept and later ones are ignored. Transfer relies on this
// when it feeds sorted pairs back in.
void SerializedTagMap::Add(ShaderTagID name, ShaderTagID value)
{
    for (const ShaderTagPair& tag : tags)
    {
        if (tag.name == name)
            return;
    }
    tags.push_back(ShaderTagPair { name, value });
}

// Returns a default-constructed id when the tag is absent, so a caller can't tell that apart from
// a tag whose value is that same id.
ShaderTagID SerializedTagMap::Find(ShaderTagID name) const
{
    for (const ShaderTagPair& tag : tags)
    {
        if (tag.name == name)
            return tag.value;
    }
    return ShaderTagID {};
}

template<class TransferFunction>
void SerializedTagMap::Transfer(TransferFunction& transfer)
{
    // Tags are plain text without object references, so a remap pass has nothing to visit here.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    dynamic_array<StoredTagPair> pairs(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
    {
        pairs.resize_initialized(tags.size());
        for (size_t i = 0; i < tags.size(); ++i)
        {
            pairs[i].first = ShaderTagID::GetName(tags[i].name);
            pairs[i].second = ShaderTagID::GetName(tags[i].value);
        }
        // Sorting by name makes the output independent of the order in which the tags were added.
        std::stable_sort(pairs.begin(), pairs.end(), FirstLess<StoredTagPair>);
    }
    TransferMap(transfer, pairs, "tags");
    if constexpr (TransferFunction::IsReading())
    {
        // Sorted by name first, so that of two spellings of one tag the first in name order wins.
        std::stable_sort(pairs.begin(), pairs.end(), FirstLess<StoredTagPair>);
        // Reading replaces the previous tags. Without the clear, Add would keep old values in
        // preference to the ones just read.
        tags.clear();
        for (const StoredTagPair& pair : pairs)
            Add(ShaderTagID::Intern(pair.first.c_str()), ShaderTagID::Intern(pair.second.c_str()));
    }
}

template<class TransferFunction>
void SerializedShaderState::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Name, "m_Name");
    for (int target = 0; target < kRenderTargetCount; ++target)
        transfer.Transfer(rtBlend[target], kRenderTargetBlendNames[target]);
    // Calling rtBlend[0].Transfer directly, without a field name, makes it look for srcBlend and
    // the others among this state's own fields instead of inside a nested rtBlend0. Other kinds of
    // transfer drop the branch at compile time.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // The first version kept one blend state, which becomes render target 0's.
        if (transfer.IsStoredVersionAtMost(1))
            rtBlend[0].Transfer(transfer);
    }
    transfer.Transfer(rtSeparateBlend, "rtSeparateBlend");
    // Padding is part of the layout: a reader has to align at the same points as the writer, or
    // the fields after it are read from the wrong offset.
    transfer.Align();
    transfer.Transfer(zClip, "zClip");
    transfer.Transfer(zTest, "zTest");
    transfer.Transfer(zWrite, "zWrite");
    transfer.Transfer(culling, "culling");
    transfer.Transfer(offsetFactor, "offsetFactor");
    transfer.Transfer(offsetUnits, "offsetUnits");
    transfer.Transfer(alphaToMask, "alphaToMask");
    transfer.Transfer(stencilOp, "stencilOp");
    transfer.Transfer(stencilOpFront, "stencilOpFront");
    transfer.Transfer(stencilOpBack, "stencilOpBack");
    transfer.Transfer(stencilReadMask, "stencilReadMask");
    transfer.Transfer(stencilWriteMask, "stencilWriteMask");
    transfer.Transfer(stencilRef, "stencilRef");
    transfer.Transfer(fogStart, "fogStart");
    transfer.Transfer(fogEnd, "fogEnd");
    transfer.Transfer(fogDensity, "fogDensity");
    transfer.Transfer(fogColor, "fogColor");
    transfer.Transfer(fogMode, "fogMode");
    transfer.Transfer(gpuProgramID, "gpuProgramID");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
    transfer.Transfer(lighting, "lighting");
    transfer.Align();
}

template<class TransferFunction>
void SerializedSubProgram::VectorParameter::Transfer(TransferFunction& transfer)
{
    // The index stands in for m_Name, which isn't transferred. It is meaningful just within the
    // owning pass, whose RebuildNameIndices sets it and whose ResolveNameIndices turns it back
    // into text.
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    TransferSInt8(transfer, m_Type, "m_Type");
    transfer.Transfer(m_Dim, "m_Dim");
    transfer.Align();
}

template<class TransferFunction>
void SerializedSubProgram::MatrixParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    TransferSInt8(transfer, m_Type, "m_Type");
    transfer.Transfer(m_RowCount, "m_RowCount");
    transfer.Align();
}

template<class TransferFunction>
void SerializedSubProgram::TextureParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_SamplerIndex, "m_SamplerIndex");
    transfer.Transfer(m_MultiSampled, "m_MultiSampled");
    // The dimension is a 32-bit value in memory and needs narrowing here, unlike a vector's m_Dim,
    // which is already held as one byte.
    TransferSInt8(transfer, m_Dim, "m_Dim");
    transfer.Align();
}

// One record type serves two lists of a variant, m_ConstantBufferBindings and m_BufferParams;
// which one it belongs to is known from the list alone.
template<class TransferFunction>
void SerializedSubProgram::BufferBinding::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
}

template<class TransferFunction>
void SerializedSubProgram::StructParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    transfer.Transfer(m_StructSize, "m_StructSize");
    transfer.Transfer(m_VectorMembers, "m_VectorMembers");
    transfer.Align();
    transfer.Transfer(m_MatrixMembers, "m_MatrixMembers");
    transfer.Align();
}

template<class TransferFunction>
void SerializedSubProgram::ConstantBuffer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    // Matrices precede vectors here, the reverse of StructParameter, so the two layouts can't be
    // interchanged.
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Align();
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Align();
    transfer.Transfer(m_StructParams, "m_StructParams");
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size");
}

template<class TransferFunction>
void SerializedSubProgram::UAVParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_OriginalIndex, "m_OriginalIndex");
}

template<class TransferFunction>
void SerializedSubProgram::SamplerParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ShaderBindChannel::Transfer(TransferFunction& transfer)
{
    TransferSInt8(transfer, source, "source");
    TransferSInt8(transfer, target, "target");
}

void ParserBindChannels::AddChannel(int32_t source, int32_t target)
{
    // Marks the source as used, wrapping the number into 0 to 31: source 3 sets bit value 8, and
    // source 33 sets bit 1. The shift is done unsigned so that bit 31 is well defined.
    m_SourceMap |= static_cast<int32_t>(1u << (static_cast<uint32_t>(source) & 31));
    // A target of -1 records that the source is used without binding it to a channel.
    if (target == -1)
        return;
    for (ShaderBindChannel& channel : m_Channels)
    {
        // Each target has one channel, and the latest source wins. The replaced source's bit stays
        // set: adding 0 to 2 and then 3 to 2 leaves the single channel 3 to 2 and a map of 1 + 8 =
        // 9.
        if (channel.target == target)
        {
            channel.source = source;
            return;
        }
    }
    m_Channels.push_back(ShaderBindChannel { source, target });
}

template<class TransferFunction>
void ParserBindChannels::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Channels, "m_Channels");
    // A channel is stored as two bytes, so three channels take 6 and need padding before
    // m_SourceMap.
    transfer.Align();
    transfer.Transfer(m_SourceMap, "m_SourceMap");
}

SerializedSubProgram::SerializedSubProgram()
{
    // This sets aside capacity alone; the lists still start empty and can grow beyond it.
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

// Makes this the current buffer: later vector, matrix and struct parameters go into it until
// another is added. Nothing returns to the global lists afterwards. Growing m_ConstantBuffers can
// move the earlier buffers, so pointers into them must not be held across this call.
void SerializedSubProgram::AddConstantBuffer(const char* name, int32_t size)
{
    ConstantBuffer buffer;
    buffer.m_Name = name;
    buffer.m_Size = size;
    m_ConstantBuffers.push_back(buffer);
}

// Records the bind index separately from the buffer's contents, tied to them by name. It neither
// needs a buffer of that name nor changes which one is current.
void SerializedSubProgram::AddConstantBufferBinding(const char* name, int32_t index)
{
    BufferBinding binding;
    binding.m_Name = name;
    binding.m_Index = index;
    m_ConstantBufferBindings.push_back(binding);
}

void SerializedSubProgram::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t columnCount)
{
    // The target is looked up anew on each call, because its pointers could be stale after another
    // Add.
    const ParameterTarget target = FindParameterTarget(*this, name);
    VectorParameter parameter;
    parameter.m_Name = target.memberName;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_Dim = static_cast<int8_t>(columnCount);
    target.vectors->push_back(parameter);
}

// Follows the same routing as AddVectorParam, so "S.m" lands in the matrix members of struct S
// under the name "m".
void SerializedSubProgram::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount)
{
    const ParameterTarget target = FindParameterTarget(*this, name);
    MatrixParameter parameter;
    parameter.m_Name = target.memberName;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_RowCount = static_cast<int8_t>(rowCount);
    target.matrices->push_back(parameter);
}

void SerializedSubProgram::AddStructParam(const char* name, int32_t index, int32_t arraySize, int32_t structSize)
{
    // A struct can live just inside a constant buffer, so without one it is dropped. Members named
    // "S.m" that follow then go to the global lists under their full name.
    if (m_ConstantBuffers.empty())
        return;
    StructParameter parameter;
    parameter.m_Name = name;
    parameter.m_NameIndex = 0;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_StructSize = structSize;
    m_ConstantBuffers.back().m_StructParams.push_back(parameter);
}

// Textures belong to the variant as a whole: the current constant buffer has no influence, and a
// dotted name is kept as given.
void SerializedSubProgram::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multiSampled, int32_t dimension)
{
    TextureParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_SamplerIndex = samplerIndex;
    parameter.m_MultiSampled = multiSampled;
    parameter.m_Dim = dimension;
    m_TextureParams.push_back(parameter);
}

void SerializedSubProgram::AddBufferParam(const char* name, int32_t index)
{
    BufferBinding binding;
    binding.m_Name = name;
    binding.m_Index = index;
    m_BufferParams.push_back(binding);
}

void SerializedSubProgram::AddUAVParam(const char* name, int32_t index, int32_t originalIndex)
{
    UAVParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_OriginalIndex = originalIndex;
    m_UAVParams.push_back(parameter);
}

void SerializedSubProgram::AddSampler(uint32_t sampler, int32_t bindPoint)
{
    m_Samplers.push_back(SamplerParameter { sampler, bindPoint });
}

template<class TransferFunction>
void SerializedSubProgram::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BlobIndex, "m_BlobIndex");
    transfer.Transfer(m_Channels, "m_Channels");
    // The keyword set itself isn't transferred. These indices into the pass's name table represent
    // it, and ResolveNameIndices rebuilds the set from them.
    transfer.Transfer(m_KeywordIndices, "m_KeywordIndices");
    transfer.Align();
    TransferSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
    TransferSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
    transfer.Align();
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Align();
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Align();
    transfer.Transfer(m_TextureParams, "m_TextureParams");
    transfer.Align();
    transfer.Transfer(m_BufferParams, "m_BufferParams");
    transfer.Align();
    transfer.Transfer(m_ConstantBuffers, "m_ConstantBuffers");
    transfer.Align();
    transfer.Transfer(m_ConstantBufferBindings, "m_ConstantBufferBindings");
    transfer.Align();
    transfer.Transfer(m_UAVParams, "m_UAVParams");
    transfer.Align();
    transfer.Transfer(m_Samplers, "m_Samplers");
    transfer.Align();
    transfer.Transfer(m_ShaderRequirements, "m_ShaderRequirements");
}

template<class TransferFunction>
void SerializedProgram::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_SubPrograms, "m_SubPrograms");
    transfer.Align();
}

template<class TransferFunction>
void ShaderNameIndex::Transfer(TransferFunction& transfer)
{
    // The table is stored as a map, so its key and value take the generic pair field names.
    transfer.Transfer(name, "first");
    transfer.Transfer(index, "second");
}

// Needs a table sorted by NameLess whose indices are 0 to size - 1. Adding "b", "a", "b" gives b
// index 0, puts a with index 1 in front of it, then finds b and returns 0 again. An index thus
// tells the order of first appearance, not the position in the table.
int32_t SerializedPass::GetOrAddNameIndex(dynamic_array<ShaderNameIndex>& table, const core::string& name)
{
    ShaderNameIndex key;
    key.name = name;
    ShaderNameIndex* position = std::lower_bound(table.begin(), table.end(), key, NameLess);
    if (position != table.end() && View(position->name) == View(name))
        return position->index;
    // The size is taken before inserting, which makes it the next unused index. Entries that shift
    // to make room keep the index they already have.
    key.index = static_cast<int32_t>(table.size());
    table.insert(position, key);
    return key.index;
}

void SerializedPass::RebuildNameIndices()
{
    // Starting from an empty table drops names that no variant uses any more and keeps the indices
    // dense.
    m_NameIndices.clear();
    dynamic_array<ShaderNameIndex>& table = m_NameIndices;
    ForEachPresentSubProgram(*this, [&table](SerializedSubProgram& program) {
        VisitNamedRecords(program, [&table](auto& list) {
            for (auto& record : list)
                record.m_NameIndex = SerializedPass::GetOrAddNameIndex(table, record.m_Name);
        });
        // Keywords share the table with parameter names and follow them within each variant. A
        // variant with vector "_Color", texture "_MainTex" and keyword "FOG" numbers them 0, 1 and
        // 2, while the table's order is FOG, _Color, _MainTex.
        program.m_KeywordIndices.clear();
        for (int32_t keyword = 0; keyword < kMaxShaderKeywords; ++keyword)
        {
            if (!program.m_KeywordSet.IsEnabled(keyword))
                continue;
            const char* keywordName = ShaderKeyword::GetName(keyword);
            const core::string text(keywordName, strlen(keywordName), kMemTempAlloc);
            // Keyword indices are held in 16 bits, so they are exact as long as they don't exceed
            // 65535.
            program.m_KeywordIndices.push_back(static_cast<uint16_t>(GetOrAddNameIndex(table, text)));
        }
    });
}

void SerializedPass::ResolveNameIndices()
{
    // Maps an index back to its name, since the table is sorted by name and can't be searched by
    // index. The pointers refer into m_NameIndices, which must stay unchanged while the map is in
    // use.
    std::unordered_map<int32_t, const core::string*> names;
    for (const ShaderNameIndex& entry : m_NameIndices)
        names.emplace(entry.index, &entry.name);
    ForEachPresentSubProgram(*this, [&names](SerializedSubProgram& program) {
        VisitNamedRecords(program, [&names](auto& list) {
            for (auto& record : list)
            {
                // An index of -1 means the record has no name. In that case, and when the table
                // lacks the index, m_Name keeps its present value.
                const auto found = record.m_NameIndex == -1 ? names.end() : names.find(record.m_NameIndex);
                if (found != names.end())
                    record.m_Name = *found->second;
            }
        });
        // The set is rebuilt from nothing, so keywords enabled before the read don't linger. Going
        // through the name gives the keyword's number in this process; an index without an entry
        // is skipped.
        program.m_KeywordSet.Reset();
        for (uint16_t index : program.m_KeywordIndices)
        {
            const auto found = names.find(index);
            if (found != names.end())
                program.m_KeywordSet.Enable(ShaderKeyword::Create(found->second->c_str()));
        }
    });
}

template<class TransferFunction>
void SerializedPass::Transfer(TransferFunction& transfer)
{
    // Has to come first, because both the table and the variants written below carry the indices
    // it assigns. Writing therefore modifies the pass.
    if constexpr (TransferFunction::IsWriting())
        RebuildNameIndices();
    TransferMap(transfer, m_NameIndices, "m_NameIndices");
    if constexpr (TransferFunction::IsReading())
    {
        // Stored in name order; a repeated name keeps its first index.
        std::stable_sort(m_NameIndices.begin(), m_NameIndices.end(), NameLess);
        // After an erase, the next entry has moved into position i, so i stays put. For a:0, a:3,
        // b:1 the second entry goes, b moves to position 1, differs from a, and the loop ends with
        // a:0, b:1.
        for (size_t i = 1; i < m_NameIndices.size();)
        {
            if (View(m_NameIndices[i].name) == View(m_NameIndices[i - 1].name))
                m_NameIndices.erase(m_NameIndices.begin() + i);
            else
                ++i;
        }
    }
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_State, "m_State");
    transfer.Transfer(m_ProgramMask, "m_ProgramMask");
    // Each of these slots is transferred whatever the mask says, so the layout doesn't depend on
    // which stages are present.
    for (int stage = 1; stage < kSerializedProgramSlotCount; ++stage)
        transfer.Transfer(m_Programs[stage], kStageFieldNames[stage]);
    transfer.Transfer(m_HasInstancingVariant, "m_HasInstancingVariant");
    transfer.Transfer(m_HasProceduralInstancingVariant, "m_HasProceduralInstancingVariant");
    transfer.Align();
    transfer.Transfer(m_UseName, "m_UseName");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_TextureName, "m_TextureName");
    transfer.Transfer(m_Tags, "m_Tags");
    // Resolving has to wait until the table, the mask and the programs have all been read, since
    // it uses all three.
    if constexpr (TransferFunction::IsReading())
        ResolveNameIndices();
}

template<class TransferFunction>
void SerializedSubShader::Transfer(TransferFunction& transfer)
{
    // Each pass rebuilds or resolves its own table during this call, so one name can have
    // different indices in two passes.
    transfer.Transfer(m_Passes, "m_Passes");
    transfer.Align();
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
}

template<class TransferFunction>
void SerializedTextureProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DefaultName, "m_DefaultName");
    transfer.Transfer(m_TexDim, "m_TexDim");
}

template<class TransferFunction>
void SerializedProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Description, "m_Description");
    transfer.Transfer(m_Attributes, "m_Attributes");
    transfer.Align();
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Flags, "m_Flags");
    // The four components are separate fields whose names include the brackets, not one stored
    // array.
    transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
    transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
    transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
    transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
    transfer.Transfer(m_DefTexture, "m_DefTexture");
}

template<class TransferFunction>
void SerializedProperties::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Props, "m_Props");
    transfer.Align();
}

template<class TransferFunction>
void SerializedShaderDependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(from, "from");
    transfer.Transfer(to, "to");
}

template<class TransferFunction>
void SerializedShader::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PropInfo, "m_PropInfo");
    // The name tables are handled entirely within this call; the fields around it store their
    // strings directly.
    transfer.Transfer(m_SubShaders, "m_SubShaders");
    transfer.Align();
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_CustomEditorName, "m_CustomEditorName");
    transfer.Transfer(m_FallbackName, "m_FallbackName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    transfer.Transfer(m_DisableNoSubshadersMessage, "m_DisableNoSubshadersMessage");
    transfer.Align();
}

// The template bodies are defined in this source file, so other translation units can link just to
// the instantiations made here. Supporting another transfer type means adding a line to this
// macro.
#define INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(Record) \
    template void Record::Transfer<BinaryStreamWrite>(BinaryStreamWrite&); \
    template void Record::Transfer<BinaryStreamRead>(BinaryStreamRead&); \
    template void Record::Transfer<RemapPPtr>(RemapPPtr&); \
    template void Record::Transfer<TypeTreeBuild>(TypeTreeBuild&); \
    template void Record::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);

// A new record type with a Transfer defined above needs an entry in this list if other source
// files use it. StoredTagPair needs none, as it is local to this file and instantiated where it is
// used.
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedShaderFloatValue)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedShaderVectorValue)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedShaderRTBlendState)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedStencilOp)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedTagMap)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedShaderState)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram::VectorParameter)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram::MatrixParameter)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram::TextureParameter)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram::BufferBinding)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram::StructParameter)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram::ConstantBuffer)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram::UAVParameter)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram::SamplerParameter)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(ShaderBindChannel)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(ParserBindChannels)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubProgram)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedProgram)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(ShaderNameIndex)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedPass)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedSubShader)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedTextureProperty)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedProperty)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedProperties)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedShaderDependency)
INSTANTIATE_SERIALIZED_SHADER_TRANSFERS(SerializedShader)
