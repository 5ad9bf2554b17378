/*
 * Manages the life of dynamic geometry chunks within a frame, while a back end supplies memory and
 * drawing through virtual hooks. A chunk goes through GetChunk, is filled by the caller, then
 * passes ReleaseChunk and DrawChunk. Two file-level counters, one per side, are shared by all
 * DynamicVBO objects; moving a side's frame number on is what makes its older handles stale.
 * DynamicVBOAdvanceFrame does so for the main thread and NewFrame for the render thread.
 */
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

#include <atomic>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The chunk counter and frame number of one side (main thread or render thread).
struct DynamicVBOFrameCounter
{
    // Relaxed atomics suffice for unique ids and whole reads, but they order no other memory:
    // chunk contents need their own synchronisation.
    std::atomic<uint32_t> chunks{0};
    std::atomic<uint32_t> frame{0};
};

DynamicVBOFrameCounter s_MainFrame;
DynamicVBOFrameCounter s_RenderFrame;

DynamicVBOFrameCounter& GetCounter(bool renderThread)
{
    return renderThread ? s_RenderFrame : s_MainFrame;
}
}

// Bit 31 keeps the sides apart: frame 5 is 5 on the main thread and 0x80000005 on the render
// thread, so a handle of one side never matches the other.
uint32_t GetDynamicVBOFrameWord(bool renderThread)
{
    const uint32_t frame = GetCounter(renderThread).frame.load(std::memory_order_relaxed);
    return renderThread ? (frame | DynamicVBOChunkHandle::kRenderThreadFrameBit) : (frame & ~DynamicVBOChunkHandle::kRenderThreadFrameBit);
}

uint32_t DynamicVBOAdvanceFrame()
{
    s_MainFrame.chunks.store(0, std::memory_order_relaxed);
    // fetch_add returns the old number, hence the + 1.
    return s_MainFrame.frame.fetch_add(1, std::memory_order_relaxed) + 1;
}

DynamicVBO::DynamicVBO(GfxDevice* device, bool renderThread)
    : m_JobDevice(device)
    , m_QuadIndices(kMemTempAlloc)
    , m_RenderThread(renderThread)
{
}

bool DynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& handle) const
{
    // The id has to be checked too: a default handle has frame word 0, which matches the main side
    // until its first advance.
    return handle.chunkId != DynamicVBOChunkHandle::kInvalidChunk && handle.frameWord == GetDynamicVBOFrameWord(m_RenderThread);
}

void DynamicVBO::RenewHandle(DynamicVBOChunkHandle& handle) const
{
    handle.chunkId = GetCounter(m_RenderThread).chunks.fetch_add(1, std::memory_order_relaxed);
    handle.frameWord = GetDynamicVBOFrameWord(m_RenderThread);
}

void DynamicVBO::FinishPendingGeometryJobs() const
{
    if (m_JobDevice != nullptr)
        m_JobDevice->FinishGeometryJobs();
}

bool DynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle* handle)
{
    FinishPendingGeometryJobs();
    handle->vbPtr = nullptr;
    handle->ibPtr = nullptr;
    ReserveHandle(*handle);
    DynamicVBOChunkInfo* info = GetChunkInfo(*handle, true);
    if (info == nullptr)
        return false;
    info->hasIndices = indexCount != 0;
    info->vertexStride = vertexStride;
    info->indexSize = indexSize;
    info->vertexCount = vertexCount;
    info->indexCount = indexCount;
    info->topology = topology;

    const bool quadsEmulated = topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads;
    // The collecting buffer holds 16-bit indices. The size must be 2 even for quads without
    // indices.
    bool granted = !(quadsEmulated && indexSize != 2);
    if (granted && quadsEmulated)
    {
        // The object has one such buffer, so an emulated quad chunk must be released before the
        // next is requested, or its indices are overwritten.
        m_QuadIndices.resize_uninitialized(indexCount);
        handle->ibPtr = indexCount != 0 ? m_QuadIndices.data() : nullptr;
    }
    if (granted && uint64_t(vertexStride) * vertexCount != 0)
    {
        handle->vbPtr = AllocateVB(vertexStride * vertexCount, *handle);
        granted = handle->vbPtr != nullptr;
    }
    if (granted && !quadsEmulated && uint64_t(indexSize) * indexCount != 0)
    {
        handle->ibPtr = AllocateIB(indexSize * indexCount, *handle);
        granted = handle->ibPtr != nullptr;
    }
    if (!granted)
    {
        // Zero counts make a later DrawChunk with this handle return early, and the back end is
        // still told to close the chunk.
        info->vertexCount = 0;
        info->indexCount = 0;
        ReleaseChunkInternal(*handle, 0, 0);
        handle->vbPtr = nullptr;
        handle->ibPtr = nullptr;
        return false;
    }
    return true;
}

