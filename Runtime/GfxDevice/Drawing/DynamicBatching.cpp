/*
 * Draws many small meshes with few device calls, in three ways. Dynamic batching runs on the
 * device's one DynamicBatchState: BeginDynamicBatching asks for a chunk of dynamic geometry,
 * DynamicBatchMesh appends transformed vertices and rebased indices to it, and EndDynamicBatching
 * draws it once; the calls must come in that order. DrawStaticBatch instead leaves the geometry in
 * its buffers and merges neighbouring index ranges into one device call. Instanced batches are
 * turned into instance entries and passed on to the Instancing functions. The checks at the top
 * decide which meshes and layouts dynamic batching accepts.
 */
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"

#include <cstring>

#include "Runtime/GfxDevice/Drawing/InstancedDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Vertices/TransformVertices.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Profiler/TimeHelper.h"

namespace
{
const uint32_t kStaticBatchIndexLimit = 393216;
// A byte budget, not a count: DrawStaticBatch divides it by the size of a range, rounding down,
// and turns to temporary memory for more entries than that.
const int32_t kStackRangeBytes = 2015;

// The extra indices a strip mesh may add: the two of the join and one to even out its count.
const int32_t kStripJoinIndices = 3;
}

namespace
{
// The vertex limits of one batched mesh, with its vertices on the CPU in a batch-friendly layout.
bool FitsDynamicBatch(const VertexData& vertices, uint32_t channels, int64_t vertexCount)
{
    // Vertices that are no longer on the CPU cannot be transformed here, so an empty byte array
    // rules the mesh out.
    if (vertexCount > kDynamicBatchMaxVertices || vertices.bytes.empty())
        return false;
    // The cost is vertices times requested channels: 300 with 3 channels is 900 and fits, 300 with
    // 4 is 1200 and does not, 225 with 4 is 900 again.
    return vertexCount * __builtin_popcount(channels) <= kDynamicBatchMaxAttributes && vertices.batchable;
}
}

bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channels, int32_t vertexCount, bool excluded)
{
    // The limits apply to the vertexCount passed in, not to the mesh's own number of vertices.
    return FitsDynamicBatch(mesh.GetVertexData(), channels, vertexCount) && !excluded && !mesh.m_ExcludeFromDynamicBatching;
}

bool IsMeshBatchable(const SharedMeshData& data, const SubMesh& subMesh, uint32_t channels)
{
    // DynamicBatchMesh takes 16-bit indices and has no parameter for a base vertex, so a submesh
    // with 32-bit indices or a base vertex cannot go through it.
    if (data.indexFormat != kIndexFormat16 || data.indexBuffer.empty() || subMesh.baseVertex != 0)
        return false;
    return FitsDynamicBatch(data.vertexData, channels, subMesh.vertexCount);
}

bool IsVertexLayoutBatchFriendly(const VertexChannelsInfo& layout)
{
    // Components required of position, normal and tangent, indexed by channel.
    static const uint8_t kDimensions[3] = {3, 3, 4};
    uint32_t offset = 0;
    for (int32_t i = kVertexChannelPosition; i <= kVertexChannelTangent; ++i)
    {
        const ChannelInfo& channel = layout.channels[i];
        if (!channel.IsValid())
            continue;
        // offset is the end of the channels accepted so far, so a gap or another order fails. With
        // the three present they must start at 0, 12 and 24; without a normal the tangent must
        // start at 12.
        if (channel.format != kChannelFormatFloat32 || (channel.dimension & 7) != kDimensions[i] || channel.stream != 0 || channel.offset != offset)
            return false;
        offset += GetChannelByteSize(channel);
    }
    // -1 means that no other channel has been seen yet: the first one sets the position, and those
    // after it must each start where the last one ended.
    int32_t next = -1;
    uint32_t otherBytes = 0;
    for (int32_t i = kVertexChannelColor; i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& channel = layout.channels[i];
        if (!channel.IsValid())
            continue;
        if (channel.stream != 0 || (next >= 0 && channel.offset != next))
            return false;
        next = channel.offset + static_cast<int32_t>(GetChannelByteSize(channel));
        otherBytes += GetChannelByteSize(channel);
    }
    // Colour of 4 bytes and a UV of two floats make 12, which passes; a lone 16-bit float makes 2,
    // which does not.
    return otherBytes % 4 == 0;
}

