#pragma once
// Lets scene data attach callbacks to UI events without code: the trigger receives every UI
// event and forwards the record to the callbacks of its entries of that event's kind.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/ui-package/events/event-data/UiEventData.h"

namespace VorelEngine::UI
{
struct UiAxisEventData;
struct UiPointerEventData;

// One kind per receiver operation, numbered as the dispatcher's callers.
enum UiTriggerKind : int32_t
{
    TriggerPointerEnter = 0,
    TriggerPointerExit = 1,
    TriggerPointerDown = 2,
    TriggerPointerUp = 3,
    TriggerPointerClick = 4,
    TriggerPotentialDrag = 5,
    TriggerBeginDrag = 6,
    TriggerDrag = 7,
    TriggerEndDrag = 8,
    TriggerDrop = 9,
    TriggerScroll = 10,
    TriggerUpdateSelected = 11,
    TriggerSelect = 12,
    TriggerDeselect = 13,
    TriggerMove = 14,
    TriggerSubmit = 15,
    TriggerCancel = 16,
};

// Called with the event's record; scene data fills its listeners.
struct UiTriggerCallback : Events::VorelEvent<UiEventData*>
{
};

struct UiTriggerEntry : OrvaneObject
{
    UiTriggerKind m_Kind;               // stored; which receiver operation fires the entry
    UiTriggerCallback* m_Response;      // stored; may be null in stored data

    void ctor();
};

struct EventTrigger : MonoBehaviour
{
    using EntryList = System::Collections::Generic::List<UiTriggerEntry*>;

    EntryList* m_Entries;   // stored, in authoring order; null until first read

    // Never null: a missing list is replaced by an empty one.
    EntryList* get_triggers();
    void set_triggers(EntryList* value) { m_Entries = value; }

    // Invokes the callback of every entry of the kind, in list order. The list is read again for
    // each entry, so one replaced by a callback is followed from the same position. A listener
    // that raises ends the forwarding.
    void FireEntries(UiTriggerKind kind, UiEventData* record);

    void HandlePointerEnter(UiPointerEventData* record);
    void HandlePointerExit(UiPointerEventData* record);
    void HandlePointerDown(UiPointerEventData* record);
    void HandlePointerUp(UiPointerEventData* record);
    void HandlePointerClick(UiPointerEventData* record);
    void HandlePotentialDrag(UiPointerEventData* record);
    void HandleBeginDrag(UiPointerEventData* record);
    void HandleDrag(UiPointerEventData* record);
    void HandleEndDrag(UiPointerEventData* record);
    void HandleDrop(UiPointerEventData* record);
    void HandleScroll(UiPointerEventData* record);
    void HandleUpdateSelected(UiEventData* record) { FireEntries(TriggerUpdateSelected, record); }
    void HandleSelect(UiEventData* record) { FireEntries(TriggerSelect, record); }
    void HandleDeselect(UiEventData* record) { FireEntries(TriggerDeselect, record); }
    void HandleMove(UiAxisEventData* record);
    void HandleSubmit(UiEventData* record) { FireEntries(TriggerSubmit, record); }
    void HandleCancel(UiEventData* record) { FireEntries(TriggerCancel, record); }
};
}
