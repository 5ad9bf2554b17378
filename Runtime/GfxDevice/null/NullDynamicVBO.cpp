/*
 * Backs dynamic geometry with plain memory and turns a chunk draw into a DrawBuffers call on the
 * device. A handle picks one of three tables, and its chunkId indexes that table's records.
 * GetChunkInfo makes the record, AllocateVB and AllocateIB then give it bytes from the table's
 * arena, and DrawChunkInternal wraps those bytes as buffers. That order matters, because
 * allocation and drawing do nothing for a chunk without a record. NewFrame drops records and
 * memory together, so chunk pointers must not outlive it.
 */
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

namespace
{
const size_t kMinBlockBytes = 64 * 1024;
// Has to stay a power of two, because Allocate rounds with a bit mask.
const size_t kAlignment = 16;
}

uint8_t* NullDynamicVBO::Arena::Allocate(size_t bytes)
{
    // Rounds up to a multiple of 16, so that the next result stays aligned: 20 becomes 32.
    bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (blocks.empty() || used + bytes > blocks.back().size)
    {
        // Blocks double, 64 KiB and then 128 KiB, while a larger request gets a block of its own
        // size. The unused tail of the previous block is left behind.
        size_t size = blocks.empty() ? kMinBlockBytes : blocks.back().size * 2;
        size = size < bytes ? bytes : size;
        uint8_t* data = static_cast<uint8_t*>(AllocateWithLabel(size, kAlignment, kMemDynamicGeometry, AllocateOptionMayFail, __FILE__, __LINE__));
        if (data == nullptr)
            return nullptr;
        blocks.push_back(Block{data, size});
        used = 0;
    }
    uint8_t* result = blocks.back().data + used;
    used += bytes;
    return result;
}

void NullDynamicVBO::Arena::Reset()
{
    used = 0;
    if (blocks.size() <= 1)
        return;
    // Merges the blocks into one, so 64 KiB and 128 KiB become 192 KiB. If that allocation fails,
    // the arena stays empty and Allocate starts again at the minimum size.
    size_t total = 0;
    for (const Block& block : blocks)
        total += block.size;
    Free();
    uint8_t* data = static_cast<uint8_t*>(AllocateWithLabel(total, kAlignment, kMemDynamicGeometry, AllocateOptionMayFail, __FILE__, __LINE__));
    if (data != nullptr)
        blocks.push_back(Block{data, total});
}

void NullDynamicVBO::Arena::Free()
{
    for (const Block& block : blocks)
        FreeWithLabel(block.data, kMemDynamicGeometry);
    blocks.resize_uninitialized(0);
    used = 0;
}

NullDynamicVBO::NullDynamicVBO(GfxDevice& device)
    : DynamicVBO(&device)
    , m_Device(device)
{
}

NullDynamicVBO::~NullDynamicVBO()
{
    for (Table& table : m_Tables)
        table.arena.Free();
}

NullDynamicVBO::Table& NullDynamicVBO::GetTable(const DynamicVBOChunkHandle& handle)
{
    return m_Tables[GetDynamicVBOChunkTable(handle)];
}

NullDynamicVBO::Chunk* NullDynamicVBO::FindChunk(const DynamicVBOChunkHandle& handle)
{
    Table& table = GetTable(handle);
    return handle.chunkId < table.chunks.size() ? &table.chunks[handle.chunkId] : nullptr;
}

DynamicVBOChunkInfo* NullDynamicVBO::GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.chunkId == DynamicVBOChunkHandle::kInvalidChunk)
        return nullptr;
    Table& table = GetTable(handle);
    // Growing can move the records, so an info pointer from an earlier call may be stale.
    if (create && handle.chunkId >= table.chunks.size())
        table.chunks.resize_initialized(handle.chunkId + 1);
    Chunk* chunk = FindChunk(handle);
    return chunk != nullptr ? &chunk->info : nullptr;
}

void* NullDynamicVBO::Allocate(uint32_t bytes, const DynamicVBOChunkHandle& handle, bool vertices)
{
    Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return nullptr;
    // The result is stored even when null, so a failed allocation leaves no older pointer to draw
    // from.
    uint8_t* memory = GetTable(handle).arena.Allocate(bytes);
    (vertices ? chunk->vertices : chunk->indices) = memory;
    if (memory != nullptr)
        m_Device.GetFrameStats().CountDynamicGeometry(bytes);
    return memory;
}

void* NullDynamicVBO::AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    return Allocate(bytes, handle, true);
}

void* NullDynamicVBO::AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle)
{
    return Allocate(bytes, handle, false);
}

void NullDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount, uint32_t vertexStride, int32_t topology)
{
    (void)topology;
    const Chunk* chunk = FindChunk(handle);
    if (chunk == nullptr)
        return;
    const DynamicVBOChunkInfo& info = chunk->info;
    // These descriptions live on the stack and borrow the arena's bytes, so they are valid during
    // the draw call only.
    NullBuffer vertices;
    vertices.desc.target = GfxBufferDesc::kTargetVertex;
    vertices.desc.stride = vertexStride;
    vertices.desc.size = info.vertexCount * info.vertexStride;
    vertices.data = chunk->vertices;
    NullBuffer indices;
    indices.desc.target = GfxBufferDesc::kTargetIndex;
    indices.desc.stride = info.indexSize;
    indices.desc.size = info.indexCount * info.indexSize;
    indices.data = chunk->indices;
    const VertexStreamSource stream{&vertices, vertexStride, 0};
    const bool indexed = info.hasIndices && chunk->indices != nullptr;
    m_Device.DrawBuffers(indexed ? &indices : nullptr, static_cast<int32_t>(info.indexSize), &stream, 1, ranges, rangeCount, declaration);
}

void NullDynamicVBO::ClearTable(Table& table)
{
    table.chunks.resize_uninitialized(0);
    table.arena.Reset();
}

void NullDynamicVBO::NewFrame(uint32_t frame)
{
    DynamicVBO::NewFrame(frame);
    // Frame 7 clears table 1 and leaves frame 6's chunks in table 0 readable for one more frame.
    ClearTable(m_Tables[frame & 1]);
    ClearTable(m_Tables[2]);
}
