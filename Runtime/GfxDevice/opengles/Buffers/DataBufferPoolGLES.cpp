/*
 * Recycles GL buffers through two stores: a pending list for released buffers the GPU may still
 * read, and a free list per usage class sorted by size. Release picks the store, EndFrame moves
 * buffers from pending to free as the completed frame advances, and Acquire takes from the free
 * lists. A buffer in a caller's hands is in neither store, so Destroy does not reach it and its
 * holder must release it.
 */
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"

namespace
{
DataBufferPoolGLES* gProcessPool = nullptr;

// Frames a free buffer may stay idle; a buffer loses one frame of that per 6,000 bytes (at most 50).
const float kIdleFrameLimit = 59.0f;
const float kBytesPerIdleFrame = 6000.0f;
const float kMostSizeFrames = 50.0f;
}

DataBufferPoolGLES::~DataBufferPoolGLES()
{
    Destroy();
}

DataBufferPoolGLES& DataBufferPoolGLES::Get()
{
    if (gProcessPool == nullptr)
        gProcessPool = NewObjectWithLabel<DataBufferPoolGLES>(kMemGfxDevice);
    return *gProcessPool;
}

void DataBufferPoolGLES::DestroyProcessPool()
{
    DeleteObjectWithLabel(gProcessPool, kMemGfxDevice);
    gProcessPool = nullptr;
}

DataBufferGLES* DataBufferPoolGLES::Acquire(uint64_t size, uint32_t usage, bool clear)
{
    const bool randomWrite = usage == kBufferUsageGLESRandomWrite;
    if (usage < kBufferUsageGLESCount)
    {
        FreeList& free = m_Free[usage];
        const FreeList::iterator found = free.lower_bound(size);
        // A request for 100 bytes accepts up to 150; one for 10 accepts up to 64, since 15 is
        // below the minimum.
        const uint64_t limit = randomWrite ? size : std::max<uint64_t>(size * 3 / 2, kMinBufferSize);
        if (found != free.end() && found->first <= limit)
        {
            DataBufferGLES* buffer = found->second;
            free.erase(found);
            // Only the requested bytes are zeroed; a larger recycled buffer keeps its old contents
            // behind them.
            if (clear)
                GLApiLayer::Current()->ClearBuffer(buffer->GetBuffer(), buffer->GetUploadTarget(), 0, size);
            return buffer;
        }
    }
    const uint64_t newSize = randomWrite ? size : std::max<uint64_t>(size, kMinBufferSize);
    return NewObjectWithLabel<DataBufferGLES>(kMemGfxDevice, *this, newSize, usage, clear);
}

void DataBufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->IsInFlight())
        m_Pending.push_back(buffer);
    else if (buffer->GetUsage() < kBufferUsageGLESCount)
        m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
    else
        DeleteObjectWithLabel(buffer, kMemGfxDevice);
}

void DataBufferPoolGLES::RetireFences()
{
    const GLEntryPoints& gl = GLApiLayer::Current()->gl;
    if (gl.glClientWaitSync == nullptr || gl.glFenceSync == nullptr || gl.glDeleteSync == nullptr)
    {
        // Without sync objects the completed frame simply follows the current one, one step per
        // frame end.
        ++m_CompletedFrame;
        return;
    }
    size_t retired = 0;
    // The zero timeout polls without waiting. Fences are in frame order, so the first unsignalled
    // one ends the search.
    while (retired < m_Fences.size() && gl.glClientWaitSync(m_Fences[retired].sync, 0, 0) == GL_ALREADY_SIGNALED)
    {
        m_CompletedFrame = m_Fences[retired].frame;
        gl.glDeleteSync(m_Fences[retired].sync);
        ++retired;
    }
    m_Fences.erase(m_Fences.begin(), m_Fences.begin() + retired);
    // EndFrame has not advanced m_CurrentFrame yet, so the fence carries the number of the frame
    // whose commands it follows.
    m_Fences.push_back({gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
}

void DataBufferPoolGLES::EndFrame()
{
    GLApiLayer* layer = GLApiLayer::Current();
    if (layer != nullptr && layer->GetLevel() >= kGLESContextLevelES30)
        RetireFences();
    else
        ++m_CompletedFrame;
    ++m_CurrentFrame;

    for (size_t index = 0; index < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[index];
        if (buffer->IsInFlight())
        {
            ++index;
            continue;
        }
        // The last entry fills the gap, so index stays put to examine it next.
        m_Pending[index] = m_Pending.back();
        m_Pending.pop_back();
        m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
    }

    if (m_CurrentFrame % kCollectionInterval == 0)
        Collect();
}

void DataBufferPoolGLES::Collect()
{
    for (FreeList& free : m_Free)
    {
        for (FreeList::iterator it = free.begin(); it != free.end();)
        {
            DataBufferGLES* buffer = it->second;
            const float idleFrames = float(m_CurrentFrame - buffer->GetLastUseFrame());
            const float sizeFrames = std::min(float(buffer->GetSize()) / kBytesPerIdleFrame, kMostSizeFrames);
            // 6,000 bytes cost one frame, so that buffer goes at 58 idle frames; from 300,000
            // bytes up the cost is capped at 50 and 9 idle frames suffice.
            if (idleFrames + sizeFrames >= kIdleFrameLimit && !buffer->IsInFlight())
            {
                DeleteObjectWithLabel(buffer, kMemGfxDevice);
                it = free.erase(it);
            }
            else
                ++it;
        }
    }
}

void DataBufferPoolGLES::Destroy()
{
    for (DataBufferGLES* buffer : m_Pending)
        DeleteObjectWithLabel(buffer, kMemGfxDevice);
    m_Pending.clear();
    for (FreeList& free : m_Free)
    {
        for (const auto& entry : free)
            DeleteObjectWithLabel(entry.second, kMemGfxDevice);
        free.clear();
    }
    GLApiLayer* layer = GLApiLayer::Current();
    for (const Fence& fence : m_Fences)
    {
        // There may be no current layer at teardown; the fences are then just forgotten.
        if (layer != nullptr && layer->gl.glDeleteSync)
            layer->gl.glDeleteSync(fence.sync);
    }
    m_Fences.clear();
}
