/*
 * Draws instanced batches by sizing the instancing constant buffers, filling their staging memory
 * in jobs and issuing the draws behind the fill's fence. Each block of at most maxInstances
 * instances takes the same path: reset the keys to the layout's, PrepareConstantBuffers, schedule
 * the fill, hand its fence to the device with ScheduleConstantBufferUpdates, then draw.
 * Render-loop batches are first split into draw groups that may share one filled block, while
 * draw-API batches are cut into plain runs. For runtime-sized layouts the buffer keys are remapped
 * per block and put back once the batch is done. The renderer pools at the start and end are
 * separate from this path and live from start-up to shutdown.
 */
#include "Runtime/GfxDevice/Drawing/InstancedDraws.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/FixedBlockPool.h"

namespace Instancing
{
namespace
{
const uint32_t kRendererBlockSize = 320;
// Equals 64 blocks of 320 bytes, so keep it a multiple when the block size changes.
const uint32_t kRendererChunkBytes = 20480;

FixedBlockPool* s_RendererPools[kIntermediateRendererPoolCount] = {};

void CreateRendererPools(void*)
{
    for (FixedBlockPool*& pool : s_RendererPools)
    {
        // A pool that already exists is kept, so a repeated call neither leaks it nor invalidates
        // blocks taken from it.
        if (pool == nullptr)
            pool = NewObjectWithLabel<FixedBlockPool>(kMemPoolAlloc, kMemPoolAlloc, kRendererBlockSize, kRendererChunkBytes, 16);
    }
}

void DestroyRendererPools(void*)
{
    for (FixedBlockPool*& pool : s_RendererPools)
    {
        DeleteObjectWithLabel(pool, kMemPoolAlloc);
        // Cleared so that GetIntermediateRendererPool returns null from here on and
        // CreateRendererPools can build the pool again.
        pool = nullptr;
    }
}

// Before the other start-up initialisers, which may make renderers.
StaticInitRegistration s_RendererPoolRegistration(CreateRendererPools, DestroyRendererPools, -1);

// Copies raw bytes, so T must be trivially copyable. The old contents of the destination are
// replaced, and a count of 0 leaves it empty without reading first, which may then be null.
template<class T>
void CopyRange(dynamic_array<T>& destination, const T* first, size_t count)
{
    destination.resize_uninitialized(count);
    if (count != 0)
        std::memcpy(destination.data(), first, count * sizeof(T));
}

// The args a job starts from: a render-loop batch's entries are copied apart, under the job's label.
RenderLoopArgs WithoutEntries(const RenderLoopArgs& args)
{
    // Entries are left at their default and set by the job data's constructor. A field added to
    // RenderLoopArgs must also be copied here, or the job sees its default value.
    RenderLoopArgs result;
    result.splitMask = args.splitMask;
    result.entryStride = args.entryStride;
    result.shOffset = args.shOffset;
    result.occlusionOffset = args.occlusionOffset;
    result.lightmapOffset = args.lightmapOffset;
    result.nodeQueue = args.nodeQueue;
    return result;
}
const DrawAPIArgs& WithoutEntries(const DrawAPIArgs& args) { return args; }

// What one fill job reads, copied so that the caller may return at once; released by the job.
template<class Args>
class InstanceBufferJobData : public ThreadSharedObject<InstanceBufferJobData<Args> >
{
public:
    // Runs on the scheduling thread, before the job exists. The parameters staging and args hide
    // the members of the same name, hence the this-> in the body.
    InstanceBufferJobData(const PropsLayout& layout, void* const* staging, uint32_t start, uint32_t count, const Args& args)
        : ThreadSharedObject<InstanceBufferJobData<Args> >(kMemTempJobAlloc)
        , properties(kMemTempJobAlloc)
        , groupMask(layout.groupMask)
        , staging(kMemTempJobAlloc)
        , start(start)
        , count(count)
        , sharedSheet(layout.sharedSheet)
        , ownedEntries(kMemTempJobAlloc)
        , args(WithoutEntries(args))
    {
        CopyRange(properties, layout.properties.data(), layout.properties.size());
        // Only the pointers are copied, not the memory behind them: the caller's pointer array is
        // reused for the next block, while the job writes through these into the device's staging
        // memory.
        this->staging.resize_uninitialized(layout.cbKeys.size());
        for (size_t i = 0; i < layout.cbKeys.size(); ++i)
            this->staging[i] = static_cast<uint8_t*>(staging[i]);
        // Decided at compile time, so the branch is dropped from the draw-API instantiation.
        if constexpr (std::is_same_v<Args, RenderLoopArgs>)
        {
            // The caller's entries may go once it returns; the job reads its own copy.
            CopyRange(ownedEntries, args.entries.data(), args.entries.size());
            // Args now points into ownedEntries. That array must not be resized afterwards, and it
            // is declared before args so that it is destroyed after it.
            this->args.entries.assign_external(ownedEntries.data(), ownedEntries.size());
        }
    }
    ~InstanceBufferJobData() override {}

