#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "Runtime/Threads/Mutex.h"

class MTLBuffer;

// One MTLBuffer of a scratch ring and how far it has been filled.
struct ScratchBufferRecord
{
    int32_t kind = 0;
    std::shared_ptr<MTLBuffer> buffer;
    int32_t frame = 0;           // MetalFrameIndex when it became current
    uint32_t flushedOffset = 0;  // written up to here when last flushed or retired
    uint32_t writeOffset = 0;
    uint32_t length = 0;
    uint8_t* contents = nullptr;
};

// What one allocation got: the buffer (held), its contents, and where the allocation sits.
struct ScratchAllocation
{
    std::shared_ptr<MTLBuffer> buffer;
    uint8_t* contents = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t frame = 0;          // MetalFrameIndex of the allocation, or of the last use
};

// A ring of shared-storage buffers that per-frame data is bump-allocated from. A buffer is
// reused only once the GPU has completed the frame that last wrote it (its frame is below
// MetalCompletedFrameIndex); the ring grows on demand up to maxBuffers and is trimmed back when
// buffers stay idle. Labels read "ScratchBuffer<kind>_<n>".
class MetalScratchBuffer
{
public:
    MetalScratchBuffer(int32_t kind, uint32_t minBufferSize, uint32_t maxBuffers, uint32_t minKeptBuffers);
    virtual ~MetalScratchBuffer();

    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // Contents at the allocation, or null when no buffer can hold the size (out is then left
    // untouched). Alignment 0 means none; out may be null.
    uint8_t* Allocate(uint64_t size, uint32_t alignment, ScratchAllocation* out);
    // Once per frame; further calls in the same frame do nothing. Runs the trim every 60 frames.
    void NewFrame();
    // Marks the current buffer written up to its write offset.
    void Flush();
    // Frees the queue; a current buffer the GPU may still use goes to the retired list.
    void Reset();

    size_t QueuedCount() const { return m_Queue.size(); }
    const ScratchBufferRecord* Current() const { return m_Current; }
    int32_t TargetQueued() const { return m_TargetQueued; }

private:
    bool NewBuffer(uint64_t size);
    bool CreateBuffer(ScratchBufferRecord& record, uint64_t size);
    void Trim();
    static void ReleaseRecord(ScratchBufferRecord* record);

    int32_t m_Kind;
    int32_t m_LabelCounter = -1;
    int32_t m_LastFrame = -1;
    uint32_t m_MinBufferSize;
    uint32_t m_MaxBuffers;
    uint32_t m_MinKeptBuffers;
    int32_t m_TargetQueued = 0;
    uint32_t m_WindowFrames = 0;
    uint32_t m_WindowBuffers = 0;
    uint32_t m_BuffersThisFrame = 0;
    uint32_t m_AverageBuffers = 0;
    double m_WindowStart = 0.0;
    int32_t m_MinFreeSeen = 0;
    int32_t m_FramesSinceTrim = 0;
    ScratchBufferRecord* m_Current = nullptr;
    std::deque<ScratchBufferRecord*> m_Queue;
    Mutex m_Lock;
};

// Records handed over by Reset while the GPU may still use them. With all, every record goes;
// otherwise, on frames whose index is a multiple of 10, the free ones.
void ReleaseRetiredScratchBuffers(bool all);
size_t GetRetiredScratchBufferCount();
