/*
 * Places chunks of vertices and indices in device buffers, kept in one stream for each kind.
 * GetChunkInfo makes the record, AllocateVB and AllocateIB fill in its buffers and offsets,
 * ReleaseChunkInternal ends the writes, and DrawChunkInternal turns ranges relative to the chunk
 * into ranges relative to the buffer. Records sit in three tables, of which NewFrame empties two
 * while it rewinds both streams. In mode 2 the place for the next chunk is known only once the
 * previous one is released, so requests and releases have to alternate.
 */
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// Draw records for up to this many ranges stay on the stack.
const int32_t kStackRanges = 62;
}

// The minimum sizes are lower bounds for new buffers, and each stream's target decides which kind
// of buffer EnsureBuffer creates.
GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t mode, uint32_t minVertexBytes, uint32_t minIndexBytes)
    : m_Device(device)
    , m_Mode(mode == 2 ? 2 : 1)
{
    m_Vertices.minBytes = minVertexBytes;
    m_Vertices.target = GfxBufferDesc::kTargetVertex;
    m_Indices.minBytes = minIndexBytes;
    m_Indices.target = GfxBufferDesc::kTargetIndex;
}

// Every buffer left in the streams is owned here and goes back to m_Device, which therefore has to
// outlive this object.
GenericDynamicVBO::~GenericDynamicVBO()
{
    for (Stream* stream : {&m_Vertices, &m_Indices})
    {
        for (GfxBuffer* buffer : stream->buffers)
            m_Device.DeleteBuffer(buffer);
        stream->buffers.clear_dealloc();
    }
}

void GenericDynamicVBO::NewFrame(uint32_t frame)
{
    DynamicVBO::NewFrame(frame);
    // The parity picks table 0 or 1, so the records of the frame before stay in the other table
    // until the next call.
    m_Tables[frame & 1].resize_uninitialized(0);
    m_Tables[2].resize_uninitialized(0);
    for (Stream* stream : {&m_Vertices, &m_Indices})
    {
        // The frame's first chunk starts again at buffer 0.
        stream->current = -1;
        stream->offset = 0;
    }
}

// The pointer leads into the table's storage, so use it before another chunk is created there.
GenericDynamicVBO::Chunk* GenericDynamicVBO::FindChunk(const DynamicVBOChunkHandle& handle)
{
    dynamic_array<Chunk>& table = m_Tables[GetDynamicVBOChunkTable(handle)];
    return handle.chunkId < table.size() ? &table[handle.chunkId] : nullptr;
}

DynamicVBOChunkInfo* GenericDynamicVBO::GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.chunkId == DynamicVBOChunkHandle::kInvalidChunk)
        return nullptr;
    dynamic_array<Chunk>& table = m_Tables[GetDynamicVBOChunkTable(handle)];
    // Ids need not arrive in order: creating id 4 in an empty table makes five records, the first
    // four with default values.
    if (create && handle.chunkId >= table.size())
        table.resize_initialized(handle.chunkId + 1);
    if (create)
        table[handle.chunkId] = Chunk();
    Chunk* chunk = FindChunk(handle);
    return chunk != nullptr ? &chunk->info : nullptr;
}

// Makes the stream's current slot hold a buffer that suits the request, reusing, replacing or
// creating one. Sizes are at least minBytes, and mode 2 rounds them to a power of two, so 1500
// bytes get a 2048-byte buffer.
GfxBuffer* GenericDynamicVBO::EnsureBuffer(Stream& stream, uint32_t bytes)
{
    uint32_t size = std::max(bytes, stream.minBytes);
    if (m_Mode == 2)
        size = NextPowerOfTwo(size);
    if (stream.current >= int32_t(stream.buffers.size()))
        stream.buffers.resize_initialized(stream.current + 1, nullptr);
    GfxBuffer*& buffer = stream.buffers[stream.current];
    // Mode 1 wants the exact size: a slot holding 24 bytes is replaced when the next frame needs
    // 40 there, and also the other way round.
    const bool fits = buffer != nullptr && (m_Mode == 1 ? buffer->desc.size == size : buffer->desc.size >= size);
    if (fits)
        return buffer;
    // The old buffer is deleted before the slot is overwritten, since the slot is where its
    // pointer is kept.
    if (buffer != nullptr)
        m_Device.DeleteBuffer(buffer);
    GfxBufferDesc desc;
    desc.size = size;
    desc.stride = stream.target == GfxBufferDesc::kTargetIndex ? 2 : 0;
    desc.target = stream.target;
    desc.mode = uint32_t(m_Mode);
    buffer = m_Device.CreateBuffer(desc);
    if (buffer != nullptr)
        m_Device.InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}