int32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, int32_t count, int32_t firstVertex, int32_t verticesSoFar, bool strip)
{
    // Leaving here also keeps the strip join below from reading source[0] of an empty list.
    if (count <= 0)
        return 0;
    const uint16_t* start = destination;
    // The difference may be negative and then wraps in 16 bits, which the additions below undo:
    // from vertex 10 to 0 it is 65526, and 10 + 65526 = 65536 wraps to 0.
    const uint16_t delta = static_cast<uint16_t>(verticesSoFar - firstVertex);
    if (verticesSoFar > 0 && strip)
    {
        // Repeating the last index written and the first one to come makes triangles without area
        // between the strips. destination[-1] must therefore exist, so a caller passing
        // verticesSoFar above 0 must already have written an index.
        destination[0] = destination[-1];
        destination[1] = static_cast<uint16_t>(source[0] + delta);
        destination += 2;
    }
    // Two indices per 32-bit step; a carry out of the low half cannot reach the high one
    // because each half wraps within 16 bits on its own.
    int32_t i = 0;
    for (; i + 1 < count; i += 2)
    {
        uint32_t pair;
        // memcpy puts no alignment demand on the 16-bit pointers. Both halves get the same delta,
        // so it does not matter which of the two indices lands in the low one.
        std::memcpy(&pair, source + i, 4);
        const uint32_t low = (pair + delta) & 0xFFFFu;
        const uint32_t high = ((pair >> 16) + delta) & 0xFFFFu;
        pair = low | (high << 16);
        std::memcpy(destination, &pair, 4);
        destination += 2;
    }
    // The pair loop leaves one index over when the count is odd.
    if (i < count)
        *destination++ = static_cast<uint16_t>(source[i] + delta);
    // The last index is repeated once, so {0, 1, 2} becomes {0, 1, 2, 2}. With the two join
    // indices the next strip then starts at position 6, an even one, and its triangles keep their
    // facing.
    if (strip && (count & 1))
    {
        *destination = destination[-1];
        ++destination;
    }
    // Counts the join and the evening index too, so the caller can advance its write pointer by
    // the result.
    return static_cast<int32_t>(destination - start);
}

uint32_t GetStaticBatchIndexLimit()
{
    // DrawStaticBatch does not apply this limit; it merges whatever neighbouring entries it is
    // given.
    return kStaticBatchIndexLimit;
}

void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& matrix, const SubMesh* subMeshes, int32_t subMeshCount,
    const MeshBuffers& buffers, const BatchDrawEntry* entries, int32_t entryCount)
{
    // Set before the early return, so the device's matrix and flags change even when there is
    // nothing to draw.
    device.SetWorldMatrixAndTransformFlags(matrix, 0);
    if (subMeshCount <= 0 || entryCount <= 0)
        return;
    const bool tessellation = IsTessellationActive(device);
    const uint32_t indexSize = buffers.indexBuffer != nullptr ? buffers.indexBuffer->desc.stride : 2;
    const size_t bytes = sizeof(DrawBuffersRange) * size_t(entryCount);
    // Each entry adds at most one range, so entryCount elements are enough however little is
    // merged.
    DrawBuffersRange stackRanges[kStackRangeBytes / sizeof(DrawBuffersRange)];
    DrawBuffersRange* ranges = bytes <= sizeof(stackRanges) ? stackRanges
        : static_cast<DrawBuffersRange*>(AllocateWithLabel(bytes, alignof(DrawBuffersRange), kMemTempAlloc, 0, __FILE__, __LINE__));

    int32_t rangeCount = 0;
    const SubMesh* previous = nullptr;
    for (int32_t e = 0; e < entryCount; ++e)
    {
        // An index past the end draws the last submesh.
        const uint32_t index = entries[e].subMeshIndex < uint32_t(subMeshCount) ? entries[e].subMeshIndex : uint32_t(subMeshCount - 1);
        const SubMesh& subMesh = subMeshes[index];
        const bool mergeable = subMesh.topology == kPrimitiveTriangles || subMesh.topology == kPrimitiveQuads;
        // Quads are drawn from their triangulated ranges, which must then be neighbours too.
        const bool triangulated = !tessellation && subMesh.topology == kPrimitiveQuads;
        // Neighbours touch in the index buffer: 6 indices of 2 bytes from byte 0 end at 12, where
        // the next must start. The order of the entries matters, as only the entry just before is
        // looked at.
        const bool follows = previous != nullptr && subMesh.firstByte == previous->firstByte + indexSize * previous->indexCount
            && (!triangulated || subMesh.triangulatedFirstByte == previous->triangulatedFirstByte + indexSize * previous->triangulatedIndexCount);
        if (follows && mergeable && subMesh.topology == previous->topology)
        {
            DrawBuffersRange& range = ranges[rangeCount - 1];
            // Must count the same indices as the range being extended, which for quads without
            // tessellation is the triangulated one.
            range.indexCount += static_cast<int32_t>(triangulated ? subMesh.triangulatedIndexCount : subMesh.indexCount);
            // The merged range has to cover the vertices of both submeshes: 13 to 17 and 17 to 21
            // give first vertex 13 and count 8. The old end is worked out before firstVertex is
            // overwritten, because it depends on it.
            const int32_t first = static_cast<int32_t>(subMesh.firstVertex) < range.firstVertex ? static_cast<int32_t>(subMesh.firstVertex) : range.firstVertex;
            const int32_t end = range.firstVertex + range.vertexCount;
            const int32_t subMeshEnd = static_cast<int32_t>(subMesh.firstVertex + subMesh.vertexCount);
            range.vertexCount = (end > subMeshEnd ? end : subMeshEnd) - first;
            range.firstVertex = first;
        }
        else
        {
            ranges[rangeCount++] = MakeSubMeshDrawRange(subMesh, tessellation);
        }
        // Updated on both paths, so a merged submesh is what the next entry has to follow.
        previous = &subMesh;
    }
    device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), ranges, rangeCount, buffers.declaration);
    // Only the temporary allocation is freed; the stack array goes by itself.
    if (ranges != stackRanges)
        FreeWithLabel(ranges, kMemTempAlloc);
}

