#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"

// Hands out GL buffers by usage class and size and takes them back. A released buffer is reused
// only after the GPU has finished the frames that used it, known from fences (or, at ES 2.0, from
// a fixed lag of four frames); idle buffers are destroyed every tenth frame, large ones sooner.
// Render thread only.
class DataBufferPoolGLES
{
public:
    enum { kMinBufferSize = 64, kFirstFrame = 4, kCollectionInterval = 10 };

    DataBufferPoolGLES() = default;
    ~DataBufferPoolGLES();

    DataBufferPoolGLES(const DataBufferPoolGLES&) = delete;
    DataBufferPoolGLES& operator=(const DataBufferPoolGLES&) = delete;

    // The process pool, created on first use; DestroyProcessPool frees it with its buffers.
    static DataBufferPoolGLES& Get();
    static void DestroyProcessPool();

    // The smallest free buffer of the class that holds size bytes and is at most half as large
    // again (at least 64 bytes; exactly the size for random-write buffers), else a new one.
    DataBufferGLES* Acquire(uint64_t size, uint32_t usage, bool clear);
    void Release(DataBufferGLES* buffer);
    // Once per presented frame: retires finished fences, advances the frame, frees buffers the
    // GPU is done with and, every tenth frame, destroys idle ones.
    void EndFrame();
    // Destroys every pending and free buffer and the fences.
    void Destroy();

    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    size_t GetFreeCount(uint32_t usage) const { return usage < kBufferUsageGLESCount ? m_Free[usage].size() : 0; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    typedef std::multimap<uint64_t, DataBufferGLES*, std::less<uint64_t>,
        stl_allocator<std::pair<const uint64_t, DataBufferGLES*>, kMemGfxDevice> > FreeList;
    struct Fence { GLsync sync; uint32_t frame; };

    void RetireFences();
    void Collect();

    uint32_t m_CurrentFrame = kFirstFrame;
    uint32_t m_CompletedFrame = 0;
    dynamic_array<DataBufferGLES*> m_Pending{kMemGfxDevice};
    FreeList m_Free[kBufferUsageGLESCount];
    dynamic_array<Fence> m_Fences{kMemGfxDevice};
};
