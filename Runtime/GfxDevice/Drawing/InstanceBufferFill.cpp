/*
 * Fills the staging memory of instanced draws with per-instance shader values, either from the
 * nodes and entries of a render loop or from the property sheet of a draw API call. Both fills
 * walk the property records, join grouped records into one, and find the record's place in
 * staging. A source callable then yields the floats of buffer element k, and the WriteRun
 * templates convert and store them at the record's stride. Shapes without a conversion are logged
 * and their memory is left as it was.
 */
#include "Runtime/GfxDevice/Drawing/InstanceBufferFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace Instancing
{
namespace
{
// In the order SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC: DrawAPIArgs takes its first three from
// index 0 and the other four from index 3. The final 1 is the component that FillFromSourceSheet
// can replace with an occlusion channel.
const Vector4f kDefaultSH[7] = {
    Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0),
    Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 1),
};
// Read in place of a missing value, so it must be at least as long as the widest value copied from
// it.
const float kZeros[32] = {};
const float kOnes[16] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
// Bytes from one array element to the next, indexed by PropertyKind: one, four or sixteen floats.
const uint32_t kSheetElementSizes[3] = { 4, 16, 64 };

// The largest value any record writes: the object-to-world group, two matrices.
const uint32_t kMaxComponents = 32;
// Instances a render-loop fill writes record by record before moving on.
const uint32_t kChunkInstances = 64;

void WarnUnsupported(int32_t nameId)
{
    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.",
        FastPropertyName::GetName(nameId));
}

void WarnUnhandled(int32_t nameId)
{
    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Instancing: Unhandled property '%s'. Values are undefined.", FastPropertyName::GetName(nameId));
}

// Truncation toward zero, NaN giving 0 and the ends of the range saturating.
int32_t TruncateToInt(float value)
{
    // NaN is the one value that differs from itself; casting it to an integer would be undefined.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31. It and anything above give INT32_MAX, since
    // casting 2^31 or more would be undefined.
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // In range here, so the cast only drops the fraction: 3.7 gives 3 and -1.9 gives -1.
    return static_cast<int32_t>(value);
}

// Type and Components are template arguments so that the choice of format costs nothing per
// instance. The bytes go through memcpy, so the destination needs no alignment. Integers are
// converted by value, not by bit pattern.
template<int Type, int Components>
inline void StoreValue(uint8_t* destination, const float* source)
{
    if constexpr (Type == kDataFloat32)
        memcpy(destination, source, Components * sizeof(float));
    else if constexpr (Type == kDataFloat16)
    {
        for (int c = 0; c < Components; ++c)
        {
            // A half takes 2 bytes, so four components fill 8 bytes where floats fill 16.
            const uint16_t half = FloatToHalf(source[c]);
            memcpy(destination + 2 * c, &half, sizeof(half));
        }
    }
    else
    {
        for (int c = 0; c < Components; ++c)
        {
            const int32_t integer = TruncateToInt(source[c]);
            memcpy(destination + 4 * c, &integer, sizeof(integer));
        }
    }
}

// Where one record's values go: buffer elements [first, end).
struct Destination
{
    uint8_t* base;       // element 0
    uint32_t stride;
};

// Source: const float* (uint32_t k, float* scratch), the floats of buffer element k; scratch
// holds kMaxComponents floats for values computed on the way.
template<int Type, int Components, class Source>
void WriteRun(const Destination& destination, uint32_t first, uint32_t end, Source& source)
{
    // One scratch serves the whole run: what a source returns is stored before the next call, so
    // it may point into scratch.
    float scratch[kMaxComponents];
    // The product is taken in size_t so that it cannot wrap at 32 bits. With first 3 and a stride
    // of 64, writing starts 192 bytes after element 0.
    uint8_t* at = destination.base + static_cast<size_t>(first) * destination.stride;
    for (uint32_t k = first; k < end; ++k, at += destination.stride)
        StoreValue<Type, Components>(at, source(k, scratch));
}

