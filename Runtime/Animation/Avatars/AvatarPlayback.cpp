/*
 * Records animator memory frame by frame and seeks back to a recorded time. RecordFrame() clones
 * the avatar and controller memory into the playback's own allocator, with m_Start, m_End and
 * m_Cursor marking the oldest, newest and current frame; -1 in m_Start means nothing is recorded.
 * SetFrameCount() has to come first to choose the mode, and it drops the frames held so far.
 */
#include "Runtime/Animation/Avatars/AvatarPlayback.h"

#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Logging/LogSystem.h"

AvatarPlayback::AvatarPlayback(MemLabelId label) : m_Allocator(label)
{
}

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::FreeFrame(Frame& frame)
{
    m_Allocator.Deallocate(frame.avatar);
    m_Allocator.Deallocate(frame.controller);
    // Resetting the slot stops a later Clear() from freeing the same memory twice.
    frame = Frame();
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    // The indices named frames that are gone.
    m_Start = m_End = m_Cursor = -1;
}

void AvatarPlayback::SetFrameCount(int32_t capacity)
{
    Clear();
    // Anything below -1 becomes -1, which refuses recording; 0 lets the list grow, and a positive
    // count makes a ring of that size.
    m_Capacity = capacity < -1 ? -1 : capacity;
    if (m_Capacity > 0)
        m_Frames.resize_initialized(size_t(m_Capacity), Frame());
}

void AvatarPlayback::RecordFrame(const AvatarMemory& avatar, const ControllerMemory* controller, float timeStep)
{
    if (m_Capacity == -1)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Could not record Animator. Frame allocation has failed.");
        return;
    }
    Frame frame;
    // Times add up from the cursor's frame: three frames with a step of 0.1 are stamped 0, 0.1 and
    // 0.2.
    frame.time = m_Start != -1 ? m_Frames[m_Cursor].time + timeStep : 0.0f;
    uint64_t size = 0;
    frame.avatar = CloneAvatarMemory(avatar, m_Allocator, size);
    if (controller != nullptr)
        frame.controller = CloneControllerMemory(*controller, m_Allocator, size);

    const int32_t index = Next(m_Cursor);
    m_Cursor = index;
    // Either this is the first frame, or the ring has come round to its oldest one, which is about
    // to be overwritten, so the start moves on.
    if (m_Start == index || m_Start == -1)
        m_Start = Next(m_Start);
    m_End = index;
    if (m_Capacity == 0)
    {
        m_Frames.push_back(frame);
        return;
    }
    if (m_Frames.size() < size_t(m_Capacity))
        m_Frames.resize_initialized(size_t(m_Capacity), Frame());
    // The slot may hold an older recording whose clones would otherwise be lost.
    FreeFrame(m_Frames[index]);
    m_Frames[index] = frame;
}

float AvatarPlayback::SeekFrame(float time, AvatarMemory*& avatar, ControllerMemory*& controller)
{
    if (m_Start == -1)
        return 0.0f;
    int32_t chosen = m_End;
    for (int32_t index = m_Start, previous = -1;; previous = index, index = Next(index))
    {
        if (m_Frames[index].time > time)
        {
            chosen = previous != -1 ? previous : m_Start;
            break;
        }
        if (index == m_End)
            break;
    }
    m_Cursor = chosen;
    Frame& frame = m_Frames[chosen];
    avatar = frame.avatar;
    controller = frame.controller;
    if (frame.controller != nullptr)
    {
        // The controller rebuilds its graph for the restored states.
        for (uint32_t i = 0; i < frame.controller->m_StateMachineCount; ++i)
            if (StateMachineMemory* machine = frame.controller->m_StateMachineMemory[i].Get())
                machine->m_ResetPlayableGraph = true;
    }
    return frame.time;
}

float AvatarPlayback::CursorTime() const
{
    return m_Cursor != -1 ? m_Frames[m_Cursor].time : -1.0f;
}

float AvatarPlayback::EndTime() const
{
    return m_Cursor != -1 ? m_Frames[m_End].time : -1.0f;
}
