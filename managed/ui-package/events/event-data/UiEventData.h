#pragma once
// The record every UI event passes: it knows the event system that made it.
#include "managed/ui-package/events/event-data/UiEventDataBase.h"

namespace VorelEngine
{
struct GameObject;
}

namespace VorelEngine::UI
{
struct EventSystem;
struct UiInputModuleBase;

struct UiEventData : UiEventDataBase
{
    EventSystem* m_OwnerSystem;     // set by the constructor; never changes

    void ctor(EventSystem* owner);

    EventSystem* GetOwnerSystem() { return m_OwnerSystem; }
    // The owner system's active module and selection; setting the selection goes through the
    // owner system's Select with this record.
    UiInputModuleBase* GetActiveModule();
    GameObject* GetSelectedObject();
    void SetSelectedObject(GameObject* value);
};
}