// Turns the run-time component count into a template argument. The source is called with the same
// k that places the element, so a run that starts at first reads and writes matching instances.
template<int Type, class Source>
bool WriteRunOfType(uint32_t components, const Destination& destination, uint32_t first, uint32_t end, Source& source)
{
    switch (components)
    {
    case 1: WriteRun<Type, 1>(destination, first, end, source); return true;
    case 2: WriteRun<Type, 2>(destination, first, end, source); return true;
    case 3: WriteRun<Type, 3>(destination, first, end, source); return true;
    case 4: WriteRun<Type, 4>(destination, first, end, source); return true;
    default: break;
    }
    // Integer values stop at four components; the wider shapes below are for floats and halves.
    if constexpr (Type == kDataInt32)
        return false;
    switch (components)
    {
    case 6: WriteRun<Type, 6>(destination, first, end, source); return true;
    case 8: WriteRun<Type, 8>(destination, first, end, source); return true;
    case 12: WriteRun<Type, 12>(destination, first, end, source); return true;
    case 16: WriteRun<Type, 16>(destination, first, end, source); return true;
    default: return false;
    }
}

// The general conversion: 32-bit floats and halves of 1, 2, 3, 4, 6, 8, 12 or 16 components,
// integers of 1 to 4. False, writing nothing, for any other shape.
template<class Source>
bool WriteConverted(DataType type, uint32_t components, const Destination& destination, uint32_t first, uint32_t end, Source& source)
{
    switch (type)
    {
    case kDataFloat32: return WriteRunOfType<kDataFloat32>(components, destination, first, end, source);
    case kDataFloat16: return WriteRunOfType<kDataFloat16>(components, destination, first, end, source);
    case kDataInt32: return WriteRunOfType<kDataInt32>(components, destination, first, end, source);
    default: return false;
    }
}

// A built-in of fixed shape in 32-bit floats, or halves where halfAllowed; false otherwise.
template<int Components, class Source>
bool WriteFloats(DataType type, bool halfAllowed, const Destination& destination, uint32_t count, Source& source)
{
    if (type == kDataFloat32)
        WriteRun<kDataFloat32, Components>(destination, 0, count, source);
    else if (type == kDataFloat16 && halfAllowed)
        WriteRun<kDataFloat16, Components>(destination, 0, count, source);
    else
        return false;
    return true;
}

// A record with the records of its group joined to it.
struct JoinedRecord
{
    const InstancedProperty* property;
    uint32_t components;
    bool group;
    size_t next;        // index of the record after it
};

// Joins a built-in with the records after it when its bit is set in groupMask and clear in
// splitMask. With a groupSize of 3 at index 5 and four components each, records 5 to 7 become one
// of 12 components and next is 8. The joined value is written in one piece from the first record's
// offset with the first record's stride, so groupMask may only name groups whose members lie back
// to back in the buffer.
JoinedRecord JoinRecord(const dynamic_array<InstancedProperty>& properties, size_t index, uint32_t groupMask, uint32_t splitMask)
{
    const InstancedProperty& property = properties[index];
    JoinedRecord joined { &property, property.components, false, index + 1 };
    // kNotBuiltin is ruled out first, before the number is used as a shift count.
    if (property.builtin == kNotBuiltin || ((groupMask >> property.builtin) & 1u) == 0 || ((splitMask >> property.builtin) & 1u) != 0)
        return joined;
    const uint32_t groupSize = GetBuiltinProperty(property.builtin).groupSize;
    // A group cut short by the end of the list joins only the records there are; its component
    // count then comes out smaller.
    const size_t end = std::min(properties.size(), index + groupSize);
    for (size_t j = index + 1; j < end; ++j)
        joined.components += properties[j].components;
    joined.group = true;
    joined.next = end;
    return joined;
}

Destination DestinationOf(const InstancedProperty& property, uint8_t* const* staging)
{
    return Destination { staging[property.cb] + property.offset, property.stride };
}

ShaderPropertyKind SectionOf(PropertyKind kind)
{
    // The cast relies on both enums numbering their kinds alike.
    return static_cast<ShaderPropertyKind>(kind);
}

// ---- render loops ----

class RenderLoopSource
{
public:
    RenderLoopSource(const RenderLoopArgs& args, uint32_t start) : m_Args(args), m_Start(start) {}