    dynamic_array<InstancedProperty> properties;
    uint32_t groupMask;
    dynamic_array<uint8_t*> staging;
    uint32_t start;
    uint32_t count;
    // Borrowed from the layout, not copied; it has to outlive the job.
    const ShaderPropertySheet* sharedSheet;
    dynamic_array<InstanceEntry> ownedEntries;   // render-loop batches only
    Args args;
};

typedef InstanceBufferJobData<RenderLoopArgs> RenderLoopJobData;
typedef InstanceBufferJobData<DrawAPIArgs> DrawAPIJobData;

void RenderLoopFillJob(void* userData)
{
    RenderLoopJobData* data = static_cast<RenderLoopJobData*>(userData);
    FillRenderLoopInstances(data->properties, data->groupMask, data->staging.data(), data->start, data->count, data->sharedSheet, data->args);
    // Gives up the reference the data was created with, so nothing may touch data after this.
    data->Release();
}

void DrawAPIFillJob(void* userData)
{
    DrawAPIJobData* data = static_cast<DrawAPIJobData*>(userData);
    FillDrawAPIInstances(data->properties, data->groupMask, data->staging.data(), data->start, data->count, data->sharedSheet, data->args);
    data->Release();
}

// The bytes of n instances of the buffer whose last-ending property is given.
size_t BufferBytes(const InstancedProperty& last, uint32_t n)
{
    // The last instance counts only up to the end of its last property, without padding up to the
    // stride. With stride 128, offset 64 and four 4-byte components, three instances take 2 * 128
    // + 64 + 16 = 336 bytes, not 384. n must be at least 1, because n - 1 wraps around at 0.
    return size_t(n - 1) * last.stride + last.offset + GetElementSize(last.GetDataType()) * last.components;
}

// Gives the programs back the buffer sizes they declare.
void RestoreDeclaredSizes(const PropsLayout& layout, GfxDevice& device, const uint64_t* keys)
{
    // Maps from the sized keys of the last prepared block back to the layout's own keys. Other
    // layouts never had their keys changed, so nothing is undone for them.
    if (layout.runtimeSized)
        device.RemapConstantBuffers(keys, layout.cbKeys.data(), layout.cbKeys.size(), 0);
}

// Per-batch temporaries: one staging pointer, key and size per instancing buffer.
struct BatchBuffers
{
    // The arrays are as long as cbKeys and share its index. Their contents are rewritten for every
    // block, so one object serves a whole batch.
    explicit BatchBuffers(const PropsLayout& layout) : staging(kMemTempAlloc), keys(kMemTempAlloc), sizes(kMemTempAlloc)
    {
        const size_t count = layout.cbKeys.size();
        staging.resize_initialized(count, nullptr);
        CopyRange(keys, layout.cbKeys.data(), layout.cbKeys.size());
        sizes.resize_initialized(count, 0);
    }
    size_t Count() const { return keys.size(); }

