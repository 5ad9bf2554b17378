#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

// The GUI elements that layers draw: their instance ids in ascending order, and the additions
// and removals asked for since the last layer render, applied in order by the next one. Main
// thread only.
class GUIElementRegistry
{
public:
    void RequestAdd(InstanceID element) { m_Pending.push_back({ true, element }); }
    void RequestRemove(InstanceID element) { m_Pending.push_back({ false, element }); }
    void ApplyPending();
    // Ascending; ids may no longer resolve.
    const dynamic_array<InstanceID>& GetElements() const { return m_Elements; }

private:
    struct Request
    {
        bool add;
        InstanceID element;
    };
    dynamic_array<InstanceID> m_Elements {kMemRenderer};
    dynamic_array<Request> m_Pending {kMemRenderer};
};

// Made by the GUI layer's class initialisation, destroyed by its cleanup; null outside.
GUIElementRegistry* GetGUIElementRegistry();
void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();