    // Each instance owns entryStride entries in a row; entry 0 names the node and later ones carry
    // vectors. With start 64, stride 8, k 2 and index 3 this is entry 66 * 8 + 3 = 531.
    const InstanceEntry& Entry(uint32_t k, uint32_t index) const { return m_Args.entries[static_cast<size_t>(m_Start + k) * m_Args.entryStride + index]; }
    // The node index is used unchecked; FillRenderLoopInstances first limits the batch with
    // UsableInstances.
    const RenderNode& Node(uint32_t k) const { return m_Args.nodeQueue->nodes[Entry(k, 0).node.nodeIndex]; }
    // The property sheet bound to the instance's node for its sub-mesh; may be null.
    const ShaderPropertySheet* Sheet(uint32_t k) const
    {
        const RenderNode& node = Node(k);
        if ((node.sheetFlags & RenderNode::kSheetPerSubMesh) == 0)
            return node.sheet;
        // Subtracted in 64 bits so that a sub-mesh below firstSubMesh gives a negative slot, and
        // so null, instead of wrapping round to a large one.
        const int64_t slot = static_cast<int64_t>(Entry(k, 0).node.subMeshIndex) - node.firstSubMesh;
        return slot >= 0 && slot < node.sheetCount ? node.sheets[slot] : nullptr;
    }
    const RenderLoopArgs& Args() const { return m_Args; }

private:
    // Held by reference: the args must outlive the source.
    const RenderLoopArgs& m_Args;
    uint32_t m_Start;
};

// Sheets that share a layout hold a name at the same offset; a layout hash of 0 is not known.
bool ShareLayout(const ShaderPropertySheet* a, const ShaderPropertySheet* b)
{
    // Also true for two null sheets, so that instances without a sheet form one run.
    if (a == b)
        return true;
    return a != nullptr && b != nullptr && a->GetLayoutHash() != 0 && a->GetLayoutHash() == b->GetLayoutHash();
}

// False, having written nothing, for a shape the conversion lacks.
bool FillPlainFromNodes(const InstancedProperty& property, const Destination& destination, uint32_t count, const ShaderPropertySheet* sharedSheet,
    const RenderLoopSource& nodes)
{
    const PropertyKind kind = property.GetKind();
    // Instances are handled in runs whose sheets share a layout, so the name is looked up once per
    // run and not once per instance. Layout hashes 5, 5, 9, 9 give the runs [0, 2) and [2, 4).
    for (uint32_t first = 0; first < count;)
    {
        const ShaderPropertySheet* sheet = nodes.Sheet(first);
        uint32_t end = first + 1;
        while (end < count && ShareLayout(nodes.Sheet(end), sheet))
            ++end;
        int32_t index = -1;
        uint32_t offset = 0;
        const int32_t found = FindInstanceValue(property.nameId, kind, sheet, sharedSheet, index, offset);
        bool written;
        if (found == kFoundInInstanceSheet)
        {
            // The offset is common to the run, but the value comes from each instance's own sheet.
            // That sheet is not null, because a run that starts with a sheet takes in no instance
            // without one.
            auto source = [&](uint32_t k, float*) { return reinterpret_cast<const float*>(nodes.Sheet(k)->GetValueBuffer() + offset); };
            written = WriteConverted(property.GetDataType(), property.components, destination, first, end, source);
        }
        else
        {
            const float* value = found == kFoundInSharedSheet ? reinterpret_cast<const float*>(sharedSheet->GetValueBuffer() + offset) : kZeros;
            auto source = [value](uint32_t, float*) { return value; };
            written = WriteConverted(property.GetDataType(), property.components, destination, first, end, source);
        }
        // Type and components are the same for each run, so an unsupported shape already fails on
        // the first, before anything is written.
        if (!written)
            return false;
        first = end;
    }
    return true;
}