    dynamic_array<void*> staging;
    dynamic_array<uint64_t> keys;
    dynamic_array<size_t> sizes;
};

bool IsPerDraw(const PropsLayout& layout, int32_t nameId)
{
    const PropertyKindEntry* entry = FindPropertyKind(layout, nameId);
    // A name the layout does not list counts as not per draw.
    return entry != layout.propertyKinds.end() && entry->kind == kKindPerDraw;
}

// The source sheet's textures and buffers, and the values the programs read per draw.
void CopyPerDrawValues(const PropsLayout& layout, const ShaderPropertySheet& source, ShaderPropertySheet& destination)
{
    const uint8_t* values = source.GetValueBuffer();
    // Walks the value kinds in enum order, so this relies on every kind from float to matrix being
    // a plain value section.
    for (int32_t kind = kShaderPropertyFloat; kind <= kShaderPropertyMatrix; ++kind)
    {
        const ShaderPropertyKind section = static_cast<ShaderPropertyKind>(kind);
        for (int32_t i = source.GetKindBegin(section); i < source.GetKindEnd(section); ++i)
        {
            // The array size is raised to at least 1 so that a value that is not an array is still
            // copied as one element.
            if (IsPerDraw(layout, source.GetPropertyName(i)))
                destination.SetArray(source.GetPropertyName(i), section, values + source.GetValueOffset(i), std::max(source.GetArraySize(i), 1));
        }
    }
    // Textures, and the buffers below, are copied without the per-draw test that the values go
    // through.
    for (int32_t i = source.GetKindBegin(kShaderPropertyTexture); i < source.GetKindEnd(kShaderPropertyTexture); ++i)
        destination.SetTextureRecord(source.GetPropertyName(i), source.GetTextureRecordAt(i));
    for (int32_t i = source.GetKindBegin(kShaderPropertyBuffer); i < source.GetKindEnd(kShaderPropertyBuffer); ++i)
    {
        // A buffer property keeps its 32-bit handle in the value buffer; memcpy reads it without
        // assuming alignment.
        uint32_t handle;
        std::memcpy(&handle, values + source.GetValueOffset(i), sizeof(handle));
        destination.SetBuffer(source.GetPropertyName(i), handle, 0);
    }
}

int32_t ObjectToWorldArrayName()
{
    static FastPropertyName name;
    // The name is looked up on the first call only; a negative index marks it as not yet
    // initialised.
    if (name.index < 0)
        name.Init("vorel_ObjectToWorldArray");
    return name.index;
}
}

EntryLayout GetEntryLayout(const PropsLayout& layout)
{
    // Entry 0 of an instance holds its node and sub-mesh, so a lighting offset of 0 can mean
    // "absent". With every part present the offsets are 1 for SH, 8 for occlusion and 9 for the
    // lightmaps, with a stride of 11; with lightmaps alone the offset is 1 and the stride 3.
    EntryLayout result;
    const uint32_t mask = layout.builtinMask;
    // Sets the bits from kBuiltinSHAr to kBuiltinSHC inclusive. If those were 3 and 9, this would
    // be 1023 & ~7 = 1016. The two must stay the first and last of the SH builtins.
    const uint32_t shBits = ((1u << (kBuiltinSHC + 1)) - 1) & ~((1u << kBuiltinSHAr) - 1);
    if ((mask & shBits) != 0)
    {
        result.shOffset = 1;
        // One node entry plus seven SH vectors. Using any one SH builtin reserves all seven.
        result.entryStride = 8;
    }
    // Takes the next free entry and then grows the stride by one.
    if ((mask & (1u << kBuiltinProbesOcclusion)) != 0)
        result.occlusionOffset = result.entryStride++;
    if ((mask & ((1u << kBuiltinLightmapST) | (1u << kBuiltinDynamicLightmapST))) != 0)
    {
        result.lightmapOffset = result.entryStride;
        // Both vectors are reserved even if the program reads just one: static scale-offset first,
        // dynamic second, as MakeInstanceEntries writes them.
        result.entryStride += 2;
    }
    return result;
}

void PrepareConstantBuffers(const PropsLayout& layout, GfxDevice& device, void** staging, uint64_t* keys, size_t* sizes, uint32_t n)
{
    const size_t count = layout.cbKeys.size();
    // The loop below overwrites keys, while the remap needs the old and new keys side by side.
    dynamic_array<uint64_t> oldKeys(kMemTempAlloc);
    CopyRange(oldKeys, const_cast<const uint64_t*>(keys), count);
    const uint32_t flags = GetFlags();
    uint32_t sized = n;
    // Rounding the count up to a multiple of 32 lets batches of similar size share a buffer size:
    // 33 becomes 64. The cap at maxInstances wins, so 40 with a maximum of 50 becomes 50.
    if (layout.runtimeSized && (flags & kFlagCountBuckets) != 0)
        sized = std::min(layout.maxInstances, (n + 31u) & ~31u);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t lastIndex = i < layout.cbLastProperty.size() ? layout.cbLastProperty[i] : kNoProperty;
        // A buffer without an instanced property, or an empty batch, gets size 0 and keeps its
        // key, so the remap leaves it as it was. This also keeps n = 0 away from BufferBytes.
        if (lastIndex == kNoProperty || lastIndex >= layout.properties.size() || n == 0)
        {
            sizes[i] = 0;
            continue;
        }
        const InstancedProperty& last = layout.properties[lastIndex];
        sizes[i] = BufferBytes(last, n);
        if (layout.runtimeSized)
        {
            // Only the buffer size is bucketed; sizes[i] stays at the exact bytes to upload.
            // Without exact sizes, 5000 bytes become (5000 + 2047) & ~2047 = 6144. The lower bound
            // of 1 keeps n - 1 in BufferBytes from wrapping.
            const uint64_t bufferSize = (flags & kFlagExactSizes) != 0 ? sizes[i] : (BufferBytes(last, std::max(sized, 1u)) + 2047u) & ~size_t(2047);
            // The upper 32 bits of a key carry the buffer size and the lower 32 bits are
            // preserved, so a size must fit in 32 bits.
            keys[i] = (bufferSize << 32) | (keys[i] & 0xFFFFFFFFull);
        }
    }
    // Done before the allocation, which already passes the new keys.
    if (layout.runtimeSized)
        device.RemapConstantBuffers(oldKeys.data(), keys, count, static_cast<int32_t>(sized));
    device.AllocateConstantBufferUpdates(staging, keys, sizes, count);
}