// Returns the write pointer and stores the buffer and offset through the references, which lead
// into the chunk's record. The stream's offset is not moved past the new bytes here; release does
// that once the used size is known.
void* GenericDynamicVBO::Allocate(Stream& stream, uint32_t bytes, uint32_t stride, GfxBuffer*& buffer, uint32_t& offset)
{
    // Mode 1 takes a new slot for each chunk. In mode 2 this happens only for the first chunk
    // after a rewind, when current goes from -1 to 0.
    if (m_Mode == 1 || stream.current < 0)
    {
        stream.current += 1;
        stream.offset = 0;
    }
    else
    {
        // Aligning to the stride lets a draw address the chunk by a whole number of vertices. A
        // stride of 0 is skipped, as it would divide by zero.
        if (stride != 0)
            stream.offset = (stream.offset + stride - 1) / stride * stride;
        // The slot can be null if creating its buffer failed, and then the chunk moves on to the
        // next slot.
        const GfxBuffer* current = stream.current < int32_t(stream.buffers.size()) ? stream.buffers[stream.current] : nullptr;
        if (current == nullptr || uint64_t(stream.offset) + bytes >= current->desc.size)
        {
            stream.current += 1;
            stream.offset = 0;
        }
    }
    buffer = EnsureBuffer(stream, bytes);
    offset = stream.offset;
    if (buffer == nullptr)
        return nullptr;
    void* memory = m_Device.BeginBufferWrite(buffer, offset, bytes);
    // Only writes that were opened count in the frame's statistics, with the bytes reserved rather
    // than those used later.
    if (memory != nullptr)
    {
        GfxDeviceStats& stats = m_Device.GetFrameStats();
        stats.dynamicGeometryBytes += bytes;
        stats.dynamicGeometryChunks += 1;
    }
    return memory;
}

void* GenericDynamicVBO::AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return nullptr;
    void* memory = Allocate(m_Vertices, bytes, chunk->info.vertexStride, chunk->vertexBuffer, chunk->vertexOffset);
    // A byte count of 0 marks that no write is open, and release relies on it to skip the part.
    chunk->vertexBytes = memory != nullptr ? bytes : 0;
    return memory;
}

void* GenericDynamicVBO::AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return nullptr;
    // Index data is aligned to the vertex stride too, not to the index size.
    void* memory = Allocate(m_Indices, bytes, chunk->info.vertexStride, chunk->indexBuffer, chunk->indexOffset);
    chunk->indexBytes = memory != nullptr ? bytes : 0;
    return memory;
}

void GenericDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return;
    // Capped at the bytes mapped, so counts larger than those requested cannot move the stream
    // past the chunk's memory.
    const uint32_t vertexBytes = std::min(vertexCount * chunk->info.vertexStride, chunk->vertexBytes);
    const uint32_t indexBytes = std::min(indexCount * chunk->info.indexSize, chunk->indexBytes);
    if (chunk->vertexBytes != 0)
    {
        // The unused tail is given back: with 10 of 50 vertices used at stride 16, the next chunk
        // can start 160 bytes after this one.
        m_Vertices.offset = chunk->vertexOffset + vertexBytes;
        m_Device.EndBufferWrite(chunk->vertexBuffer, vertexBytes);
    }
    if (chunk->indexBytes != 0)
    {
        m_Indices.offset = chunk->indexOffset + indexBytes;
        m_Device.EndBufferWrite(chunk->indexBuffer, indexBytes);
    }
    // Cleared so that releasing the chunk again neither ends a write twice nor moves the streams
    // back.
    chunk->vertexBytes = 0;
    chunk->indexBytes = 0;
}

void GenericDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
    uint32_t vertexStride, int32_t topology)
{
    (void)topology;
    const Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr || chunk->vertexBuffer == nullptr)
        return;
    // Turns the chunk's byte offset into vertices: 40 bytes at stride 20 are 2 vertices.
    const int32_t vertexShift = vertexStride != 0 ? int32_t((chunk->vertexOffset + vertexStride - 1) / vertexStride) : 0;

    DrawBuffersRange stackRecords[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRecords(kMemTempAlloc);
    DrawBuffersRange* records = stackRecords;
    // The heap array is sized only for long lists and has to live until DrawBuffers below has read
    // the records.
    if (rangeCount > kStackRanges)
    {
        heapRecords.resize_uninitialized(rangeCount);
        records = heapRecords.data();
    }
    int32_t largestVertex = 0;
    for (int32_t index = 0; index < rangeCount; ++index)
    {
        DrawBuffersRange record = ranges[index];
        // Ranges give their index start in bytes from the chunk's own start, so the chunk's byte
        // offset is added without scaling.
        record.firstIndexByte += int32_t(chunk->indexOffset);
        // With indices the shift goes into the base added to each index, otherwise into the first
        // vertex. Adding it to both would count it twice.
        if (chunk->info.hasIndices)
            record.baseVertex += vertexShift;
        else
            record.firstVertex += vertexShift;
        largestVertex = std::max(largestVertex, record.firstVertex + record.vertexCount + record.baseVertex);
        records[index] = record;
    }

    VertexStreamSource streams[2];
    streams[0].buffer = chunk->vertexBuffer;
    streams[0].stride = vertexStride;
    int32_t streamCount = 1;
    if (declaration != nullptr && declaration->streamUsed[1])
    {
        streams[1].buffer = m_Device.GetDefaultVertexBuffer(0, largestVertex);
        // The default buffer can be null, and the stride is then 0.
        streams[1].stride = streams[1].buffer != nullptr ? streams[1].buffer->desc.stride : 0;
        streamCount = 2;
    }
    // A null index buffer marks the draw as unindexed.
    GfxBuffer* indexBuffer = chunk->info.hasIndices ? chunk->indexBuffer : nullptr;
    m_Device.DrawBuffers(indexBuffer, int32_t(chunk->info.indexSize), streams, streamCount, records, rangeCount, declaration);
}