void DynamicVBO::ExpandQuads(DynamicVBOChunkHandle& handle, DynamicVBOChunkInfo& info)
{
    // Incomplete quads are dropped: 10 corners become 8, which give 12 triangle indices.
    const uint32_t corners = (info.hasIndices ? info.indexCount : info.vertexCount) / 4 * 4;
    const uint32_t triangleIndices = corners / 4 * 6;
    uint16_t* triangles = corners >= 4 ? static_cast<uint16_t*>(AllocateIB(triangleIndices * 2, handle)) : nullptr;
    const bool expanded = triangles != nullptr || corners == 0;
    for (uint32_t quad = 0; triangles != nullptr && quad < corners; quad += 4)
    {
        uint16_t a = static_cast<uint16_t>(quad), b = static_cast<uint16_t>(quad + 1), c = static_cast<uint16_t>(quad + 2), d = static_cast<uint16_t>(quad + 3);
        if (info.hasIndices)
        {
            a = m_QuadIndices[quad];
            b = m_QuadIndices[quad + 1];
            c = m_QuadIndices[quad + 2];
            d = m_QuadIndices[quad + 3];
        }
        // Both triangles share the diagonal a-c and keep the quad's winding: corners 0, 1, 2, 3
        // give 0, 1, 2 and 0, 2, 3.
        const uint16_t pair[6] = {a, b, c, a, c, d};
        for (uint16_t index : pair)
            *triangles++ = index;
    }
    m_QuadIndices.resize_uninitialized(0);
    // The record now describes triangles, so a repeated release does not expand again. If index
    // memory was refused, hasIndices with a count of 0 makes DrawChunk skip the chunk.
    info.topology = kPrimitiveTriangles;
    info.hasIndices = true;
    info.indexSize = 2;
    info.indexCount = expanded ? triangleIndices : 0;
    handle.ibPtr = nullptr;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    DynamicVBOChunkInfo* info = IsHandleValid(handle) ? GetChunkInfo(handle, false) : nullptr;
    if (info == nullptr)
        return;
    info->vertexCount = vertexCount < info->vertexCount ? vertexCount : info->vertexCount;
    info->indexCount = indexCount < info->indexCount ? indexCount : info->indexCount;
    // Expansion comes after the counts are capped and before the back end's release, which must
    // receive the triangle index count.
    if (info->topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads)
        ExpandQuads(handle, *info);
    ReleaseChunkInternal(handle, info->vertexCount, info->indexCount);
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
    uint32_t vertexStride)
{
    FinishPendingGeometryJobs();
    if (!IsHandleValid(handle))
        return;
    DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr || info->vertexCount == 0 || (info->hasIndices && info->indexCount == 0))
        return;
    const uint32_t stride = vertexStride != 0 ? vertexStride : info->vertexStride;
    DrawBuffersRange whole;
    if (ranges == nullptr || rangeCount <= 0)
    {
        whole.topology = info->topology;
        whole.indexCount = info->hasIndices ? static_cast<int32_t>(info->indexCount) : 0;
        // Rescales the count when reading with another stride: 100 vertices of 32 bytes read at 16
        // bytes are 200.
        whole.vertexCount = stride != 0 ? static_cast<int32_t>(uint64_t(info->vertexCount) * info->vertexStride / stride) : 0;
        ranges = &whole;
        rangeCount = 1;
    }
    DrawChunkInternal(handle, declaration, ranges, rangeCount, stride, info->topology);
}

void DynamicVBO::NewFrame(uint32_t frame)
{
    s_RenderFrame.chunks.store(0, std::memory_order_relaxed);
    // Storing frame + 1 makes even frame 0 differ from the counter's initial 0, so handles made
    // before the first call go stale.
    s_RenderFrame.frame.store(frame + 1, std::memory_order_relaxed);
}