void GfxDevice::BeginDynamicBatching(uint32_t renderFlags, uint32_t channels, uint32_t stride, VertexDeclaration* declaration, int32_t vertexCount, int32_t indexCount, int32_t topology)
{
    DynamicBatchState& batch = m_Batch;
    batch.startTicks = GetHighResolutionTicks();
    batch.renderFlags = renderFlags;
    batch.channels = channels;
    batch.vertexCount = vertexCount > 0 ? static_cast<uint32_t>(vertexCount) : 0;
    // Each four quad indices become two triangles, so 8 turn into 12; the division drops an
    // incomplete quad. For strips the caller has to ask for three indices more per mesh, as
    // DynamicBatchMesh reserves them.
    const int32_t indices = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    batch.indexCount = indices > 0 ? static_cast<uint32_t>(indices) : 0;
    batch.topology = topology;
    batch.stride = stride;
    batch.vertexDeclaration = declaration;
    batch.indicesWritten = 0;
    batch.verticesWritten = 0;
    batch.meshCount = 0;
    batch.chunk.Reset();

    DynamicVBO* vbo = GetDynamicVBO();
    const int32_t chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    const bool granted = vbo != nullptr && vbo->GetChunk(stride, batch.vertexCount, 2, batch.indexCount, chunkTopology, &batch.chunk);
    // When no chunk is granted the batch stays closed, and DynamicBatchMesh and EndDynamicBatching
    // return without doing anything, so callers need not check.
    batch.active = granted ? 1 : 0;
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vbPtr);
    batch.indexWrite = static_cast<uint16_t*>(batch.chunk.ibPtr);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& objectToWorld, const void* vertexData, int32_t firstVertex, int32_t vertexCount,
    const uint16_t* indices, int32_t indexCount, uint64_t channelDescription, uint64_t strides)
{
    DynamicBatchState& batch = m_Batch;
    if (batch.active == 0 || vertexCount < 0 || indexCount < 0)
        return;
    const bool quads = batch.topology == kPrimitiveQuads;
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    const int32_t batchIndices = quads ? indexCount / 4 * 6 : indexCount;
    // Without indices a mesh adds nothing the batch draws; skipping it also means a strip join
    // always finds an earlier index to repeat.
    if (batchIndices == 0)
        return;
    // The chunk holds what BeginDynamicBatching asked for; a mesh that does not fit is left out.
    if (batch.verticesWritten + uint64_t(vertexCount) > batch.vertexCount
        || batch.indicesWritten + uint64_t(batchIndices) + (strip ? kStripJoinIndices : 0) > batch.indexCount)
    {
        // Reached before anything is written, so the chunk and counters stay as they were and
        // later meshes may still fit. The sums are 64-bit and cannot wrap.
        LogFormatted(kLogModeError, 0, __LINE__, "DynamicBatchMesh: the mesh does not fit into the batch (%d vertices, %d indices)", vertexCount, indexCount);
        return;
    }

    dynamic_array<uint16_t> expanded(kMemTempAlloc);
    const uint16_t* source = indices;
    if (quads && batchIndices > 0)
    {
        expanded.resize_uninitialized(batchIndices);
        // Quad 0 1 2 3 becomes triangles 0 1 2 and 0 2 3.
        for (int32_t quad = 0, out = 0; out < batchIndices; quad += 4, out += 6)
        {
            const uint16_t pair[6] = {indices[quad], indices[quad + 1], indices[quad + 2], indices[quad], indices[quad + 2], indices[quad + 3]};
            std::memcpy(expanded.data() + out, pair, sizeof(pair));
        }
        source = expanded.data();
    }
    // verticesWritten must still be the count before this mesh, since it is the number its first
    // vertex gets in the batch.
    const int32_t written = CopyBatchIndices(batch.indexWrite, source, batchIndices, firstVertex, static_cast<int32_t>(batch.verticesWritten), strip);

    const uint32_t sourceStride = static_cast<uint32_t>(strides & 0xFFFFFFFFu);
    // Copying starts at firstVertex, which matches the indices having been rebased from it. The
    // source stride is the low half of strides.
    const uint8_t* firstSource = static_cast<const uint8_t*>(vertexData) + size_t(firstVertex) * sourceStride;
    TransformBatchVertices(objectToWorld, firstSource, batch.vertexWrite, vertexCount, channelDescription, strides);

    // The pointers and counters move on together once both copies are done; the next mesh relies
    // on them agreeing.
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    batch.indexWrite += written;
    batch.indicesWritten += static_cast<uint64_t>(written);
    batch.verticesWritten += static_cast<uint64_t>(vertexCount);
    ++batch.meshCount;
}