void ScheduleRenderLoopFill(const PropsLayout& layout, JobFence& outFence, void* const* staging, uint32_t start, uint32_t count, const RenderLoopArgs& args)
{
    // Ownership passes to the job, which releases the data when the fill is done; the caller only
    // keeps the fence.
    RenderLoopJobData* data = NewObjectWithLabel<RenderLoopJobData>(kMemTempJobAlloc, layout, staging, start, count, args);
    ScheduleJob(outFence, RenderLoopFillJob, data, 0);
}

void ScheduleDrawAPIFill(const PropsLayout& layout, JobFence& outFence, void* const* staging, uint32_t start, uint32_t count, const DrawAPIArgs& args)
{
    DrawAPIJobData* data = NewObjectWithLabel<DrawAPIJobData>(kMemTempJobAlloc, layout, staging, start, count, args);
    ScheduleJob(outFence, DrawAPIFillJob, data, 0);
}

// Splits the batch wherever the batching key or sub-mesh changes, or the filled block is full. A
// state change alone continues in the same block at a higher fillOffset. With maxInstances 4 and
// keys A A B B B B, the groups (start, count, fillOffset, stateChanged) are (0, 2, 0, 1), (2, 2,
// 2, 1) and (4, 2, 0, 0). Node indices are used unchecked, so the caller must have validated them.
void BuildDrawGroups(const PropsLayout& layout, const RenderNodeQueue& nodeQueue, const InstanceEntry* entries, uint32_t entryStride,
    uint32_t instances, dynamic_array<DrawGroup>& outGroups)
{
    outGroups.clear();
    // A single instance needs no comparison. Zero instances also give one group, with count 0.
    if (instances < 2)
    {
        outGroups.push_back(DrawGroup { 0, instances, 0, 1 });
        return;
    }
    const uint32_t maxInstances = std::max(layout.maxInstances, 1u);
    auto keyOf = [&](uint32_t instance) { return nodeQueue.nodes[entries[instance * entryStride].node.nodeIndex].batchingKey; };
    auto subMeshOf = [&](uint32_t instance) { return entries[instance * entryStride].node.subMeshIndex; };
    DrawGroup group { 0, 0, 0, 1 };
    int32_t key = keyOf(0);
    uint32_t subMesh = subMeshOf(0);
    for (uint32_t i = 1; i < instances; ++i)
    {
        const bool changed = keyOf(i) != key || subMeshOf(i) != subMesh;
        // The current group has used up what is left of the block after its fillOffset.
        const bool full = i - group.start >= maxInstances - group.fillOffset;
        if (!changed && !full)
            continue;
        group.count = i - group.start;
        outGroups.push_back(group);
        const uint32_t nextOffset = group.fillOffset + group.count;
        // A fillOffset of 0 tells DrawRenderLoopBatch to prepare and fill a new block. A group
        // opened only because the block was full keeps stateChanged at 0 and reuses the previous
        // draw set-up.
        group = DrawGroup { i, 0, full || nextOffset >= maxInstances ? 0u : nextOffset, static_cast<uint8_t>(changed ? 1 : 0) };
        key = keyOf(i);
        subMesh = subMeshOf(i);
    }
    group.count = instances - group.start;
    outGroups.push_back(group);
}

