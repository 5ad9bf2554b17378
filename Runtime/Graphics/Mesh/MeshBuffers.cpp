/*
 * Moves a mesh's data blocks from the mesh into a draw. A MeshRenderingData record takes
 * references on the blocks, FillMeshBuffers later turns the record into an index buffer, up to
 * four vertex streams and a declaration, and MakeSubMeshDrawRange supplies the index and vertex
 * range of one submesh. The references stay with the record through any number of such calls and
 * must then be dropped exactly once, singly through ReleaseMeshRenderingDataRefs or for runs of
 * equal records through MeshRenderingDataRelease. Both ways null the block pointers, so a record
 * already released holds nothing more to drop.
 */
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"

// Writes only these three fields and overwrites old pointers without releasing them, so the record
// must hold no references when it comes in. The additional blocks and stream buffers keep whatever
// they had.
void FillMeshRenderingData(MeshRenderingData& record, const Mesh& mesh, int32_t instanceID)
{
    record.sharedData = mesh.AcquireSharedMeshData();
    record.renderingData = mesh.AcquireSharedRenderingData();
    record.instanceID = instanceID;
}

void FillMeshRenderingData(MeshRenderingData& record, const Mesh& mesh, const Mesh* additional, int32_t instanceID, GfxBuffer* firstStreamReplacement,
    GfxBuffer* extraStream)
{
    FillMeshRenderingData(record, mesh, instanceID);
    // Both additional pointers come from the same mesh or are both null. FillMeshBuffers tests
    // them together and takes no streams from a half-filled pair.
    record.additionalSharedData = additional != nullptr ? additional->AcquireSharedMeshData() : nullptr;
    record.additionalRenderingData = additional != nullptr ? additional->AcquireSharedRenderingData() : nullptr;
    record.firstStreamReplacement = firstStreamReplacement;
    record.extraStream = extraStream;
}

namespace
{
// Drops count references on each of the record's blocks and clears the record.
void ReleaseMeshBlocks(MeshRenderingData& record, int32_t count)
{
    // Each pointer the record holds stands for count references, so a block named by both slots is
    // released once per slot.
    for (SharedMeshData* data : {record.sharedData, record.additionalSharedData})
    {
        if (data != nullptr)
            data->Release(count);
    }
    for (SharedMeshRenderingData* data : {record.renderingData, record.additionalRenderingData})
    {
        if (data != nullptr)
            data->Release(count);
    }
    record.sharedData = nullptr;
    record.renderingData = nullptr;
    record.additionalSharedData = nullptr;
    record.additionalRenderingData = nullptr;
}

// Only the counted blocks are compared. Records that differ in instance id or in their stream
// buffers can still share one release, because those fields carry no reference here.
bool SameMeshBlocks(const MeshRenderingData& a, const MeshRenderingData& b)
{
    return a.sharedData == b.sharedData && a.renderingData == b.renderingData && a.additionalSharedData == b.additionalSharedData
        && a.additionalRenderingData == b.additionalRenderingData;
}
}

void ReleaseMeshRenderingDataRefs(MeshRenderingData& record)
{
    ReleaseMeshBlocks(record, 1);
}

void MeshRenderingDataRelease::Add(MeshRenderingData& record)
{
    // A change of blocks closes the run. For records on blocks A, A, B the third call releases two
    // references on A's blocks and starts a run of one for B, which stays held until End.
    if (m_Count == 0 || !SameMeshBlocks(record, m_Blocks))
    {
        End();
        m_Blocks = record;
    }
    ++m_Count;
    // The run owns these references now. Leaving the pointers in the record would let a later
    // release drop them a second time.
    record.sharedData = nullptr;
    record.renderingData = nullptr;
    record.additionalSharedData = nullptr;
    record.additionalRenderingData = nullptr;
}

void MeshRenderingDataRelease::End()
{
    // With no run open m_Blocks holds nothing to release, so End may be called repeatedly, as Add
    // and the destructor do.
    if (m_Count != 0)
        ReleaseMeshBlocks(m_Blocks, m_Count);
    m_Count = 0;
}