void GfxDevice::EndDynamicBatching(uint32_t transformFlags)
{
    DynamicBatchState& batch = m_Batch;
    if (batch.active == 0)
        return;
    DynamicVBO* vbo = GetDynamicVBO();
    // Passes what was really written, which may be less than was asked for when meshes were left
    // out or strips needed fewer joins.
    vbo->ReleaseChunk(batch.chunk, static_cast<uint32_t>(batch.verticesWritten), static_cast<uint32_t>(batch.indicesWritten));
    // The vertices were already transformed by their own matrices, so another world matrix would
    // move them twice. Identity stays set on the device afterwards.
    SetWorldMatrixAndTransformFlags(Matrix4x4f::identity, transformFlags);
    vbo->DrawChunk(batch.chunk, batch.vertexDeclaration, nullptr, 0);
    batch.chunk.Reset();

    const int32_t primitives = GetPrimitiveCount(batch.topology, static_cast<int32_t>(batch.indicesWritten));
    GfxDeviceStats& stats = m_FrameStats;
    stats.dynamicBatches += 1;
    stats.dynamicBatchedMeshes += batch.meshCount;
    stats.dynamicBatchedPrimitives += static_cast<uint64_t>(primitives);
    stats.dynamicBatchedVertices += batch.verticesWritten;
    stats.dynamicBatchingTicks += GetHighResolutionTicks() - batch.startTicks;
    // Closes the batch, so a second call without a new BeginDynamicBatching returns at the top.
    batch.active = 0;
}

void GfxDevice::DrawInstancedBatch(const GfxInstancedBatch& batch)
{
    // A missing layout, queue or entry list, or no entries, means that nothing is drawn and
    // nothing reported.
    if (batch.propsLayout == nullptr || batch.queue == nullptr || batch.entries == nullptr || batch.entryCount <= 0)
        return;
    dynamic_array<Instancing::InstanceEntry> entries(kMemTempAlloc);
    Instancing::MakeInstanceEntries(*batch.propsLayout, *batch.queue, batch.entries, static_cast<uint32_t>(batch.entryCount), entries);
    // The fills' fences join the queue's dependencies, which its clearing completes; the nodes
    // themselves stay untouched.
    Instancing::DrawRenderLoopBatch(*this, *batch.propsLayout, const_cast<RenderNodeQueue&>(*batch.queue), entries.data(),
        static_cast<uint32_t>(entries.size()), static_cast<int32_t>(batch.channels), batch.prepareSubMesh);
}

void DrawInstancedRenderNodes(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels,
    InstancedSubMeshCallback prepareSubMesh)
{
    // Only pointers are gathered here, so the queue and the entries must stay alive until
    // DrawInstancedBatch returns.
    GfxInstancedBatch instanced;
    instanced.propsLayout = batch.instancingLayout;
    instanced.queue = &queue;
    instanced.entries = batch.entries;
    instanced.entryCount = static_cast<int32_t>(batch.entryCount);
    instanced.channels = channels;
    instanced.prepareSubMesh = prepareSubMesh;
    device.DrawInstancedBatch(instanced);
}