void DrawRenderLoopBatch(const PropsLayout& layout, RenderNodeQueue& nodeQueue, const InstanceEntry* entries, uint32_t entryCount, int32_t passArgument,
    DrawSetupCallback setupCallback)
{
    DrawRenderLoopBatch(GetGfxDevice(), layout, nodeQueue, entries, entryCount, passArgument, setupCallback);
}

void MakeInstanceEntries(const PropsLayout& layout, const RenderNodeQueue& nodeQueue, const BatchDrawEntry* drawEntries, uint32_t count,
    dynamic_array<InstanceEntry>& outEntries)
{
    const EntryLayout entryLayout = GetEntryLayout(layout);
    // Zeroed first, so parts skipped below, such as the lightmap vectors of an out-of-range node,
    // hold zeros.
    outEntries.resize_initialized(size_t(count) * entryLayout.entryStride, InstanceEntry {});
    const Vector4f* sh = GetDefaultSHCoefficients();
    for (uint32_t i = 0; i < count; ++i)
    {
        InstanceEntry* entry = outEntries.data() + size_t(i) * entryLayout.entryStride;
        entry[0].node.nodeIndex = drawEntries[i].nodeIndex;
        entry[0].node.subMeshIndex = drawEntries[i].subMeshIndex;
        if (entryLayout.shOffset != 0)
        {
            // Seven vectors, matching the seven entries that GetEntryLayout reserves; every
            // instance gets the same defaults.
            for (uint32_t k = 0; k < 7; ++k)
                std::memcpy(entry[entryLayout.shOffset + k].vector, &sh[k], sizeof(float) * 4);
        }
        if (entryLayout.occlusionOffset != 0)
        {
            const float unoccluded[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
            std::memcpy(entry[entryLayout.occlusionOffset].vector, unoccluded, sizeof(unoccluded));
        }
        // An index outside the queue is stored as it is but not followed; DrawRenderLoopBatch
        // later rejects a batch containing one.
        if (entryLayout.lightmapOffset != 0 && entry[0].node.nodeIndex < nodeQueue.nodeCount)
        {
            const RenderNode& node = nodeQueue.nodes[entry[0].node.nodeIndex];
            std::memcpy(entry[entryLayout.lightmapOffset].vector, &node.lightmapST, sizeof(float) * 4);
            std::memcpy(entry[entryLayout.lightmapOffset + 1].vector, &node.lightmapSTDynamic, sizeof(float) * 4);
        }
    }
}

void DrawRenderLoopBatch(GfxDevice& device, const PropsLayout& layout, RenderNodeQueue& nodeQueue, const InstanceEntry* entries, uint32_t entryCount,
    int32_t passArgument, DrawSetupCallback setupCallback)
{
    const EntryLayout entryLayout = GetEntryLayout(layout);
    // Integer division drops a trailing incomplete instance: 8 entries with a stride of 3 give 2
    // instances.
    const uint32_t instances = entryCount / entryLayout.entryStride;
    if (instances == 0 || layout.maxInstances == kNoInstancing || layout.maxInstances == 0 || setupCallback == nullptr)
        return;
    // All nodes are checked before any device state changes or staging memory is taken, since
    // everything below indexes the queue without checks.
    for (uint32_t i = 0; i < instances; ++i)
    {
        if (entries[i * entryLayout.entryStride].node.nodeIndex >= nodeQueue.nodeCount)
            return;   // nodes outside the queue: nothing of the batch can be drawn
    }

    const RenderNode& firstNode = nodeQueue.nodes[entries[0].node.nodeIndex];
    const uint32_t matrixBuiltins = (1u << kBuiltinObjectToWorld) | (1u << kBuiltinWorldToObject);
    // If the program reads neither matrix per instance, the first node's matrix is set for the
    // whole batch. Otherwise only the winding is needed here, and it too comes from the first
    // node, so the batch's nodes have to agree on it.
    if ((layout.builtinMask & matrixBuiltins) == 0)
        device.SetWorldMatrixAndTransformFlags(firstNode.worldMatrix, firstNode.transformFlags);
    else
        device.SetTransformWindingFlip((firstNode.transformFlags & 4u) != 0);

    RenderLoopArgs args;
    args.entryStride = entryLayout.entryStride;
    args.shOffset = entryLayout.shOffset;
    args.occlusionOffset = entryLayout.occlusionOffset;
    args.lightmapOffset = entryLayout.lightmapOffset;
    args.nodeQueue = &nodeQueue;

    dynamic_array<DrawGroup> groups(kMemTempAlloc);
    BuildDrawGroups(layout, nodeQueue, entries, entryLayout.entryStride, instances, groups);

    ShaderPropertySheet perDraw(kMemTempAlloc);
    const int32_t baseInstanceName = GetBaseInstanceIDName();
    perDraw.SetFloat(baseInstanceName, 0.0f, 0);

    BatchBuffers buffers(layout);
    MeshBuffers drawBuffers;
    DrawBuffersRange range;
    uint32_t ok = 0;
    for (const DrawGroup& group : groups)
    {
        // The first group has offset 0, so a block is prepared before the first draw.
        if (group.fillOffset == 0)
        {
            // Counts up to the end of the block, not of the group, because later groups with a
            // non-zero fillOffset draw from the same fill. With 6 instances and a maximum of 4,
            // the blocks hold 4 and 2.
            const uint32_t n = std::min(layout.maxInstances, instances - group.start);
            // PrepareConstantBuffers expects the layout's keys, and the previous block left sized
            // ones here.
            CopyRange(buffers.keys, layout.cbKeys.data(), layout.cbKeys.size());
            PrepareConstantBuffers(layout, device, buffers.staging.data(), buffers.keys.data(), buffers.sizes.data(), n);
            const InstanceEntry* block = entries + size_t(group.start) * entryLayout.entryStride;
            // Borrowed: the job copies what it reads.
            args.entries.assign_external(const_cast<InstanceEntry*>(block), size_t(n) * entryLayout.entryStride);
            JobFence fence;
            // Starts at 0 because args.entries already begins at this block's first instance.
            ScheduleRenderLoopFill(layout, fence, buffers.staging.data(), 0, n, args);
            // The job reads the queue's nodes, so the queue has to know about the fence before it
            // can be changed or released.
            nodeQueue.AddDependency(fence);
            device.ScheduleConstantBufferUpdates(fence, buffers.staging.data(), buffers.keys.data(), buffers.sizes.data(), buffers.Count());
        }
        if (group.stateChanged)
        {
            const RenderNode& node = nodeQueue.nodes[entries[size_t(group.start) * entryLayout.entryStride].node.nodeIndex];
            const int32_t subMesh = static_cast<int32_t>(entries[size_t(group.start) * entryLayout.entryStride].node.subMeshIndex);
            // Reset so that nothing from the previous group's mesh survives a set-up that fills in
            // only some fields.
            drawBuffers = MeshBuffers();
            range = DrawBuffersRange();
            // The result holds for following groups with stateChanged 0 as well, so a failed
            // set-up skips them too. A node without mesh data counts as a failure.
            ok = node.meshData != nullptr && setupCallback(*node.meshData, passArgument, subMesh, drawBuffers, range) ? 1u : 0u;
        }
        // Only the draw is skipped. The block stays filled, and later groups keep their offsets
        // within it.
        if ((ok & 1u) == 0)
            continue;
        // The extra half leaves room for rounding error when the float is truncated to an integer:
        // offset 3 is sent as 3.5 and still gives 3.
        perDraw.SetFloat(baseInstanceName, static_cast<float>(group.fillOffset) + 0.5f, 0);
        device.SetShaderPropertiesCopied(perDraw);
        // The rest of the range comes from the set-up callback and is reused for groups that share
        // it.
        range.instanceCount = static_cast<int32_t>(group.count);
        range.firstInstance = static_cast<int32_t>(group.fillOffset);
        device.DrawBuffersWithIndexStride(drawBuffers.indexBuffer, drawBuffers.streams, static_cast<int32_t>(drawBuffers.streamCount), &range, 1,
            drawBuffers.declaration);
    }
    RestoreDeclaredSizes(layout, device, buffers.keys.data());
}

void DrawAPIInstanced(const PropsLayout& layout, ShaderPropertySheet* sourceSheet, const DrawAPILighting& lighting, const MeshBuffers& buffers,
    const DrawBuffersRange& range)
{
    GfxDevice& device = GetGfxDevice();
    device.SetTransformWindingFlip(false);
    // The instance count is the length of the matrix array, and a lone matrix counts as 1. Without
    // a sheet or that property it stays 0 and nothing is drawn.
    uint32_t instances = 0;
    if (sourceSheet != nullptr)
    {
        const int32_t index = sourceSheet->FindPropertyIndex(ObjectToWorldArrayName(), kShaderPropertyMatrix);
        if (index >= 0)
            instances = static_cast<uint32_t>(std::max(sourceSheet->GetArraySize(index), 1));
    }
    const DrawAPIArgs args(sourceSheet, lighting.shL1, lighting.shL2, lighting.occlusion, lighting.occlusionChannel);
    {
        ShaderPropertySheet perDraw(kMemTempAlloc);
        // Stays 0 for every block, since each draw starts at the first instance of its own fill.
        perDraw.SetFloat(GetBaseInstanceIDName(), 0.0f, 0);
        if (sourceSheet != nullptr)
            CopyPerDrawValues(layout, *sourceSheet, perDraw);
        device.SetShaderPropertiesCopied(perDraw);
    }
    // The per-draw properties are already set on the device at this point, even if nothing is
    // drawn. A maximum of 0 must not reach the loop below, whose step it is.
    if (layout.maxInstances == kNoInstancing || layout.maxInstances == 0)
        return;

    BatchBuffers batch(layout);
    DrawBuffersRange drawRange = range;
    // 250 instances with a maximum of 100 are drawn as 100, 100 and 50.
    for (uint32_t start = 0; start < instances; start += layout.maxInstances)
    {
        const uint32_t n = std::min(layout.maxInstances, instances - start);
        CopyRange(batch.keys, layout.cbKeys.data(), layout.cbKeys.size());
        PrepareConstantBuffers(layout, device, batch.staging.data(), batch.keys.data(), batch.sizes.data(), n);
        JobFence fence;
        // Unlike the render loop, start is passed on, because args refers to the whole source
        // sheet rather than to one block.
        ScheduleDrawAPIFill(layout, fence, batch.staging.data(), start, n, args);
        device.ScheduleConstantBufferUpdates(fence, batch.staging.data(), batch.keys.data(), batch.sizes.data(), batch.Count());
        drawRange.instanceCount = static_cast<int32_t>(n);
        device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), &drawRange, 1, buffers.declaration);
    }
    // With no instances no block was prepared, so the keys were never remapped.
    if (instances > 0)
        RestoreDeclaredSizes(layout, device, batch.keys.data());
}

