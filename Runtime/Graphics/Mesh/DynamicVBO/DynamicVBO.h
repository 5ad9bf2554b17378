#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class GfxDevice;
class VertexDeclaration;
struct DrawBuffersRange;

// The caller's record of one chunk of dynamic geometry. Valid while its frame word names the
// current frame of its side; GetChunk renews a stale one.
struct DynamicVBOChunkHandle
{
    enum : uint32_t
    {
        kInvalidChunk = 0xFFFFFFFFu,
        kRenderThreadFrameBit = 0x80000000u,
    };

    void* vbPtr = nullptr;               // where the vertices go
    void* ibPtr = nullptr;               // where the indices go, null without indices
    uint32_t chunkId = kInvalidChunk;    // index of the chunk within its frame
    uint32_t frameWord = 0;              // frame number; bit 31 for render-thread handles
    void* reserved = nullptr;

    void Reset() { *this = DynamicVBOChunkHandle(); }
};

// What a chunk was asked for, then what it holds after release. A back end keeps one per chunk.
struct DynamicVBOChunkInfo
{
    bool hasIndices = false;
    uint32_t vertexStride = 0;
    uint32_t indexSize = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1;
};

// Per-frame vertex and index memory for geometry the CPU writes every frame: ask for a chunk,
// write into it, release it with the counts written and draw it, all within one frame. This
// base hands out the handles, emulates quads with triangle indices and builds draw ranges; a
// back end provides the memory and the draw. Used by one thread per frame.
class DynamicVBO
{
public:
    // device: the one whose pending geometry jobs are finished before a chunk is handed out or
    // drawn, so a job still filling its chunk never shares memory with the next one; may be null.
    // renderThread: handles use the render thread's counter and frame number.
    explicit DynamicVBO(GfxDevice* device = nullptr, bool renderThread = false);
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Memory for vertexCount vertices and indexCount indices of indexSize bytes, written into the
    // handle. Quads are drawn as triangles unless the device has quads: their indices (or none)
    // are collected here and expanded on release, and only 2-byte indices are accepted. False
    // when the memory cannot be had; the handle's pointers are then null.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle* handle);
    // The counts actually written, at most those asked for.
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount);
    // Draws the released chunk: the ranges given (relative to the chunk), or one range covering it.
    // The vertices are read with vertexStride, 0 for the one the chunk was asked with: a chunk may
    // hold parts of other strides, each starting at a multiple of its own from the chunk's start.
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount,
        uint32_t vertexStride = 0);
    // Start of the render thread's frame `frame`.
    virtual void NewFrame(uint32_t frame);

    bool GetChunk16(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle* handle)
    {
        return GetChunk(vertexStride, vertexCount, 2, indexCount, topology, handle);
    }
    bool IsHandleValid(const DynamicVBOChunkHandle& handle) const;
    // Gives a stale or unused handle a new id and frame word of this object's side, as GetChunk
    // does first; a valid one is kept.
    void ReserveHandle(DynamicVBOChunkHandle& handle) const
    {
        if (!IsHandleValid(handle))
            RenewHandle(handle);
    }
    bool IsRenderThread() const { return m_RenderThread; }

protected:
    // The back end's record of the handle's chunk, made when `create` is set; null in the base.
    virtual DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create) { (void)handle; (void)create; return nullptr; }
    // Write memory for the chunk, or null.
    virtual void* AllocateVB(uint32_t bytes, const DynamicVBOChunkHandle& handle) { (void)bytes; (void)handle; return nullptr; }
    virtual void* AllocateIB(uint32_t bytes, const DynamicVBOChunkHandle& handle) { (void)bytes; (void)handle; return nullptr; }
    virtual void DrawChunkInternal(const DynamicVBOChunkHandle& handle, VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount, uint32_t vertexStride, int32_t topology)
    {
        (void)handle; (void)declaration; (void)ranges; (void)rangeCount; (void)vertexStride; (void)topology;
    }
    virtual void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) { (void)handle; (void)vertexCount; (void)indexCount; }

private:
    void RenewHandle(DynamicVBOChunkHandle& handle) const;
    void ExpandQuads(DynamicVBOChunkHandle& handle, DynamicVBOChunkInfo& info);
    void FinishPendingGeometryJobs() const;

    GfxDevice* m_JobDevice;                  // may be null
    dynamic_array<uint16_t> m_QuadIndices;   // quad indices collected until release
    bool m_RenderThread;
};

// Which of a back end's three chunk tables holds the handle's chunk: 0 and 1 the main thread's by
// frame parity, 2 the render thread's.
inline int32_t GetDynamicVBOChunkTable(const DynamicVBOChunkHandle& handle)
{
    if (handle.frameWord & DynamicVBOChunkHandle::kRenderThreadFrameBit)
        return 2;
    return int32_t(handle.frameWord & 1);
}

// Starts the main thread's next dynamic-geometry frame and returns its number; handles made
// before it become stale.
uint32_t DynamicVBOAdvanceFrame();
// The current frame number of a side, as handles of that side carry it.
uint32_t GetDynamicVBOFrameWord(bool renderThread);