// Writes the built-in; false for a shape it has no case for.
bool WriteBuiltinFromNodes(const JoinedRecord& record, const Destination& destination, uint32_t count, const RenderLoopSource& nodes)
{
    const InstancedProperty& property = *record.property;
    const DataType type = property.GetDataType();
    const uint32_t builtin = property.builtin;
    const uint32_t components = record.components;
    const RenderLoopArgs& args = nodes.Args();
    // Lighting vectors must lie inside each instance's entries.
    auto hasEntries = [&args](uint32_t first, uint32_t n) { return first >= 1 && first + n <= args.entryStride; };
    // Returns a pointer into the entries without a copy. A joined record of 8, 12 or 16 components
    // reads on into the following entries, which relies on their vectors lying back to back.
    auto entryVectors = [&](uint32_t entry) {
        return [&nodes, entry](uint32_t k, float*) { return nodes.Entry(k, entry).vector; };
    };
    switch (builtin)
    {
    case kBuiltinLODFade:
    {
        if (components != 2)
            return false;
        auto source = [&nodes](uint32_t k, float* scratch) {
            const float fade = std::fabs(nodes.Node(k).lodFade);
            scratch[0] = fade;
            // The second value is the fade rounded down to sixteenths and held below 1: 0.4 gives
            // floor(6.4) / 16 = 0.375, and 1 gives 15 / 16 = 0.9375.
            scratch[1] = std::min(std::floor(16.0f * fade), 15.0f) / 16.0f;
            return static_cast<const float*>(scratch);
        };
        return WriteFloats<2>(type, false, destination, count, source);
    }
    case kBuiltinSpriteFlip:
    case kBuiltinSpriteColor:
    {
        // Flips first, then the colour: the colour alone starts two floats in.
        const uint32_t skip = builtin == kBuiltinSpriteColor ? 2 : 0;
        // Flips alone are 2 floats, the colour alone 4, and both joined 6; a joined record starts
        // with the flips.
        const bool shapeKnown = builtin == kBuiltinSpriteColor ? components == 4 : (components == 2 || (record.group && components == 6));
        if (!shapeKnown || type == kDataInt32)
            return false;
        auto source = [&nodes, skip](uint32_t k, float* scratch) {
            SpriteRenderer::GetInstanceFlipAndColor(nodes.Node(k), scratch);
            return static_cast<const float*>(scratch + skip);
        };
        if (components == 2)
            return WriteFloats<2>(type, true, destination, count, source);
        if (components == 4)
            return WriteFloats<4>(type, true, destination, count, source);
        return WriteFloats<6>(type, true, destination, count, source);
    }
    case kBuiltinSHAr: case kBuiltinSHAg: case kBuiltinSHAb: case kBuiltinSHBr: case kBuiltinSHBg: case kBuiltinSHBb: case kBuiltinSHC:
    {
        // The whole set of seven must fit, even when the record reads a single vector of it.
        if (!hasEntries(args.shOffset, 7))
            return false;
        // The entries follow the order of the built-ins, so the distance from SHAr selects the
        // vector: SHAb, two further on, is read from shOffset + 2.
        auto source = entryVectors(args.shOffset + (builtin - kBuiltinSHAr));
        if (components == 4)
            return WriteFloats<4>(type, true, destination, count, source);
        // The two joined shapes are SHAr to SHAb, 3 * 4 = 12 components, and SHBr to SHC, 4 * 4 =
        // 16.
        if (record.group && builtin == kBuiltinSHAr && components == 12)
            return WriteFloats<12>(type, true, destination, count, source);
        if (record.group && builtin == kBuiltinSHBr && components == 16)
            return WriteFloats<16>(type, true, destination, count, source);
        return false;
    }
    case kBuiltinProbesOcclusion:
    {
        auto source = entryVectors(args.occlusionOffset);
        // The entry check comes first in the chain, so the source is not called when the vector
        // lies outside the entries.
        return hasEntries(args.occlusionOffset, 1) && components == 4 && WriteFloats<4>(type, true, destination, count, source);
    }
    case kBuiltinLightmapST:
    case kBuiltinDynamicLightmapST:
    {
        if (!hasEntries(args.lightmapOffset, 2))
            return false;
        // The two lightmap vectors sit in neighbouring entries, and a joined record of 8
        // components takes both in one copy.
        auto source = entryVectors(args.lightmapOffset + (builtin - kBuiltinLightmapST));
        if (components == 4)
            return WriteFloats<4>(type, false, destination, count, source);
        return record.group && components == 8 && WriteFloats<8>(type, false, destination, count, source);
    }
    case kBuiltinObjectToWorld:
    case kBuiltinWorldToObject:
    {
        const bool inverse = builtin == kBuiltinWorldToObject;
        auto source = [&nodes, inverse, components](uint32_t k, float* scratch) {
            const Matrix4x4f& world = nodes.Node(k).worldMatrix;
            // The plain matrix is read straight from the node, without going through scratch.
            if (components == 16 && !inverse)
                return static_cast<const float*>(world.m_Data);
            // A joined record holds the world matrix in floats 0 to 15 and its inverse in 16 to
            // 31; an inverse alone starts at 0. InvertAffine relies on the world matrix being
            // affine.
            Matrix4x4f* inverted = reinterpret_cast<Matrix4x4f*>(scratch + (components == 32 ? 16 : 0));
            world.InvertAffine(inverted);
            if (components == 32)
                memcpy(scratch, world.m_Data, sizeof(world.m_Data));
            return static_cast<const float*>(scratch);
        };
        if (components == 16)
            return WriteFloats<16>(type, false, destination, count, source);
        return record.group && !inverse && components == 32 && WriteFloats<32>(type, false, destination, count, source);
    }
    default:
        return false;
    }
}

