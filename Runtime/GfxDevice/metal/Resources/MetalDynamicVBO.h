#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/metal/Resources/MetalScratchBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

class GfxDevice;

// One chunk's record: what the base asked for, where its memory sits in the scratch buffer.
struct MetalDynamicVBOChunk
{
    DynamicVBOChunkInfo info;       // topology -1 in a new record
    uint32_t vertexOffset = 0;      // byte offset of the vertices in their buffer, set at release
    uint32_t indexOffset = 0;
    ScratchAllocation vertexAlloc;  // holds its buffer until the chunk's table is emptied
    ScratchAllocation indexAlloc;
};

// The Metal device's dynamic geometry: chunk memory is bump-allocated from the device's frame
// scratch buffer, so no buffer is made per chunk, and draws wrap it in stack buffers. Records
// live in three process-wide tables (main-thread handles by frame parity, render-thread handles)
// reused frame after frame. Only the thread that owns the real device calls it.
class MetalDynamicVBO : public DynamicVBO
{
public:
    // Draws and counts on `device`; memory from `scratch` (not owned, outlives this object).
    MetalDynamicVBO(GfxDevice& device, MetalScratchBuffer& scratch);
    ~MetalDynamicVBO() override;

    // Empties the table of this frame's parity and the render-thread table, releasing their
    // buffers; the other parity's records stay for the frame still using them.
    void NewFrame(uint32_t frame) override;

    // Table 0 and 1 by frame parity, 2 the render thread's (GetDynamicVBOChunkTable).
    static const dynamic_array<MetalDynamicVBOChunk>& GetChunkTable(int32_t table);

protected:
    DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create) override;
    void* AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
        uint32_t vertexStride, int32_t topology) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;

private:
    MetalDynamicVBOChunk* FindChunk(const DynamicVBOChunkHandle& handle);
    // Memory for one side of the handle's chunk, aligned to its vertex stride; null without room.
    void* Allocate(uint32_t bytes, const DynamicVBOChunkHandle& handle, bool indices);

    GfxDevice& m_Device;
    MetalScratchBuffer& m_Scratch;
};
