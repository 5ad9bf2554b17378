/*
 * Hands out pieces of CPU-visible Metal buffers by advancing a write offset, and recycles whole
 * buffers by frame index. Allocate serves from the current buffer and calls NewBuffer when that
 * one is missing, full or from an earlier frame; NewBuffer queues it and reuses, adds or replaces
 * a record. NewFrame turns the number of buffers taken per frame into the queue length that reuse
 * and Trim aim for. Records that Reset cannot free yet go to one list shared by all rings, emptied
 * by ReleaseRetiredScratchBuffers.
 */
#include "Runtime/GfxDevice/metal/Resources/MetalScratchBuffer.h"

#include <algorithm>
#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// The largest power of two that 32 bits hold. A larger size would round up to 1ull << 32, which a
// record's length cannot store.
const uint64_t kLargestBufferLength = 1ull << 31;

// Shared by all rings, so it has its own lock. Reset takes it while holding a ring's lock; the
// functions at the end of the file take only this one, which keeps the lock order one way.
struct RetiredRecords
{
    Mutex lock;
    std::vector<ScratchBufferRecord*> records;
};

RetiredRecords& GetRetiredRecords()
{
    static RetiredRecords s_Retired;
    return s_Retired;
}

bool IsFree(const ScratchBufferRecord& record)
{
    // Strictly below: a buffer that became current in frame 5 is free once the completed index is
    // 6, not at 5.
    return uint32_t(record.frame) < MetalCompletedFrameIndex.load(std::memory_order_relaxed);
}

uint32_t CurrentFrame()
{
    return MetalFrameIndex.load(std::memory_order_relaxed);
}
}

MetalScratchBuffer::MetalScratchBuffer(int32_t kind, uint32_t minBufferSize, uint32_t maxBuffers, uint32_t minKeptBuffers)
    : m_Kind(kind)
    , m_MinBufferSize(minBufferSize)
    , m_MaxBuffers(maxBuffers)
    , m_MinKeptBuffers(minKeptBuffers)
    , m_WindowStart(GetSecondsSinceStart())
{
    // Also raises m_MinFreeSeen to maxBuffers; left at 0, it would make the first Trim release
    // nothing.
    Reset();
}

MetalScratchBuffer::~MetalScratchBuffer()
{
    Reset();
}

uint8_t* MetalScratchBuffer::Allocate(uint64_t size, uint32_t alignment, ScratchAllocation* out)
{
    ScopedMutexLock hold(m_Lock);
    // Divides rather than masks, so the alignment need not be a power of two. Offset 100 with
    // alignment 16 gives (100 + 15) / 16 * 16 = 112.
    auto alignedOffset = [&]() -> uint64_t {
        const uint64_t offset = m_Current != nullptr ? m_Current->writeOffset : 0;
        return alignment != 0 ? (offset + alignment - 1) / alignment * alignment : offset;
    };
    uint64_t offset = alignedOffset();
    // A buffer serves a single frame, because its one frame number decides when it is free again.
    // Even a nearly empty one is left behind when the index changes.
    if (m_Current == nullptr || uint32_t(m_Current->frame) != CurrentFrame() || offset + size > m_Current->length)
    {
        if (!NewBuffer(size))
            return nullptr;
        offset = alignedOffset();
    }
    if (offset + size > m_Current->length)
        return nullptr;
    if (out != nullptr)
    {
        out->buffer = m_Current->buffer;
        out->contents = m_Current->contents;
        out->offset = uint32_t(offset);
        out->size = uint32_t(size);
        out->frame = CurrentFrame();
    }
    m_Current->writeOffset = uint32_t(offset + size);
    return m_Current->contents + offset;
}

bool MetalScratchBuffer::NewBuffer(uint64_t size)
{
    // Queueing the current buffer first makes the count below cover the whole ring, and keeps the
    // oldest at the front. A later failure does not undo it: the ring then has no current buffer,
    // and the next Allocate comes here again.
    if (m_Current != nullptr)
    {
        m_Current->flushedOffset = m_Current->writeOffset;
        m_Queue.push_back(m_Current);
        m_Current = nullptr;
    }
    const size_t queued = m_Queue.size();
    ScratchBufferRecord* taken = nullptr;
    // Below the target, a free front buffer is passed over while the ring may still grow. A target
    // of 0, before any average exists, allows reuse at once.
    if ((m_TargetQueued == 0 || queued >= size_t(m_TargetQueued)) && !m_Queue.empty() && IsFree(*m_Queue.front()))
    {
        taken = m_Queue.front();
        m_Queue.pop_front();
        taken->flushedOffset = taken->writeOffset = 0;
    }
    ScratchBufferRecord* record = taken;
    if (taken == nullptr || taken->length < size)
    {
        if (taken == nullptr && queued < m_MaxBuffers)
        {
            record = NewObjectWithLabel<ScratchBufferRecord>(kMemGfxDevice);
            record->kind = m_Kind;
        }
        else if (taken == nullptr)
        {
            // The ring is full of buffers the GPU may still read: the oldest is made anew.
            record = m_Queue.front();
            m_Queue.pop_front();
        }
        if (!CreateBuffer(*record, size))
        {
            ReleaseRecord(record);
            return false;
        }
    }
    m_Current = record;
    m_Current->flushedOffset = m_Current->writeOffset = 0;
    m_Current->frame = int32_t(CurrentFrame());
    ++m_BuffersThisFrame;
    return true;
}