bool PrepareWarmupBuffers(const PropsLayout& layout)
{
    if (!layout.runtimeSized || layout.maxInstances == kNoInstancing || layout.maxInstances == 0)
        return false;
    GfxDevice& device = GetGfxDevice();
    BatchBuffers batch(layout);
    // Sized for the largest batch the layout allows. The keys are not restored here, so the
    // remapped sizes are still in force when the caller issues its draws.
    PrepareConstantBuffers(layout, device, batch.staging.data(), batch.keys.data(), batch.sizes.data(), layout.maxInstances);
    {
        ShaderPropertySheet empty(kMemTempAlloc);
        const DrawAPIArgs args(nullptr, nullptr, nullptr, nullptr, 0);
        dynamic_array<uint8_t*> staging(kMemTempAlloc);
        staging.resize_uninitialized(batch.Count());
        for (size_t i = 0; i < batch.Count(); ++i)
            staging[i] = static_cast<uint8_t*>(batch.staging[i]);
        // Fills a single instance directly on this thread, which is why a local empty sheet can
        // stand in for the layout's shared one.
        FillDrawAPIInstances(layout.properties, layout.groupMask, staging.data(), 0, 1, &empty, args);
    }
    // The fill has already finished, so a default fence with no job behind it is enough.
    JobFence none;
    device.ScheduleConstantBufferUpdates(none, batch.staging.data(), batch.keys.data(), batch.sizes.data(), batch.Count());
    return true;
}

FixedBlockPool* GetIntermediateRendererPool(int32_t kind)
{
    // The range check comes before the array access, so any integer may be passed.
    return kind >= 0 && kind < kIntermediateRendererPoolCount ? s_RendererPools[kind] : nullptr;
}
}
