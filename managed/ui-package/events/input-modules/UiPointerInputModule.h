#pragma once
// The base of the pointer-driven input modules: one pointer record per pointer key across frames
// (the mouse buttons -1, -2, -3, touches their finger ids), each refreshed with its hit every
// frame; the hover and drag state of a pointer; and dropping the selection when a press lands on
// something else that takes selections.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/ui-package/events/input-modules/UiInputModuleBase.h"
#include "managed/ui-package/events/input-modules/UiMouseState.h"

namespace VorelEngine::UI
{
struct UiPointerInputModule : UiInputModuleBase
{
    enum : int32_t
    {
        kSlotReadMouse = UiInputModuleBase::kVirtualSlotCount,
        kSlotReadMouseKeyed,
        kSlotTrackHover,
        kSlotTrackDrag,
        kVirtualSlotCount
    };
    static constexpr int32_t kPointerKeyMouseLeft = -1;
    static constexpr int32_t kPointerKeyMouseRight = -2;
    static constexpr int32_t kPointerKeyMouseMiddle = -3;

    using PointerTable = System::Collections::Generic::Dictionary<int32_t, OrvaneObject*>;  // key to UiPointerEventData

    using RecordList = System::Collections::Generic::List<OrvaneObject*>;                   // of UiPointerEventData

    PointerTable* m_Pointers;       // never null
    UiMouseState* m_Mouse;          // refilled every frame; never null
    RecordList* m_SparePointers;    // forgotten records, reused as new ones so touches allocate nothing

    void ctor();

    // The record of the key through *record; true only when it was made now. Without create, an
    // unseen key gives null.
    bool FindOrCreatePointer(int32_t key, UiPointerEventData** record, bool create);
    // The record is kept aside and comes back, as good as new, for a later key.
    void ForgetPointer(UiPointerEventData* record);
    // Never makes a record.
    UiPointerEventData* LastPointer(int32_t key);
    // The touch's record, moved to the touch and given its hit; a cancelled touch hits nothing.
    UiPointerEventData* PointerForTouch(Touch touch, bool* pressed, bool* released);
    // Position, move delta, scroll, current hit and entered object.
    static void CopyPointerState(UiPointerEventData* from, UiPointerEventData* to);
    UiPressState MouseButtonPressState(int32_t button);
    static bool PassesDragThreshold(Vector2 pressPosition, Vector2 position, float threshold, bool applyThreshold);

    UiMouseState* ReadMouse() { return OrvaneCallVirtual<UiMouseState*>(this, kSlotReadMouse); }
    UiMouseState* ReadMouseKeyed(int32_t key) { return OrvaneCallVirtual<UiMouseState*>(this, kSlotReadMouseKeyed, key); }
    void TrackHover(UiPointerEventData* record) { OrvaneCallVirtual<void>(this, kSlotTrackHover, record); }
    void TrackDrag(UiPointerEventData* record) { OrvaneCallVirtual<void>(this, kSlotTrackDrag, record); }

    UiMouseState* BaseReadMouse() { return ReadMouseKeyed(0); }
    // The three mouse records brought up to date; the key is not used.
    UiMouseState* BaseReadMouseKeyed(int32_t key);
    void BaseTrackHover(UiPointerEventData* record);
    // Starts the drag once past the threshold, takes the press away from an object that is not
    // the one dragged, and sends drag on every moving frame.
    void BaseTrackDrag(UiPointerEventData* record);
    // A record of the key exists and its entered object is live.
    bool PointerHitsObjectOfKey(int32_t key);

    // Debugging text: the module's class, then each pointer's key and record.
    OrvaneString* DescribeText();

    // Every hover ends, every pointer is forgotten and the selection is cleared.
    void DropSelection();
    // Clears the selection when the press lands where another object would take the selection.
    void DeselectIfRetargeted(GameObject* over, UiPointerEventData* record);

protected:
    // A spare record back in its constructed state, for the key; null when there is none.
    UiPointerEventData* TakeSparePointer(int32_t key);
    // The hits under the record, first usable one kept as its current hit.
    void RaycastPointer(UiPointerEventData* record);
    // A press: down to the first object up from the hit that takes it (or else the first that
    // clicks), the click tally, and a potential drag.
    void PressPointer(UiPointerEventData* record);
    // A release: up to the pressed object, then a click when released over it, else a drop when
    // dragging; the drag ends. The hover is left to the caller.
    void ReleasePointer(UiPointerEventData* record);
    // Presses, releases, hovers and drags of this frame's touches; false when there were none.
    // A released touch exits upward from its entered object and is forgotten. *lastProcessed
    // takes each pointer pressed or released.
    bool ProcessTouches(UiPointerEventData** lastProcessed);
    // Ends the drag of the pointer last pressed or released, if it is dragging, and forgets it.
    static void EndDragOf(UiPointerEventData** lastProcessed);
};
}
