#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDevice& realDevice, bool threaded)
    : m_RealDevice(realDevice)
    , m_Threaded(threaded)
{
}

DynamicVBO* ThreadedDynamicVBO::Real() const
{
    return m_Threaded ? nullptr : m_RealDevice.GetDynamicVBO();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle* handle)
{
    if (DynamicVBO* real = Real())
        return real->GetChunk(vertexStride, vertexCount, indexSize, indexCount, topology, handle);
    return DynamicVBO::GetChunk(vertexStride, vertexCount, indexSize, indexCount, topology, handle);
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    if (DynamicVBO* real = Real())
        return real->ReleaseChunk(handle, vertexCount, indexCount);
    DynamicVBO::ReleaseChunk(handle, vertexCount, indexCount);
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount)
{
    if (DynamicVBO* real = Real())
        return real->DrawChunk(handle, declaration, ranges, rangeCount);
    DynamicVBO::DrawChunk(handle, declaration, ranges, rangeCount);
}

void ThreadedDynamicVBO::NewFrame(uint32_t frame)
{
    if (DynamicVBO* real = Real())
        return real->NewFrame(frame);
    DynamicVBO::NewFrame(frame);
}
