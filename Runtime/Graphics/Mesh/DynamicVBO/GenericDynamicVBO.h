#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

class GfxDevice;
struct GfxBuffer;

// Dynamic geometry in ordinary device buffers. Mode 1 gives every chunk buffers of its own, sized
// exactly; mode 2 packs a frame's chunks into shared buffers of power-of-two sizes. Buffers are
// reused from the frame that rewinds them on.
class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, int32_t mode, uint32_t minVertexBytes, uint32_t minIndexBytes);
    ~GenericDynamicVBO() override;

    // Empties the chunk tables of that frame's parity and of the render thread, and rewinds the
    // buffers.
    void NewFrame(uint32_t frame) override;

    size_t GetVertexBufferCount() const { return m_Streams[0].buffers.size(); }
    size_t GetIndexBufferCount() const { return m_Streams[1].buffers.size(); }

protected:
    DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create) override;
    void* AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
        uint32_t vertexStride, int32_t topology) override;

private:
    // Where one kind of a chunk's memory lives.
    struct ChunkPart
    {
        GfxBuffer* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t bytes = 0;                  // bytes of an open write, 0 when none is open
    };

    struct Chunk
    {
        DynamicVBOChunkInfo info;
        ChunkPart parts[2];                  // vertices, indices
    };

    // One kind of memory: its buffers and where the next write goes.
    struct Stream
    {
        Stream() : buffers(kMemDynamicGeometry) {}
        dynamic_array<GfxBuffer*> buffers;
        int32_t current = -1;                // -1 before the first chunk
        uint32_t offset = 0;
        uint32_t minBytes = 0;
        int32_t target = 0;
    };

    Chunk* FindChunk(const DynamicVBOChunkHandle& handle);
    // Write memory for one part of the handle's chunk (0 vertices, 1 indices).
    void* AllocatePart(const DynamicVBOChunkHandle& handle, int32_t part, uint32_t bytes);
    void FinishPart(ChunkPart& part, Stream& stream, uint32_t bytesWritten);
    GfxBuffer* EnsureBuffer(Stream& stream, uint32_t bytes);

    GfxDevice& m_Device;
    int32_t m_Mode;
    Stream m_Streams[2];                     // vertices, indices
    dynamic_array<Chunk> m_Tables[3];
};
