/*
 * Hands out memory for dynamic geometry and turns its release and drawing into commands while the
 * client serializes; otherwise it forwards to the real device's object. The order is GetChunk,
 * writing through the handle's pointers, ReleaseChunk, then DrawChunk. GetChunk stores the strides
 * and topology that the release sends along, and the release stores the vertex count that decides
 * whether a later draw without ranges is recorded. There is one scratch buffer per kind, so only
 * one chunk can be open at a time.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogSystem.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client, GfxDevice& realDevice)
    : DynamicVBO(nullptr, false)
    , m_Client(client)
    , m_RealDevice(realDevice)
    , m_VertexScratch(kMemTempAlloc)
    , m_IndexScratch(kMemTempAlloc)
{
}

// Asked anew at each call, so a chunk must be released in the same mode in which it was obtained.
bool ThreadedDynamicVBO::Serializing() const
{
    return m_Client.IsSerializing();
}

// May be null, so every caller tests it; a forwarded GetChunk then answers false and the other
// calls do nothing.
DynamicVBO* ThreadedDynamicVBO::Real() const
{
    return m_RealDevice.GetDynamicVBO();
}

void ThreadedDynamicVBO::FreeScratch()
{
    m_VertexScratch.clear_dealloc();
    m_IndexScratch.clear_dealloc();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle* handle)
{
    if (!Serializing())
    {
        DynamicVBO* real = Real();
        return real != nullptr && real->GetChunk(vertexStride, vertexCount, indexSize, indexCount, topology, handle);
    }
    m_VertexStride = vertexStride;
    m_IndexSize = indexSize;
    m_Topology = topology;
    // The base renews a stale handle and, holding no memory of its own, answers no chunk.
    DynamicVBO::GetChunk(vertexStride, 0, indexSize, 0, topology, handle);
    handle->vbPtr = handle->ibPtr = nullptr;
    // Cleared before the size check, so that after a refusal a release sends nothing and only
    // frees the scratch.
    m_ChunkValid = false;
    // Multiplied in 64 bits: a stride of 65536 times 65536 vertices would come out as 0 in 32.
    const uint64_t vertexBytes = uint64_t(vertexStride) * vertexCount;
    const uint64_t indexBytes = uint64_t(indexSize) * indexCount;
    // The stream takes lengths as signed 32-bit values, so larger chunks could not be shipped.
    if (vertexBytes > uint64_t(INT32_MAX) || indexBytes > uint64_t(INT32_MAX))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Dynamic geometry chunk too large: %llu vertex bytes, %llu index bytes",
            (unsigned long long)vertexBytes, (unsigned long long)indexBytes);
        return false;
    }
    FreeScratch();
    if (vertexCount != 0)
    {
        m_VertexScratch.resize_uninitialized(size_t(vertexBytes));
        handle->vbPtr = m_VertexScratch.data();
    }
    if (indexCount != 0)
    {
        m_IndexScratch.resize_uninitialized(size_t(indexBytes));
        handle->ibPtr = m_IndexScratch.data();
    }
    // A kind that was not asked for counts as satisfied, so a chunk without indices is valid with
    // a null index pointer.
    m_ChunkValid = (vertexCount == 0 || handle->vbPtr != nullptr) && (indexCount == 0 || handle->ibPtr != nullptr);
    return m_ChunkValid;
}

// Clamps the counts to the scratch, then ships the used part. With 10 vertices of 12 bytes asked
// for, a release of 15 needs 180 bytes, more than the 120 held, and becomes 10.
void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    if (!Serializing())
    {
        if (DynamicVBO* real = Real())
            real->ReleaseChunk(handle, vertexCount, indexCount);
        return;
    }
    // Never more than the chunk held.
    if (m_VertexStride != 0 && uint64_t(vertexCount) * m_VertexStride > m_VertexScratch.size())
        vertexCount = uint32_t(m_VertexScratch.size() / m_VertexStride);
    if (m_IndexSize != 0 && uint64_t(indexCount) * m_IndexSize > m_IndexScratch.size())
        indexCount = uint32_t(m_IndexScratch.size() / m_IndexSize);
    m_WrittenVertexCount = vertexCount;
    m_WrittenIndexCount = indexCount;
    // Remembered before the flag is cleared, so a second release of the same chunk sends nothing.
    const bool hadChunk = m_ChunkValid;
    m_ChunkValid = false;
    if (!hadChunk || vertexCount == 0 || (indexCount == 0 && !m_IndexScratch.empty()))
    {
        // Nothing reaches the render thread, so neither may a draw of it.
        m_WrittenVertexCount = 0;
        FreeScratch();
        return;
    }
    GfxCommandWriter writer(m_Client.GetCurrentStream());
    writer.WriteCommand(kGfxCommandReleaseDynamicChunk);
    writer.WriteRecord(GfxCmdReleaseDynamicChunk{ m_VertexStride, m_IndexSize, vertexCount, indexCount, uint32_t(m_Topology), 0, handle });
    ThreadedStreamBuffer& stream = *writer.GetStream();
    // The narrowing is harmless: the clamped counts keep the product within the scratch size,
    // which GetChunk limited to 31 bits.
    stream.WriteChunked(m_VertexScratch.data(), int32_t(vertexCount * m_VertexStride), false, 4, kGfxStreamChunkSize);
    // Indices follow the vertices only when there are some; the counts in the record tell the
    // reader what to expect.
    if (indexCount != 0)
        stream.WriteChunked(m_IndexScratch.data(), int32_t(indexCount * m_IndexSize), false, 4, kGfxStreamChunkSize);
    writer.Publish();
    FreeScratch();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
    uint32_t vertexStride)
{
    if (!Serializing())
    {
        if (DynamicVBO* real = Real())
            real->DrawChunk(handle, declaration, ranges, rangeCount, vertexStride);
        return;
    }
    // Runs even when the draw is then dropped.
    m_Client.BeforeDrawCall();
    // Without ranges the draw covers what was last released. A negative count is set to 0 here, as
    // it would otherwise turn into a huge unsigned count in the record.
    if (ranges == nullptr || rangeCount <= 0)
    {
        if (m_WrittenVertexCount == 0)
            return;
        ranges = nullptr;
        rangeCount = 0;
    }
    else if (ranges[0].vertexCount == 0)
    {
        return;
    }
    GfxCommandWriter writer(m_Client.GetCurrentStream());
    writer.WriteCommand(kGfxCommandDrawDynamicChunk);
    // Only the declaration's address travels, so the object must still exist when the render
    // thread performs the draw.
    writer.WriteRecord(GfxCmdDrawDynamicChunk{ reinterpret_cast<uintptr_t>(declaration), handle, uint32_t(rangeCount), vertexStride });
    writer.WriteArray(ranges, size_t(rangeCount) * sizeof(DrawBuffersRange), 4);
    writer.Publish();
}

void ThreadedDynamicVBO::NewFrame(uint32_t frame)
{
    if (!Serializing())
    {
        if (DynamicVBO* real = Real())
            real->NewFrame(frame);
        return;
    }
    // Only the base's own frame bookkeeping advances here; no command is written.
    DynamicVBO::NewFrame(frame);
}
