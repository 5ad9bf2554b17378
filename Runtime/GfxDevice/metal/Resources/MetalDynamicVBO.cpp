/*
 * Gives each dynamic geometry chunk its memory from a shared scratch buffer and draws it by
 * wrapping that memory in temporary buffer objects. A handle selects one of three static tables by
 * its frame word and a record in that table by chunkId. GetChunkInfo makes the record, Allocate
 * fills its vertex or index side, and DrawChunkInternal reads both back. Only GetChunkInfo creates
 * records, so it has to come before Allocate, which also takes its alignment from the record's
 * vertexStride.
 */
#include "Runtime/GfxDevice/metal/Resources/MetalDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Vertices/VertexDeclaration.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"

namespace
{
const size_t kReservedChunks = 64;

dynamic_array<MetalDynamicVBOChunk>* ChunkTables()
{
    static dynamic_array<MetalDynamicVBOChunk> s_Tables[3] = {
        dynamic_array<MetalDynamicVBOChunk>(kMemRenderer), dynamic_array<MetalDynamicVBOChunk>(kMemRenderer),
        dynamic_array<MetalDynamicVBOChunk>(kMemRenderer)};
    return s_Tables;
}

// A buffer on the stack describing chunk memory it does not own.
void DescribeChunkMemory(BufferMetal& buffer, const ScratchAllocation& allocation, int32_t target, uint32_t stride)
{
    // Without a buffer the description reports size 0 and no storage, which DrawChunkInternal
    // turns into a null buffer.
    buffer.desc.size = allocation.buffer != nullptr ? allocation.size : 0;
    buffer.desc.stride = stride;
    buffer.desc.target = target;
    buffer.desc.mode = 1;
    buffer.storage = allocation;
    buffer.storageSize = allocation.size;
    buffer.hasStorage = allocation.buffer != nullptr;
}
}

MetalDynamicVBO::MetalDynamicVBO(GfxDevice& device, MetalScratchBuffer& scratch)
    : DynamicVBO(&device, true)
    , m_Device(device)
    , m_Scratch(scratch)
{
    for (int32_t table = 0; table < 3; ++table)
        ChunkTables()[table].reserve(kReservedChunks);
}

MetalDynamicVBO::~MetalDynamicVBO()
{
    // The static tables outlive this object, so their records, and the scratch buffers those still
    // hold, are let go here and not at process exit.
    for (int32_t table = 0; table < 3; ++table)
        ChunkTables()[table].clear_dealloc();
}

const dynamic_array<MetalDynamicVBOChunk>& MetalDynamicVBO::GetChunkTable(int32_t table)
{
    return ChunkTables()[table];
}

MetalDynamicVBOChunk* MetalDynamicVBO::FindChunk(const DynamicVBOChunkHandle& handle)
{
    dynamic_array<MetalDynamicVBOChunk>& table = ChunkTables()[GetDynamicVBOChunkTable(handle)];
    // The pointer leads into the table's storage, so it holds only until GetChunkInfo grows the
    // table or NewFrame empties it.
    return handle.chunkId < table.size() ? &table[handle.chunkId] : nullptr;
}

DynamicVBOChunkInfo* MetalDynamicVBO::GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create)
{
    // Checked before the growth below, which would otherwise size the table to kInvalidChunk + 1
    // records.
    if (handle.chunkId == DynamicVBOChunkHandle::kInvalidChunk)
        return nullptr;
    dynamic_array<MetalDynamicVBOChunk>& table = ChunkTables()[GetDynamicVBOChunkTable(handle)];
    if (create && handle.chunkId >= table.size())
    {
        const size_t wanted = size_t(handle.chunkId) + 1;
        // Grows at least twofold so that rising ids do not reallocate each time: with capacity 64,
        // chunkId 64 wants 65 records and reserves 128.
        if (wanted > table.capacity())
            table.reserve(std::max(wanted, table.capacity() * 2));
        // Ids may arrive with gaps; the skipped records get their defaults too, so a later
        // FindChunk on them sees no buffer.
        table.resize_initialized(wanted);
    }
    MetalDynamicVBOChunk* chunk = FindChunk(handle);
    return chunk != nullptr ? &chunk->info : nullptr;
}

void* MetalDynamicVBO::Allocate(uint32_t bytes, const DynamicVBOChunkHandle& handle, bool indices)
{
    MetalDynamicVBOChunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return nullptr;
    ScratchAllocation& allocation = indices ? chunk->indexAlloc : chunk->vertexAlloc;
    // Index data are aligned to the vertex stride as well.
    uint8_t* memory = m_Scratch.Allocate(bytes, chunk->info.vertexStride, &allocation);
    m_Device.GetFrameStats().CountDynamicGeometry(bytes);
    return memory;
}

void* MetalDynamicVBO::AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    return Allocate(bytes, handle, false);
}

void* MetalDynamicVBO::AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    return Allocate(bytes, handle, true);
}

void MetalDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t, uint32_t)
{
    MetalDynamicVBOChunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return;
    chunk->vertexOffset = chunk->vertexAlloc.offset;
    chunk->indexOffset = chunk->indexAlloc.offset;
}

void MetalDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges,
    int32_t rangeCount, uint32_t vertexStride, int32_t)
{
    const MetalDynamicVBOChunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return;
    // These live on the stack, so the pointers handed to DrawBuffers are good only until it
    // returns.
    BufferMetal vertices;
    BufferMetal indices;
    DescribeChunkMemory(vertices, chunk->vertexAlloc, GfxBufferDesc::kTargetVertex, vertexStride);
    DescribeChunkMemory(indices, chunk->indexAlloc, GfxBufferDesc::kTargetIndex, chunk->info.indexSize);
    VertexStreamSource streams[2];
    streams[0].buffer = vertices.hasStorage ? &vertices : nullptr;
    streams[0].stride = vertexStride;
    int32_t streamCount = 1;
    // Channels the chunk lacks come from the device's default stream.
    if (declaration != nullptr && declaration->streamUsed[1] != 0)
    {
        GfxBuffer* defaults = m_Device.GetDefaultVertexBuffer(0, 1);
        streams[1].buffer = defaults;
        streams[1].stride = defaults != nullptr ? defaults->desc.stride : 0;
        streamCount = 2;
    }
    m_Device.DrawBuffers(indices.hasStorage ? &indices : nullptr, int32_t(chunk->info.indexSize), streams, streamCount, ranges, rangeCount,
        declaration);
}

void MetalDynamicVBO::NewFrame(uint32_t frame)
{
    DynamicVBO::NewFrame(frame);
    // Frame 7 empties tables 1 and 2 and keeps table 0, whose records belong to an even frame.
    for (int32_t table : {int32_t(frame & 1), 2})
    {
        dynamic_array<MetalDynamicVBOChunk>& records = ChunkTables()[table];
        for (MetalDynamicVBOChunk& chunk : records)
        {
            // Resetting each allocation drops its hold on the buffer before the table is cut to
            // zero records.
            chunk.vertexAlloc = ScratchAllocation();
            chunk.indexAlloc = ScratchAllocation();
        }
        records.resize_uninitialized(0);
    }
}
