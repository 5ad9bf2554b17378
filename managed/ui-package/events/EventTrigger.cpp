#include "managed/ui-package/events/EventTrigger.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/events/EventRegistration.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiBeginDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiCancelReceiver.h"
#include "managed/ui-package/events/receivers/IUiDeselectReceiver.h"
#include "managed/ui-package/events/receivers/IUiDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiDropReceiver.h"
#include "managed/ui-package/events/receivers/IUiEndDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiMoveReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerDownReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerEnterReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerExitReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerUpReceiver.h"
#include "managed/ui-package/events/receivers/IUiPotentialDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiScrollReceiver.h"
#include "managed/ui-package/events/receivers/IUiSelectReceiver.h"
#include "managed/ui-package/events/receivers/IUiSubmitReceiver.h"
#include "managed/ui-package/events/receivers/IUiUpdateSelectedReceiver.h"

namespace VorelEngine::UI
{
void UiTriggerEntry::ctor()
{
    m_Kind = TriggerPointerClick;
    m_Response = OrvaneNew<UiTriggerCallback>();
    m_Response->ctor();
}

EventTrigger::EntryList* EventTrigger::get_triggers()
{
    if (m_Entries == nullptr)
        m_Entries = EntryList::New();
    return m_Entries;
}

void EventTrigger::FireEntries(UiTriggerKind kind, UiEventData* record)
{
    for (int32_t i = 0; i < get_triggers()->get_Count(); ++i)
    {
        UiTriggerEntry* entry = get_triggers()->get_Item(i);
        if (entry != nullptr && entry->m_Kind == kind && entry->m_Response != nullptr)
            entry->m_Response->Invoke(record);
    }
}

void EventTrigger::HandlePointerEnter(UiPointerEventData* record) { FireEntries(TriggerPointerEnter, record); }
void EventTrigger::HandlePointerExit(UiPointerEventData* record) { FireEntries(TriggerPointerExit, record); }
void EventTrigger::HandlePointerDown(UiPointerEventData* record) { FireEntries(TriggerPointerDown, record); }
void EventTrigger::HandlePointerUp(UiPointerEventData* record) { FireEntries(TriggerPointerUp, record); }
void EventTrigger::HandlePointerClick(UiPointerEventData* record) { FireEntries(TriggerPointerClick, record); }
void EventTrigger::HandlePotentialDrag(UiPointerEventData* record) { FireEntries(TriggerPotentialDrag, record); }
void EventTrigger::HandleBeginDrag(UiPointerEventData* record) { FireEntries(TriggerBeginDrag, record); }
void EventTrigger::HandleDrag(UiPointerEventData* record) { FireEntries(TriggerDrag, record); }
void EventTrigger::HandleEndDrag(UiPointerEventData* record) { FireEntries(TriggerEndDrag, record); }
void EventTrigger::HandleDrop(UiPointerEventData* record) { FireEntries(TriggerDrop, record); }
void EventTrigger::HandleScroll(UiPointerEventData* record) { FireEntries(TriggerScroll, record); }
void EventTrigger::HandleMove(UiAxisEventData* record) { FireEntries(TriggerMove, record); }
}

using System::Collections::Generic::DescribeList;
using System::Collections::Generic::List;
using VorelEngine::Events::DelegateCall;
using VorelEngine::Events::EventListener;
using VorelEngine::Events::VorelEvent;
using VorelEngine::UI::EventTrigger;
using VorelEngine::UI::UiEventData;
using VorelEngine::UI::UiTriggerCallback;
using VorelEngine::UI::UiTriggerEntry;
using VorelEngine::UI::UiTriggerKind;

VOREL_EVENT_INSTANCES("`1", EventListener<UiEventData*>, DelegateCall<UiEventData*>, VorelEvent<UiEventData*>, UiEventData*)

ORVANE_CLASS(UiTriggerKind, "VorelEngine.EventSystems", "UiTriggerKind", kUiModule, System::Enum) {}

ORVANE_CLASS(UiTriggerCallback, "VorelEngine.EventSystems", "UiTriggerCallback", kUiModule, VorelEvent<UiEventData*>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(UiTriggerEntry, "VorelEngine.EventSystems", "UiTriggerEntry", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Kind, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Response, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiTriggerEntry>(), "UiTriggerEntry");
    ORVANE_METHOD(".ctor", &UiTriggerEntry::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(List<UiTriggerEntry*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, UiTriggerEntry*);
    DescribeList<UiTriggerEntry*>(builder);
}

ORVANE_CLASS(EventTrigger, "VorelEngine.EventSystems", "EventTrigger", kUiModule, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerEnterReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerExitReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerDownReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerUpReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerClickReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPotentialDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiBeginDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiEndDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiDropReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiScrollReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiUpdateSelectedReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiSelectReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiDeselectReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiMoveReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiSubmitReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiCancelReceiver);
    ORVANE_FIELD(m_Entries, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<EventTrigger>(), "EventTrigger");
    ORVANE_METHOD("get_triggers", &EventTrigger::get_triggers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_triggers", &EventTrigger::set_triggers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FireEntries", &EventTrigger::FireEntries, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerEnter", &EventTrigger::HandlePointerEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerExit", &EventTrigger::HandlePointerExit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerDown", &EventTrigger::HandlePointerDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerUp", &EventTrigger::HandlePointerUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerClick", &EventTrigger::HandlePointerClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePotentialDrag", &EventTrigger::HandlePotentialDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleBeginDrag", &EventTrigger::HandleBeginDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrag", &EventTrigger::HandleDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleEndDrag", &EventTrigger::HandleEndDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrop", &EventTrigger::HandleDrop, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleScroll", &EventTrigger::HandleScroll, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleUpdateSelected", &EventTrigger::HandleUpdateSelected, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSelect", &EventTrigger::HandleSelect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDeselect", &EventTrigger::HandleDeselect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleMove", &EventTrigger::HandleMove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSubmit", &EventTrigger::HandleSubmit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleCancel", &EventTrigger::HandleCancel, kOrvaneInstance, kOrvaneNotVirtual);
}