enum BuiltinFill
{
    kBuiltinWritten,
    kBuiltinNoCase,       // the shape has no case: nothing written
    kBuiltinNotSprite,    // sprite values asked of other renderers: reported, nothing written
};

// The sprite check runs once, with the batch's first chunk.
BuiltinFill FillBuiltinFromNodes(const JoinedRecord& record, const Destination& destination, uint32_t count, const RenderLoopSource& nodes, bool firstChunk)
{
    const uint32_t builtin = record.property->builtin;
    const bool sprite = builtin == kBuiltinSpriteFlip || builtin == kBuiltinSpriteColor;
    // Only the batch's first instance is looked at, so a batch is taken to be sprites throughout
    // or not at all. Integer records pass by, because WriteBuiltinFromNodes refuses them and they
    // are then reported as unhandled, with one warning and not two.
    if (sprite && firstChunk && record.property->GetDataType() != kDataInt32 && !CheckSpriteRenderer(nodes.Entry(0, 0), *nodes.Args().nodeQueue))
        return kBuiltinNotSprite;
    return WriteBuiltinFromNodes(record, destination, count, nodes) ? kBuiltinWritten : kBuiltinNoCase;
}

// Instances whose entries and nodes lie inside the args; a bad entry ends the fill there.
uint32_t UsableInstances(const RenderLoopArgs& args, uint32_t start, uint32_t count)
{
    if (args.nodeQueue == nullptr || args.entryStride == 0)
        return 0;
    const size_t instances = args.entries.size() / args.entryStride;
    // Counts whole instances only: 20 entries with a stride of 8 are 2 instances, so start 1 and
    // count 4 leave 1. A start past the end gives 0 and avoids an unsigned wrap in the
    // subtraction.
    uint32_t usable = start < instances ? static_cast<uint32_t>(std::min<size_t>(count, instances - start)) : 0;
    for (uint32_t k = 0; k < usable; ++k)
    {
        if (args.entries[static_cast<size_t>(start + k) * args.entryStride].node.nodeIndex >= args.nodeQueue->nodeCount)
        {
            // The fill covers an unbroken run from start, so instances after the bad one are
            // dropped with it.
            usable = k;
            break;
        }
    }
    if (usable != count)
        LogFormatted(kLogModeError, 0, __LINE__, "Instancing: %u instances of the batch name no node of its queue and are not filled", count - usable);
    return usable;
}

// ---- draw API ----

// Element i of a sheet's array for instance i, and a fall-back value past its end.
struct SheetArraySource
{
    const uint8_t* elements;   // element 0, or null
    uint32_t elementSize;
    uint32_t available;        // instances below this read the array
    uint32_t start;
    const float* fallback;

    const float* operator()(uint32_t k, float*) const
    {
        // The array is indexed by the instance's number in the whole draw, not in this batch. With
        // start 500, count 20 and an array of 510, elements 0 to 9 read the array and 10 to 19 get
        // the fallback.
        const uint32_t instance = start + k;
        return instance < available ? reinterpret_cast<const float*>(elements + static_cast<size_t>(instance) * elementSize) : fallback;
    }
};

SheetArraySource MakeArraySource(const ShaderPropertySheet* sheet, int32_t nameId, PropertyKind kind, uint32_t start, uint32_t end, const float* fallback)
{
    // Starts with nothing available, so a missing sheet or name yields the fallback for each
    // instance.
    SheetArraySource source { nullptr, kSheetElementSizes[kind], 0, start, fallback };
    const int32_t index = sheet != nullptr ? sheet->FindPropertyIndex(nameId, SectionOf(kind)) : -1;
    if (index >= 0)
    {
        source.elements = sheet->GetValueBuffer() + sheet->GetValueOffset(index);
        source.available = std::min(static_cast<uint32_t>(sheet->GetArraySize(index)), end);
    }
    return source;
}

// The shared sheet's value of the name, else zeros (ones for probe occlusion).
const float* SharedFallback(const ShaderPropertySheet* sharedSheet, const InstancedProperty& property)
{
    const int32_t index = sharedSheet != nullptr ? sharedSheet->FindPropertyIndex(property.nameId, SectionOf(property.GetKind())) : -1;
    if (index >= 0)
        return reinterpret_cast<const float*>(sharedSheet->GetValueBuffer() + sharedSheet->GetValueOffset(index));
    return property.builtin == kBuiltinProbesOcclusion ? kOnes : kZeros;
}

