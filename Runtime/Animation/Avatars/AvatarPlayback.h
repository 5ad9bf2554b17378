#pragma once

#include <cstdint>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Containers/DynamicArray.h"

struct AvatarMemory;
struct ControllerMemory;

// An animator's recorded frames: per frame a one-block copy of its avatar memory and, when a
// controller runs, of its controller memory, with a time stamp. Recording appends (or overwrites
// the oldest frame of a ring); playback seeks a frame by time. Main thread.
class AvatarPlayback
{
public:
    explicit AvatarPlayback(MemLabelId label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // -1: no storage (recording fails), 0: unbounded, n > 0: a ring of n frames, made as n
    // empty slots. Drops what was recorded.
    void SetFrameCount(int32_t capacity);
    // Copies the memories as a frame timed timeStep after the cursor frame (0 for the first).
    void RecordFrame(const AvatarMemory& avatar, const ControllerMemory* controller, float timeStep);
    // The last frame not later than time (the first when all are later), which becomes the
    // cursor; its copies are handed out (still owned here) with their state machines set to
    // rebuild their graphs. Its time, or 0 with the outputs untouched when empty.
    float SeekFrame(float time, AvatarMemory*& avatar, ControllerMemory*& controller);
    // −1 without a cursor.
    float CursorTime() const;
    float EndTime() const;
    // Frees every copy and forgets the frames.
    void Clear();

    int32_t GetStartIndex() const { return m_Start; }
    int32_t GetEndIndex() const { return m_End; }
    int32_t GetCursor() const { return m_Cursor; }
    int32_t GetCapacity() const { return m_Capacity; }
    size_t GetFrameSlotCount() const { return m_Frames.size(); }
    float GetFrameTime(int32_t index) const { return m_Frames[index].time; }
    bool HasFrameData(int32_t index) const { return m_Frames[index].avatar != nullptr; }

private:
    struct Frame
    {
        AvatarMemory* avatar = nullptr;
        ControllerMemory* controller = nullptr;   // may be null
        float time = 0.0f;
    };

    int32_t Next(int32_t index) const { return m_Capacity > 0 ? (index + 1) % m_Capacity : index + 1; }
    void FreeFrame(Frame& frame);

    dynamic_array<Frame> m_Frames { kMemAnimation };
    int32_t m_Capacity = -1;
    int32_t m_Start = -1;    // oldest frame
    int32_t m_End = -1;      // newest frame
    int32_t m_Cursor = -1;   // last recorded or sought
    anvora::memory::HeapAllocator m_Allocator;
};
