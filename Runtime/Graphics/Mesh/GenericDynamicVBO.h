#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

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

    size_t GetVertexBufferCount() const { return m_Vertices.buffers.size(); }
    size_t GetIndexBufferCount() const { return m_Indices.buffers.size(); }

protected:
    DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create) override;
    void* AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
        uint32_t vertexStride, int32_t topology) override;

private:
    struct Chunk
    {
        DynamicVBOChunkInfo info;
        uint32_t vertexOffset = 0;
        uint32_t indexOffset = 0;
        GfxBuffer* vertexBuffer = nullptr;   // while a write is open, the buffer it maps
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexBytes = 0;            // bytes mapped
        uint32_t indexBytes = 0;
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
    void* Allocate(Stream& stream, uint32_t bytes, uint32_t stride, GfxBuffer*& buffer, uint32_t& offset);
    GfxBuffer* EnsureBuffer(Stream& stream, uint32_t bytes);

    GfxDevice& m_Device;
    int32_t m_Mode;
    Stream m_Vertices;
    Stream m_Indices;
    dynamic_array<Chunk> m_Tables[3];
};
