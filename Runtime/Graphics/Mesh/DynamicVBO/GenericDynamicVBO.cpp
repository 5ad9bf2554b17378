/*
 * Hands out write memory for chunks of vertices and indices from device buffers and draws them
 * from there. A chunk's record is created first, its parts then get memory from the vertex and
 * index streams, release closes the writes, and drawing shifts the ranges to where the chunk lies.
 * Both parts go through the same code, with index 0 for vertices and 1 for indices in the streams
 * and in the chunk. A stream's offset moves on only at release, so in mode 2 a chunk has to be
 * released before the next one is requested.
 */
#include "Runtime/Graphics/Mesh/DynamicVBO/GenericDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Vertices/VertexDeclaration.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// Draw records for up to this many ranges stay on the stack.
const int32_t kStackRanges = 62;
}

// Any mode other than 2 is treated as 1, so the rest of the class has just two cases to handle.
GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t mode, uint32_t minVertexBytes, uint32_t minIndexBytes)
    : DynamicVBO(&device)
    , m_Device(device)
    , m_Mode(mode == 2 ? 2 : 1)
{
    m_Streams[0].minBytes = minVertexBytes;
    m_Streams[0].target = GfxBufferDesc::kTargetVertex;
    m_Streams[1].minBytes = minIndexBytes;
    m_Streams[1].target = GfxBufferDesc::kTargetIndex;
}

// The buffers are deleted through m_Device, so the device must still be usable when this object
// goes.
GenericDynamicVBO::~GenericDynamicVBO()
{
    for (Stream& stream : m_Streams)
    {
        for (GfxBuffer* buffer : stream.buffers)
            m_Device.DeleteBuffer(buffer);
        stream.buffers.clear_dealloc();
    }
}

void GenericDynamicVBO::NewFrame(uint32_t frame)
{
    DynamicVBO::NewFrame(frame);
    // Frame 7 empties table 1 and leaves the records in table 0 alone. The buffers themselves stay
    // in the streams for reuse.
    m_Tables[frame & 1].resize_uninitialized(0);
    m_Tables[2].resize_uninitialized(0);
    for (Stream& stream : m_Streams)
    {
        // The frame's first chunk starts again at buffer 0.
        stream.current = -1;
        stream.offset = 0;
    }
}

// Gives null for an id past the table's end, as for any id once NewFrame has emptied that table.
GenericDynamicVBO::Chunk* GenericDynamicVBO::FindChunk(const DynamicVBOChunkHandle& handle)
{
    dynamic_array<Chunk>& table = m_Tables[GetDynamicVBOChunkTable(handle)];
    return handle.chunkId < table.size() ? &table[handle.chunkId] : nullptr;
}

// With create set, the record is reset even if the id was used before, so no buffer or open write
// carries over. The result points into the table, and a later call that grows the table can
// invalidate it.
DynamicVBOChunkInfo* GenericDynamicVBO::GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create)
{
    // Checked before the table is touched, because the invalid id must not be used to size it.
    if (handle.chunkId == DynamicVBOChunkHandle::kInvalidChunk)
        return nullptr;
    dynamic_array<Chunk>& table = m_Tables[GetDynamicVBOChunkTable(handle)];
    if (create && handle.chunkId >= table.size())
        table.resize_initialized(handle.chunkId + 1);
    if (create)
        table[handle.chunkId] = Chunk();
    Chunk* chunk = FindChunk(handle);
    return chunk != nullptr ? &chunk->info : nullptr;
}

// Expects stream.current to be 0 or more. A failed creation leaves null in the slot, so a later
// request for that slot tries again.
GfxBuffer* GenericDynamicVBO::EnsureBuffer(Stream& stream, uint32_t bytes)
{
    uint32_t size = std::max(bytes, stream.minBytes);
    if (m_Mode == 2)
        size = NextPowerOfTwo(size);
    if (stream.current >= int32_t(stream.buffers.size()))
        stream.buffers.resize_initialized(stream.current + 1, nullptr);
    // A reference to the slot, so that a replacement buffer is stored in the stream and later
    // deleted with it.
    GfxBuffer*& buffer = stream.buffers[stream.current];
    // Mode 1 replaces a buffer of any other size, while mode 2 accepts a larger one. Appending to
    // a shared buffer therefore keeps it: 600 bytes at offset 300 of a 1024-byte buffer round up
    // to 1024, which fits.
    const bool fits = buffer != nullptr && (m_Mode == 1 ? buffer->desc.size == size : buffer->desc.size >= size);
    if (fits)
        return buffer;
    if (buffer != nullptr)
        m_Device.DeleteBuffer(buffer);
    GfxBufferDesc desc;
    desc.size = size;
    // The vertex stride comes with each draw, so vertex buffers are described with 0.
    desc.stride = stream.target == GfxBufferDesc::kTargetIndex ? 2 : 0;
    desc.target = stream.target;
    desc.mode = uint32_t(m_Mode);
    buffer = m_Device.CreateBuffer(desc);
    if (buffer != nullptr)
        m_Device.InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}