// The lighting the draw gives for the whole batch, or null when the record reads its arrays.
const float* GivenLighting(const JoinedRecord& record, const DrawAPIArgs& args)
{
    const uint32_t builtin = record.property->builtin;
    // The returned pointer leads into shL1 or shL2, so a record joined from SHAr reads on through
    // the 12 floats of shL1, and one joined from SHBr through the 16 of shL2.
    if (builtin >= kBuiltinSHAr && builtin <= kBuiltinSHAb && (args.given & kGivenSHL1) != 0)
        return &args.shL1[builtin - kBuiltinSHAr].x;
    if (builtin >= kBuiltinSHBr && builtin <= kBuiltinSHC && (args.given & kGivenSHL2) != 0)
        return &args.shL2[builtin - kBuiltinSHBr].x;
    if (builtin == kBuiltinProbesOcclusion && (args.given & kGivenOcclusion) != 0)
        return &args.occlusion.x;
    return nullptr;
}

bool FillObjectMatrices(const JoinedRecord& record, const Destination& destination, uint32_t start, uint32_t count, const DrawAPIArgs& args)
{
    const bool inverse = record.property->builtin == kBuiltinWorldToObject;
    // The object-to-world array is the source even for the inverse, which is computed per instance
    // and not looked up under its own name.
    const SheetArraySource matrices = MakeArraySource(args.sourceSheet, GetBuiltinProperty(kBuiltinObjectToWorld).nameId, kKindMatrix, start, start + count, kZeros);
    const bool group = record.components == 32;
    auto source = [&matrices, inverse, group](uint32_t k, float* scratch) {
        const float* world = matrices(k, scratch);
        if (!inverse && !group)
            return world;
        Matrix4x4f matrix;
        matrix.SetFromArray(world);
        matrix.InvertAffine(reinterpret_cast<Matrix4x4f*>(scratch + (group ? 16 : 0)));
        // world points into the sheet or the zeros, never into scratch, so the inverse already
        // stored in the upper half does not disturb this copy.
        if (group)
            memcpy(scratch, world, 16 * sizeof(float));
        return static_cast<const float*>(scratch);
    };
    if (group)
        WriteRun<kDataFloat32, 32>(destination, 0, count, source);
    else
        WriteRun<kDataFloat32, 16>(destination, 0, count, source);
    return true;
}

bool FillFromSourceSheet(const JoinedRecord& record, const Destination& destination, uint32_t start, uint32_t count, const ShaderPropertySheet* sharedSheet,
    const DrawAPIArgs& args)
{
    const InstancedProperty& property = *record.property;
    const SheetArraySource values = MakeArraySource(args.sourceSheet, property.nameId, property.GetKind(), start, start + count,
        SharedFallback(sharedSheet, property));
    // SHC can take its fourth component from one channel of the probe occlusion array. This
    // applies to a record on its own with a channel of 0 to 3; DrawAPIArgs sets the channel to -1
    // when occlusion is given for the whole draw.
    const bool patchOcclusion = property.builtin == kBuiltinSHC && !record.group && record.components >= 4 && args.occlusionChannel >= 0
        && args.occlusionChannel < 4 && args.sourceSheet != nullptr && args.sourceSheet->GetPropertyCount() > 0;
    if (!patchOcclusion)
        return WriteConverted(property.GetDataType(), record.components, destination, 0, count, values);
    const SheetArraySource occlusion = MakeArraySource(args.sourceSheet, GetBuiltinProperty(kBuiltinProbesOcclusion).nameId, kKindVector, start,
        start + count, nullptr);
    const int32_t channel = args.occlusionChannel;
    auto source = [&values, &occlusion, channel](uint32_t k, float* scratch) {
        const float* value = values(k, scratch);
        // Must come before the occlusion read, whose fallback is null: an instance past the end of
        // that array keeps its SHC value unchanged.
        if (occlusion.start + k >= occlusion.available)
            return value;
        memcpy(scratch, value, 4 * sizeof(float));
        // With channel 1, SHC (a, b, c, d) and occlusion (p, q, r, s) the result is (a, b, c, q).
        // The patch goes into scratch, so the sheet itself is not changed.
        scratch[3] = occlusion(k, scratch + 4)[channel];
        return static_cast<const float*>(scratch);
    };
    return WriteConverted(property.GetDataType(), record.components, destination, 0, count, source);
}
}

