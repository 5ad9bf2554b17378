#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

class GfxDevice;

// The null device's dynamic geometry: chunks live in memory blocks that grow on demand and are
// reused from the frame that clears them on; a draw hands the chunk's bytes to the device's
// DrawBuffers as buffers of the null device.
class NullDynamicVBO : public DynamicVBO
{
public:
    explicit NullDynamicVBO(GfxDevice& device);
    ~NullDynamicVBO() override;

    // Clears the records and memory of the main thread's table of that frame's parity and of
    // the render thread's table.
    void NewFrame(uint32_t frame) override;

protected:
    DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create) override;
    void* AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount, uint32_t vertexStride, int32_t topology) override;

private:
    struct Chunk
    {
        DynamicVBOChunkInfo info;
        uint8_t* vertices = nullptr;
        uint8_t* indices = nullptr;
    };

    // Bump allocation from blocks; a reset keeps one block as large as all of them were.
    struct Arena
    {
        struct Block
        {
            uint8_t* data;
            size_t size;
        };

        Arena() : blocks(kMemDynamicGeometry) {}
        uint8_t* Allocate(size_t bytes);
        void Reset();
        void Free();

        dynamic_array<Block> blocks;
        size_t used = 0;
    };

    struct Table
    {
        Table() : chunks(kMemDynamicGeometry) {}
        dynamic_array<Chunk> chunks;
        Arena arena;
    };

    Table& GetTable(const DynamicVBOChunkHandle& handle);
    Chunk* FindChunk(const DynamicVBOChunkHandle& handle);
    void* Allocate(uint32_t bytes, const DynamicVBOChunkHandle& handle, bool vertices);
    void ClearTable(Table& table);

    GfxDevice& m_Device;
    Table m_Tables[3];   // main thread by frame parity, then the render thread
};
