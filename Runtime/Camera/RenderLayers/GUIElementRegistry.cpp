/*
 * Owns the single registry and merges queued requests into its sorted id list.
 */
#include "Runtime/Camera/RenderLayers/GUIElementRegistry.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"

namespace
{
GUIElementRegistry* s_Registry = nullptr;
}

void GUIElementRegistry::ApplyPending()
{
    for (const Request& request : m_Pending)
    {
        // The binary search relies on ascending order, and inserting at the found place keeps it.
        // A repeated add or the removal of an absent id changes nothing.
        InstanceID* place = std::lower_bound(m_Elements.begin(), m_Elements.end(), request.element);
        const bool present = place != m_Elements.end() && *place == request.element;
        if (request.add && !present)
            m_Elements.insert(place, request.element);
        else if (!request.add && present)
            m_Elements.erase(place);
    }
    m_Pending.clear();
}

GUIElementRegistry* GetGUIElementRegistry()
{
    return s_Registry;
}

void CreateGUIElementRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = NewObjectWithLabel<GUIElementRegistry>(kMemRenderer);
}

void DestroyGUIElementRegistry()
{
    DeleteObjectWithLabel(s_Registry, kMemRenderer);
    // Cleared so that getters return null and a later create makes a new registry.
    s_Registry = nullptr;
}