// Reads the vertex stride from the chunk's record, which must be filled in before memory is
// requested.
void* GenericDynamicVBO::AllocatePart(const DynamicVBOChunkHandle& handle, int32_t partIndex, uint32_t bytes)
{
    Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return nullptr;
    ChunkPart& part = chunk->parts[partIndex];
    Stream& stream = m_Streams[partIndex];
    // Mode 2 starts each chunk at a multiple of its vertex stride, indices included.
    const uint32_t stride = chunk->info.vertexStride;
    if (m_Mode == 1 || stream.current < 0)
    {
        stream.current += 1;
        stream.offset = 0;
    }
    else
    {
        // Rounds up to the next multiple: offset 30 with stride 20 becomes (30 + 19) / 20 * 20 =
        // 40.
        if (stride != 0)
            stream.offset = (stream.offset + stride - 1) / stride * stride;
        const GfxBuffer* current = stream.current < int32_t(stream.buffers.size()) ? stream.buffers[stream.current] : nullptr;
        // The sum is taken in 64 bits so that it cannot wrap. A chunk that would end exactly at
        // the buffer's end also moves to the next buffer.
        if (current == nullptr || uint64_t(stream.offset) + bytes >= current->desc.size)
        {
            stream.current += 1;
            stream.offset = 0;
        }
    }
    part.buffer = EnsureBuffer(stream, bytes);
    part.offset = stream.offset;
    // Stays 0 if the buffer or the write cannot be had, which tells FinishPart that there is
    // nothing to close.
    part.bytes = 0;
    if (part.buffer == nullptr)
        return nullptr;
    void* memory = m_Device.BeginBufferWrite(part.buffer, part.offset, bytes);
    if (memory != nullptr)
    {
        part.bytes = bytes;
        m_Device.GetFrameStats().CountDynamicGeometry(bytes);
    }
    return memory;
}

void* GenericDynamicVBO::AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    return AllocatePart(handle, 0, bytes);
}

void* GenericDynamicVBO::AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    return AllocatePart(handle, 1, bytes);
}

// Does nothing without an open write, so an unindexed chunk or a second release leaves the
// stream's offset alone.
void GenericDynamicVBO::FinishPart(ChunkPart& part, Stream& stream, uint32_t bytesWritten)
{
    if (part.bytes == 0)
        return;
    bytesWritten = std::min(bytesWritten, part.bytes);
    // Counts from what was written, not what was reserved: a part at offset 0 that reserved 100
    // bytes and used 30 lets the next one start from 30.
    stream.offset = part.offset + bytesWritten;
    m_Device.EndBufferWrite(part.buffer, bytesWritten);
    part.bytes = 0;
}

void GenericDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return;
    FinishPart(chunk->parts[0], m_Streams[0], vertexCount * chunk->info.vertexStride);
    FinishPart(chunk->parts[1], m_Streams[1], indexCount * chunk->info.indexSize);
}

void GenericDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
    uint32_t vertexStride, int32_t topology)
{
    (void)topology;
    const Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr || chunk->parts[0].buffer == nullptr)
        return;
    // Ranges count vertices from the chunk's start: a shared buffer's chunk starts at a multiple
    // of its own stride, which another stride may not divide.
    if (vertexStride != 0 && chunk->parts[0].offset % vertexStride != 0)
        return;
    // The division is exact after the check above: offset 40 with stride 8 adds 5 vertices.
    const int32_t vertexShift = vertexStride != 0 ? int32_t(chunk->parts[0].offset / vertexStride) : 0;

    DrawBuffersRange stackRecords[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRecords(kMemTempAlloc);
    DrawBuffersRange* records = stackRecords;
    if (rangeCount > kStackRanges)
    {
        heapRecords.resize_uninitialized(rangeCount);
        records = heapRecords.data();
    }
    int32_t largestVertex = 0;
    for (int32_t index = 0; index < rangeCount; ++index)
    {
        // Works on a copy, as the caller's ranges are const and stay relative to the chunk.
        DrawBuffersRange record = ranges[index];
        record.firstIndexByte += int32_t(chunk->parts[1].offset);
        // Indices count from the chunk's first vertex, so an indexed draw moves the base added to
        // them. Without indices the first vertex itself moves.
        if (chunk->info.hasIndices)
            record.baseVertex += vertexShift;
        else
            record.firstVertex += vertexShift;
        // An upper bound on the vertices reached, used to size the request for the default stream
        // below.
        largestVertex = std::max(largestVertex, record.firstVertex + record.vertexCount + record.baseVertex);
        records[index] = record;
    }

    VertexStreamSource streams[2];
    streams[0].buffer = chunk->parts[0].buffer;
    streams[0].stride = vertexStride;
    int32_t streamCount = 1;
    // Only a declaration that reads stream 1 gets the device's default vertex buffer bound there.
    if (declaration != nullptr && declaration->streamUsed[1])
    {
        streams[1].buffer = m_Device.GetDefaultVertexBuffer(0, largestVertex);
        streams[1].stride = streams[1].buffer != nullptr ? streams[1].buffer->desc.stride : 0;
        streamCount = 2;
    }
    GfxBuffer* indexBuffer = chunk->info.hasIndices ? chunk->parts[1].buffer : nullptr;
    m_Device.DrawBuffers(indexBuffer, int32_t(chunk->info.indexSize), streams, streamCount, records, rangeCount, declaration);
}
