#pragma once

#include <cstdint>
#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Input/InputEvent.h"

// The first-in first-out queue of events for the immediate-mode GUI: the input side posts, the
// GUI and the managed Event API take, and the end of every frame clears what is left. Main
// thread only.
class GUIEventManager
{
public:
    // Appends a copy at the back.
    void QueueEvent(const InputEvent& event);
    // False, leaving event as it was, when the queue is empty; else moves the front event out.
    bool PopEvent(InputEvent& event);
    int32_t Size() const { return static_cast<int32_t>(m_Events.size()); }
    // The event index places from the front; index must be below Size.
    InputEvent& At(int32_t index) { return m_Events[static_cast<size_t>(index)]; }
    // Removes the event at index (later ones move up); an index outside the queue is ignored.
    void Erase(int32_t index);
    // The most recently queued event of that display, or null.
    InputEvent* FindLastForDisplay(int32_t displayIndex);
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent, stl_allocator<InputEvent, kMemInput> > m_Events;
};

// The process-wide queue, created on first use.
GUIEventManager& GetGUIEventManager();