const Vector4f* GetDefaultSHCoefficients()
{
    return kDefaultSH;
}

// Null lighting arguments mean that the values come from the sheet's arrays: they set the matching
// kDrawAPINo flag and leave the bit in given clear. The vectors are copied, so the pointers need
// only last for this call, while the sheet is shared through its reference count.
DrawAPIArgs::DrawAPIArgs(ShaderPropertySheet* sheet, const Vector4f* givenL1, const Vector4f* givenL2, const Vector4f* givenOcclusion, int32_t channel)
    : flags(kDrawAPILightingBase | (givenL1 == nullptr ? kDrawAPINoSHL1 : 0u) | (givenL2 == nullptr ? kDrawAPINoSHL2 : 0u))
    , sourceSheet(sheet)
    , occlusion(givenOcclusion != nullptr ? *givenOcclusion : Vector4f(0, 0, 0, 0))
    , occlusionChannel(givenOcclusion != nullptr ? -1 : channel)
    , given(static_cast<uint8_t>((givenL1 != nullptr ? kGivenSHL1 : 0) | (givenL2 != nullptr ? kGivenSHL2 : 0) | (givenOcclusion != nullptr ? kGivenOcclusion : 0)))
{
    // Three vectors here and four below, whether given or default.
    std::copy(givenL1 != nullptr ? givenL1 : kDefaultSH, (givenL1 != nullptr ? givenL1 : kDefaultSH) + 3, shL1);
    std::copy(givenL2 != nullptr ? givenL2 : kDefaultSH + 3, (givenL2 != nullptr ? givenL2 : kDefaultSH + 3) + 4, shL2);
    if (sourceSheet != nullptr)
        sourceSheet->Retain();
}

DrawAPIArgs::DrawAPIArgs(const DrawAPIArgs& other)
    : flags(other.flags), sourceSheet(other.sourceSheet), occlusion(other.occlusion), occlusionChannel(other.occlusionChannel), given(other.given)
{
    std::copy(other.shL1, other.shL1 + 3, shL1);
    std::copy(other.shL2, other.shL2 + 4, shL2);
    // The copy holds a reference of its own, which its destructor gives back.
    if (sourceSheet != nullptr)
        sourceSheet->Retain();
}

DrawAPIArgs& DrawAPIArgs::operator=(const DrawAPIArgs& other)
{
    // Retained before the old one goes, so that assigning a copy of itself keeps the sheet.
    if (other.sourceSheet != nullptr)
        other.sourceSheet->Retain();
    if (sourceSheet != nullptr)
        sourceSheet->Release();
    flags = other.flags;
    sourceSheet = other.sourceSheet;
    std::copy(other.shL1, other.shL1 + 3, shL1);
    std::copy(other.shL2, other.shL2 + 4, shL2);
    occlusion = other.occlusion;
    occlusionChannel = other.occlusionChannel;
    given = other.given;
    return *this;
}

DrawAPIArgs::~DrawAPIArgs()
{
    if (sourceSheet != nullptr)
        sourceSheet->Release();
}

int32_t FindInstanceValue(int32_t nameId, PropertyKind kind, const ShaderPropertySheet* instanceSheet, const ShaderPropertySheet* sharedSheet,
    int32_t& outIndex, uint32_t& outOffset)
{
    // The found constants double as indices into this array, so its order must match theirs; the
    // instance's sheet comes first and hides a shared value of the same name.
    const ShaderPropertySheet* sheets[2] = { instanceSheet, sharedSheet };
    for (int32_t found = kFoundInInstanceSheet; found <= kFoundInSharedSheet; ++found)
    {
        const ShaderPropertySheet* sheet = sheets[found];
        const int32_t index = sheet != nullptr ? sheet->FindPropertyIndex(nameId, SectionOf(kind)) : -1;
        if (index >= 0)
        {
            outIndex = index;
            outOffset = sheet->GetValueOffset(index);
            return found;
        }
    }
    outIndex = -1;
    outOffset = 0;
    return kFoundNowhere;
}

// A node counts as a sprite by its draw callback. The entry's node index must already lie inside
// the queue.
bool CheckSpriteRenderer(const InstanceEntry& entry, const RenderNodeQueue& nodeQueue)
{
    const RenderNode& node = nodeQueue.nodes[entry.node.nodeIndex];
    if (node.drawCallback == SpriteRenderer::DrawNode)
        return true;
    LogFormatted(kLogModeScriptingWarning, node.instanceID, __LINE__,
        "Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are undefined.");
    return false;
}

