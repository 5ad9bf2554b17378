/*
 * Implements the GUI event queue on a deque and holds the one shared instance, which is made on
 * demand.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
LazyGlobal<GUIEventManager> s_GUIEventManager(kMemInput, 16, "Managers", "GUIEventManager");
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& event)
{
    if (m_Events.empty())
        return false;
    event = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::Erase(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Events.size())
        return;
    m_Events.erase(m_Events.begin() + index);
}

// Searches from the back, so the first match is the newest. The pointer refers to the queued event
// itself and dangles once that event is popped, erased or cleared.
InputEvent* GUIEventManager::FindLastForDisplay(int32_t displayIndex)
{
    for (auto event = m_Events.rbegin(); event != m_Events.rend(); ++event)
    {
        if (event->displayIndex == displayIndex)
            return &*event;
    }
    return nullptr;
}

GUIEventManager& GetGUIEventManager()
{
    return *s_GUIEventManager.Create();
}