bool MetalScratchBuffer::CreateBuffer(ScratchBufferRecord& record, uint64_t size)
{
    // Drops only the record's own reference; a ScratchAllocation that holds the buffer keeps it
    // alive.
    record.buffer.reset();
    record.contents = nullptr;
    record.length = 0;
    const uint64_t length = size <= m_MinBufferSize ? m_MinBufferSize : (size <= kLargestBufferLength ? NextPowerOfTwo(uint32_t(size)) : 0);
    MTLDevice* device = GetMetalDevice();
    if (length == 0 || device == nullptr)
        return false;
    record.buffer = device->NewBuffer(length, MTLResourceStorageModeShared);
    if (record.buffer == nullptr)
        return false;
    ++m_LabelCounter;
    record.buffer->SetLabel(FormatString("ScratchBuffer%d_%i", m_Kind, m_LabelCounter).c_str());
    record.length = uint32_t(record.buffer->Length());
    record.contents = record.buffer->Contents();
    return true;
}

void MetalScratchBuffer::NewFrame()
{
    const int32_t frame = int32_t(CurrentFrame());
    if (m_LastFrame == frame)
        return;
    m_LastFrame = frame;
    const double now = GetSecondsSinceStart();
    if (now - m_WindowStart >= 10.0)
    {
        m_WindowStart = now;
        m_WindowFrames = m_WindowBuffers = 0;
    }
    // Frames that took no buffer are left out, so idling does not lower the target. The division
    // rounds down: 5 buffers over 3 frames average 1, for a target of 3.
    if (m_BuffersThisFrame != 0)
    {
        ++m_WindowFrames;
        m_WindowBuffers += m_BuffersThisFrame;
        m_BuffersThisFrame = 0;
        m_AverageBuffers = m_WindowBuffers / m_WindowFrames;
        m_TargetQueued = int32_t(3 * m_AverageBuffers);
    }
    if (++m_FramesSinceTrim >= 60)
        Trim();
}

void MetalScratchBuffer::Trim()
{
    ScopedMutexLock hold(m_Lock);
    const int32_t free = int32_t(std::count_if(m_Queue.begin(), m_Queue.end(), [](const ScratchBufferRecord* record) { return IsFree(*record); }));
    // Each trim ends by setting m_MinFreeSeen back to maxBuffers, so this is the present free
    // count, capped at maxBuffers.
    m_MinFreeSeen = std::min(m_MinFreeSeen, free);
    if (m_MinFreeSeen > 1)
    {
        // With 10 free, (10 - 1) / 3 = 3 are released; with 2 free the division gives 0, and one
        // still goes.
        int32_t release = std::max(1, (m_MinFreeSeen - 1) / 3);
        for (auto at = m_Queue.begin(); at != m_Queue.end() && release > 0;)
        {
            const size_t length = m_Queue.size();
            if (length <= m_MinKeptBuffers || (m_TargetQueued != 0 && length <= size_t(m_TargetQueued)))
                break;
            if (!IsFree(**at))
            {
                ++at;
                continue;
            }
            ReleaseRecord(*at);
            at = m_Queue.erase(at);
            --release;
        }
    }
    m_MinFreeSeen = int32_t(m_MaxBuffers);
    m_FramesSinceTrim = 0;
}

void MetalScratchBuffer::Flush()
{
    ScopedMutexLock hold(m_Lock);
    // Only a mark: later allocations continue from writeOffset in the same buffer.
    if (m_Current != nullptr)
        m_Current->flushedOffset = m_Current->writeOffset;
}

void MetalScratchBuffer::Reset()
{
    ScopedMutexLock hold(m_Lock);
    for (ScratchBufferRecord* record : m_Queue)
        ReleaseRecord(record);
    m_Queue.clear();
    if (m_Current != nullptr)
    {
        if (IsFree(*m_Current))
        {
            ReleaseRecord(m_Current);
        }
        else
        {
            RetiredRecords& retired = GetRetiredRecords();
            ScopedMutexLock holdRetired(retired.lock);
            retired.records.push_back(m_Current);
        }
        m_Current = nullptr;
    }
    m_MinFreeSeen = int32_t(m_MaxBuffers);
    m_FramesSinceTrim = 0;
}

void MetalScratchBuffer::ReleaseRecord(ScratchBufferRecord* record)
{
    DeleteObjectWithLabel(record, kMemGfxDevice);
}

void ReleaseRetiredScratchBuffers(bool all)
{
    if (!all && CurrentFrame() % 10 != 0)
        return;
    RetiredRecords& retired = GetRetiredRecords();
    ScopedMutexLock hold(retired.lock);
    // The predicate runs once per element, so no record is deleted twice. The pointers left in the
    // tail may be stale; erase drops them without following them.
    auto released = std::remove_if(retired.records.begin(), retired.records.end(), [all](ScratchBufferRecord* record) {
        if (!all && !IsFree(*record))
            return false;
        DeleteObjectWithLabel(record, kMemGfxDevice);
        return true;
    });
    retired.records.erase(released, retired.records.end());
}

size_t GetRetiredScratchBufferCount()
{
    RetiredRecords& retired = GetRetiredRecords();
    ScopedMutexLock hold(retired.lock);
    return retired.records.size();
}
