#pragma once

#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

class GfxDevice;

// The dynamic geometry the threaded client hands out. Without a render thread every call goes
// to the real device's own dynamic geometry. With one, chunk requests fail (callers then draw
// nothing) until the geometry travels through the command stream.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    ThreadedDynamicVBO(GfxDevice& realDevice, bool threaded);

    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle* handle) override;
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount) override;
    void NewFrame(uint32_t frame) override;

private:
    DynamicVBO* Real() const;

    GfxDevice& m_RealDevice;
    bool m_Threaded;
};