namespace
{
// Must stay above s_PreviousPositionFormat: objects in one source file are initialised in order of
// definition, and the format is built from this layout.
const VertexChannelsInfo kPreviousPositionLayout = [] {
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelTexCoord0 + 4] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    return layout;
}();
StaticVertexFormat s_PreviousPositionFormat(kPreviousPositionLayout);
}

const StaticVertexFormat& GetPreviousPositionVertexFormat()
{
    return s_PreviousPositionFormat;
}

bool IsTessellationActive(GfxDevice& device)
{
    return device.IsShaderActive(4) || device.IsShaderActive(5);
}

DrawBuffersRange GetSubMeshDrawRange(const SharedMeshData& data, int32_t subMeshIndex, bool tessellation)
{
    return MakeSubMeshDrawRange(data.subMeshes[subMeshIndex], tessellation);
}

DrawBuffersRange MakeSubMeshDrawRange(const SubMesh& subMesh, bool tessellation)
{
    DrawBuffersRange range;
    range.topology = subMesh.topology;
    range.firstIndexByte = static_cast<int32_t>(subMesh.firstByte);
    range.indexCount = static_cast<int32_t>(subMesh.indexCount);
    range.baseVertex = static_cast<int32_t>(subMesh.baseVertex);
    range.firstVertex = static_cast<int32_t>(subMesh.firstVertex);
    range.vertexCount = static_cast<int32_t>(subMesh.vertexCount);
    // Only one topology is swapped in each mode: strips with tessellation, quads without it. The
    // triangulated indices are a second range in the same index buffer, so the start byte and the
    // count change together while base vertex and vertex range stay.
    const bool triangulate = tessellation ? subMesh.topology == kPrimitiveTriangleStrip : subMesh.topology == kPrimitiveQuads;
    if (triangulate)
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = static_cast<int32_t>(subMesh.triangulatedFirstByte);
        range.indexCount = static_cast<int32_t>(subMesh.triangulatedIndexCount);
    }
    return range;
}

bool FillMeshBuffers(MeshBuffers& buffers, GfxDevice& device, const SharedMeshData& data, const SharedMeshRenderingData& rendering,
    const SharedMeshData* additionalData, const SharedMeshRenderingData* additionalRendering, uint32_t channels, GfxBuffer* extraStream, bool append)
{
    // This failure empties buffers even when appending, so the streams gathered by earlier calls
    // are lost too.
    if (rendering.vertexFormat == nullptr || data.vertexData.vertexCount == 0)
    {
        buffers = MeshBuffers();
        return false;
    }
    // Collects the channels that some bound stream supplies. It has to be complete before the
    // default stream is considered further down.
    uint32_t available = data.vertexData.channelMask;
    if (!append)
    {
        buffers.indexBuffer = rendering.indexBuffer;
        buffers.streamCount = 0;
    }
    // The first stream without a buffer ends the list, so streams must be filled from index 0
    // without gaps.
    for (int32_t s = 0; s < 4 && buffers.streamCount < 4 && rendering.streams[s].buffer != nullptr; ++s)
        buffers.streams[buffers.streamCount++] = rendering.streams[s];

    const MeshVertexFormat* extraFormat = nullptr;
    if (additionalData != nullptr && additionalRendering != nullptr && additionalRendering->vertexFormat != nullptr)
    {
        // The count is set back to what the requested channels use of the mesh's own streams, and
        // the additional streams are written from that slot on. Own streams beyond it are
        // overwritten or left out of the count.
        buffers.streamCount = static_cast<uint32_t>(rendering.vertexFormat->GetStreamsUsed(channels));
        const uint32_t before = buffers.streamCount;
        for (int32_t s = 0; s < 4 && buffers.streamCount < 4 && additionalRendering->streams[s].buffer != nullptr; ++s)
            buffers.streams[buffers.streamCount++] = additionalRendering->streams[s];
        // The additional mesh's channels count as present only when at least one of its streams
        // found a slot. Otherwise the declaration would describe data that is not bound.
        if (buffers.streamCount > before)
        {
            available |= additionalData->vertexData.channelMask;
            extraFormat = additionalRendering->vertexFormat;
        }
    }
    const uint32_t previousPosition = 1u << (kVertexChannelTexCoord0 + 4);
    if (extraStream != nullptr)
    {
        buffers.streamCount = static_cast<uint32_t>(rendering.vertexFormat->GetStreamsUsed(channels));
        if (buffers.streamCount <= 3)
        {
            // The previous positions are read with the stride of stream 0, so the extra buffer
            // must space its vertices as that stream does. The channel is added to both masks:
            // requested, so the declaration includes it, and available, so it does not call for
            // the default stream.
            buffers.streams[buffers.streamCount++] = VertexStreamSource{extraStream, buffers.streams[0].stride, 0};
            channels |= previousPosition;
            available |= previousPosition;
            extraFormat = GetPreviousPositionVertexFormat().GetFormat();
        }
    }
    if (!append)
    {
        // The default stream comes last and only into a free slot; with four streams bound it is
        // left out.
        if (NeedsDefaultStream(channels, available) && buffers.streamCount < 4)
        {
            GfxBuffer* defaults = device.GetDefaultVertexBuffer(0, static_cast<int32_t>(data.vertexData.vertexCount));
            if (defaults != nullptr)
                buffers.streams[buffers.streamCount++] = VertexStreamSource{defaults, defaults->desc.stride, 0};
        }
        // Built from the widened channel mask and the format of whichever extra source was bound
        // last, so it has to follow both blocks above.
        buffers.declaration = rendering.vertexFormat->GetVertexDeclaration(device, channels, extraFormat);
    }
    return buffers.indexBuffer != nullptr || buffers.streamCount != 0;
}

