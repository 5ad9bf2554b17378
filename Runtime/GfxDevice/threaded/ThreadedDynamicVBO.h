#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

class GfxDevice;
class GfxDeviceClient;

// The dynamic geometry the threaded client hands out. While the client serializes, the caller
// writes into memory of this object's own; a release ships the written vertices and indices
// through the command stream and a draw is recorded as a command, both performed on the real
// device's dynamic geometry by the render thread. Otherwise every call goes to the real
// device's dynamic geometry at once.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    ThreadedDynamicVBO(GfxDeviceClient& client, GfxDevice& realDevice);
    ~ThreadedDynamicVBO() override = default;

    // False, with nothing allocated, when a size does not fit 31 bits.
    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle* handle) override;
    // Sends nothing without vertices, or without indices where indices were asked for.
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;
    // Sends nothing when the first range has no vertices, or without ranges when nothing was written.
    void DrawChunk(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
        uint32_t vertexStride = 0) override;
    void NewFrame(uint32_t frame) override;

private:
    bool Serializing() const;
    DynamicVBO* Real() const;
    void FreeScratch();

    GfxDeviceClient& m_Client;
    GfxDevice& m_RealDevice;
    dynamic_array<uint8_t> m_VertexScratch;
    dynamic_array<uint8_t> m_IndexScratch;
    uint32_t m_WrittenVertexCount = 0;
    uint32_t m_WrittenIndexCount = 0;
    uint32_t m_VertexStride = 0;
    uint32_t m_IndexSize = 0;
    int32_t m_Topology = 0;
    bool m_ChunkValid = false;
};
