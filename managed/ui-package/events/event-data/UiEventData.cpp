/*
 * Binds an event record to the event system given to its constructor. The active module and the
 * selection are not stored in the record: each call asks that system, so a reused record answers
 * with the present state.
 */
#include "managed/ui-package/events/event-data/UiEventData.h"

#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/input-modules/UiInputModuleBase.h"

namespace VorelEngine::UI
{
void UiEventData::ctor(EventSystem* owner)
{
    // The base part is constructed before the owner is stored, as in a managed constructor chain.
    UiEventDataBase::ctor();
    m_OwnerSystem = owner;
}

UiInputModuleBase* UiEventData::GetActiveModule() { return m_OwnerSystem->GetActiveModule(); }
GameObject* UiEventData::GetSelectedObject() { return m_OwnerSystem->GetSelection(); }
// Passes this record along, so Select knows which event the change came with.
void UiEventData::SetSelectedObject(GameObject* value) { m_OwnerSystem->Select(value, this); }
}

using VorelEngine::UI::UiEventData;
using VorelEngine::UI::UiEventDataBase;

ORVANE_CLASS(UiEventData, "VorelEngine.EventSystems", "UiEventData", kUiModule, UiEventDataBase)
{
    ORVANE_FIELD(m_OwnerSystem, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_METHOD(".ctor", &UiEventData::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetOwnerSystem", &UiEventData::GetOwnerSystem, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetActiveModule", &UiEventData::GetActiveModule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetSelectedObject", &UiEventData::GetSelectedObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSelectedObject", &UiEventData::SetSelectedObject, kOrvaneInstance, kOrvaneNotVirtual);
}