bool PrepareMeshBuffers(MeshBuffers& buffers, GfxDevice& device, const SharedMeshData& data, const SharedMeshRenderingData& rendering, uint32_t channels)
{
    buffers = MeshBuffers();
    return FillMeshBuffers(buffers, device, data, rendering, nullptr, nullptr, channels, nullptr, false);
}

bool PrepareMeshBuffers(MeshBuffers& buffers, GfxDevice& device, const MeshRenderingData& record, uint32_t channels, bool append, bool withExtraStream)
{
    // This exit leaves buffers as they were, unlike a failure inside FillMeshBuffers, which
    // empties them.
    if (record.sharedData == nullptr || record.renderingData == nullptr)
        return false;
    if (!append)
        buffers = MeshBuffers();
    if (!FillMeshBuffers(buffers, device, *record.sharedData, *record.renderingData, record.additionalSharedData, record.additionalRenderingData, channels,
            withExtraStream ? record.extraStream : nullptr, append))
        return false;
    if (record.firstStreamReplacement != nullptr)
    {
        // Only the buffer is exchanged. Stride and offset remain those of the mesh's stream 0, so
        // the replacement must have the same vertex layout.
        buffers.streams[0].buffer = record.firstStreamReplacement;
        buffers.streamCount = buffers.streamCount < 1 ? 1 : buffers.streamCount;
    }
    return true;
}

bool MeshBuffers::PrepareSubMeshDraw(MeshBuffers& buffers, DrawBuffersRange& range, GfxDevice& device, const MeshRenderingData& record, uint32_t channels, int32_t subMesh)
{
    if (!PrepareMeshBuffers(buffers, device, record, channels, false, false))
        return false;
    const int32_t subMeshCount = static_cast<int32_t>(record.sharedData->subMeshes.size());
    if (subMeshCount == 0)
        return false;
    // With three submeshes an index of -1 becomes 0 and an index of 5 becomes 2. The empty case
    // has to be handled before this, since the upper bound would be -1.
    subMesh = subMesh < 0 ? 0 : subMesh >= subMeshCount ? subMeshCount - 1 : subMesh;
    range = GetSubMeshDrawRange(*record.sharedData, subMesh, IsTessellationActive(device));
    return true;
}