void FillRenderLoopInstances(const dynamic_array<InstancedProperty>& properties, uint32_t groupMask, uint8_t* const* staging,
    uint32_t start, uint32_t count, const ShaderPropertySheet* sharedSheet, const RenderLoopArgs& args)
{
    const uint32_t instances = UsableInstances(args, start, count);
    if (instances == 0)
        return;
    // Chunk by chunk, so that the chunk's nodes and entries stay in cache while every record
    // reads them. Records that cannot be written are reported with the first chunk and skipped after.
    dynamic_array<uint8_t> skipped(kMemTempAlloc);
    // One flag per record, set at the index of a joined record's first member.
    skipped.resize_initialized(properties.size(), 0);
    for (uint32_t first = 0; first < instances; first += kChunkInstances)
    {
        const uint32_t chunk = std::min(kChunkInstances, instances - first);
        // The source and the destination move on by the same amount, so k counts from 0 in each
        // chunk. 150 instances make chunks of 64, 64 and 22, and the third reads from start + 128
        // and writes from element 128.
        const RenderLoopSource nodes(args, start + first);
        for (size_t index = 0; index < properties.size();)
        {
            const JoinedRecord record = JoinRecord(properties, index, groupMask, args.splitMask);
            const InstancedProperty& property = *record.property;
            Destination destination = DestinationOf(property, staging);
            destination.base += static_cast<size_t>(first) * destination.stride;
            if (skipped[index] == 0)
            {
                if (property.builtin == kNotBuiltin)
                {
                    if (!FillPlainFromNodes(property, destination, chunk, sharedSheet, nodes))
                    {
                        skipped[index] = 1;
                        WarnUnsupported(property.nameId);
                    }
                }
                else if (const BuiltinFill result = FillBuiltinFromNodes(record, destination, chunk, nodes, first == 0); result != kBuiltinWritten)
                {
                    // Needed for sprites above all: their check runs only with the first chunk,
                    // and this flag keeps later chunks from reading sprite values out of other
                    // renderers. That case was already logged by the check, so only a missing
                    // shape warns here.
                    skipped[index] = 1;
                    if (result == kBuiltinNoCase)
                        WarnUnhandled(property.nameId);
                }
            }
            index = record.next;
        }
    }
}

void FillDrawAPIInstances(const dynamic_array<InstancedProperty>& properties, uint32_t groupMask, uint8_t* const* staging,
    uint32_t start, uint32_t count, const ShaderPropertySheet* sharedSheet, const DrawAPIArgs& args)
{
    for (size_t index = 0; index < properties.size();)
    {
        const JoinedRecord record = JoinRecord(properties, index, groupMask, 0);
        const InstancedProperty& property = *record.property;
        const Destination destination = DestinationOf(property, staging);
        const bool objectMatrix = property.builtin == kBuiltinObjectToWorld || property.builtin == kBuiltinWorldToObject;
        // Moved on before the branches, so the member loop below recovers the first index from the
        // record's pointer.
        index = record.next;
        // Lighting given for the whole draw wins over the sheet's arrays, and the same value goes
        // to each instance.
        if (const float* given = GivenLighting(record, args))
        {
            auto source = [given](uint32_t, float*) { return given; };
            if (!WriteConverted(property.GetDataType(), record.components, destination, 0, count, source))
                WarnUnsupported(property.nameId);
        }
        else if (objectMatrix && property.GetDataType() == kDataFloat32 && (record.components == 16 || (record.group && record.components == 32)))
            FillObjectMatrices(record, destination, start, count, args);
        else if (record.components == 32)
            WarnUnhandled(property.nameId);
        else
        {
            // A group read from arrays is read member by member: each has an array of its own.
            for (size_t member = static_cast<size_t>(record.property - properties.begin()); member < record.next; ++member)
            {
                const InstancedProperty& memberProperty = properties[member];
                // Marked as no group, which lets an SHC member still receive its occlusion
                // channel. Each member is written at its own offset and stride, and one that fails
                // does not stop the others.
                const JoinedRecord single { &memberProperty, memberProperty.components, false, member + 1 };
                if (!FillFromSourceSheet(single, DestinationOf(memberProperty, staging), start, count, sharedSheet, args))
                    WarnUnsupported(memberProperty.nameId);
            }
        }
    }
}
}
