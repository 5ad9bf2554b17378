/*
 * Turns mouse and touch input into pointer records and sends the press, click, drag and hover
 * events that follow from them. Records live in one table keyed by mouse button or finger id; a
 * lifted finger's record goes to a spare list for reuse. For a touch, ProcessTouches runs the
 * whole path: fill the record and raycast, press, release, then hover and drag. For the mouse,
 * BaseReadMouseKeyed fills the records and button states, and the caller takes it from there. The
 * drag and release steps rely on what PressPointer stored in the record.
 */
#include "managed/ui-package/events/input-modules/UiPointerInputModule.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/services/display-and-input/Cursor.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/UiEventDispatch.h"
#include "managed/ui-package/events/UiEventText.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/UiInputSource.h"

namespace
{
using VorelEngine::Object;

// False for null and also for a reference whose engine object has been destroyed, which a plain
// null comparison would miss.
bool IsPresent(Object* object) { return Object::op_Implicit(object); }

constexpr float kClickWindow = 0.3f;  // seconds between presses that count as one tally

bool CursorLocked() { return VorelEngine::Cursor::get_lockState() == VorelEngine::CursorLockMode_Locked; }
}

namespace VorelEngine::UI
{
// The tables are filled before the base constructor, so they exist for whatever it runs.
void UiPointerInputModule::ctor()
{
    m_Pointers = PointerTable::New();
    UiMouseState* mouse = OrvaneNew<UiMouseState>();
    mouse->ctor();
    m_Mouse = mouse;
    m_SparePointers = RecordList::New();
    UiInputModuleBase::ctor();
}

// Returns true when the key had no record until now, whether the record is new or a reused spare;
// callers use that to recognise a pointer's first frame. Without create, an unknown key gives a
// null record and false. Mouse keys and finger ids share the table, so they must not overlap.
bool UiPointerInputModule::FindOrCreatePointer(int32_t key, UiPointerEventData** record, bool create)
{
    OrvaneObject* found = nullptr;
    if (m_Pointers->TryGetValue(key, &found))
    {
        *record = static_cast<UiPointerEventData*>(found);
        return false;
    }
    if (!create)
    {
        *record = nullptr;
        return false;
    }
    UiPointerEventData* made = TakeSparePointer(key);
    if (made == nullptr)
    {
        made = OrvaneNew<UiPointerEventData>();
        made->ctor(m_OwnerSystem);
        made->SetPointerKey(key);
    }
    m_Pointers->Add(key, made);
    *record = made;
    return true;
}

// The key's removal guards the spare list: a record whose key is already gone is not added a
// second time, which would let two pointers share it.
void UiPointerInputModule::ForgetPointer(UiPointerEventData* record)
{
    if (m_Pointers->Remove(record->GetPointerKey()))
        m_SparePointers->Add(record);
}

// Takes the last spare, so removing it shifts nothing; null when there is none. The record still
// carries its former pointer's state, so each field that can affect a later event is reset here. A
// field added to the record needs a reset here too.
UiPointerEventData* UiPointerInputModule::TakeSparePointer(int32_t key)
{
    const int32_t count = m_SparePointers->get_Count();
    if (count == 0)
        return nullptr;
    auto* record = static_cast<UiPointerEventData*>(m_SparePointers->get_Item(count - 1));
    m_SparePointers->RemoveAt(count - 1);
    record->ClearConsumed();
    record->m_EnteredObject = nullptr;
    record->m_PressedObject = nullptr;
    record->m_LastPressedObject = nullptr;
    record->m_RawPressedObject = nullptr;
    record->m_DragObject = nullptr;
    record->pointerCurrentRaycast = RaycastResult {};
    record->pointerPressRaycast = RaycastResult {};
    record->m_HoveredObjects->Clear();
    record->m_ClickEligible = false;
    record->m_PointerKey = key;
    record->m_ScreenPosition = Vector2 {};
    record->m_MoveDelta = Vector2 {};
    record->m_PressScreenPosition = Vector2 {};
    record->m_LegacyWorldPosition = Vector3 {};
    record->m_LegacyWorldNormal = Vector3 {};
    // Cleared together with the tally and the last pressed object, so a new finger cannot continue
    // the click count of an earlier one.
    record->m_LastClickTime = 0.0f;
    record->m_ClickTally = 0;
    record->m_ScrollAmount = Vector2 {};
    record->m_ApplyDragThreshold = true;
    record->m_IsDragging = false;
    record->m_Button = LeftButton;
    return record;
}

// Looks up without creating, so it is null for a pointer that has not been seen or has been
// forgotten.
UiPointerEventData* UiPointerInputModule::LastPointer(int32_t key)
{
    UiPointerEventData* record = nullptr;
    FindOrCreatePointer(key, &record, false);
    return record;
}

// The chosen hit is stored in the record before the shared list is emptied. Emptying it keeps the
// list from holding on to hit objects until the next raycast.
void UiPointerInputModule::RaycastPointer(UiPointerEventData* record)
{
    m_OwnerSystem->RaycastEverything(record, m_ResultScratch);
    record->SetCurrentRaycast(FirstUsableHit(m_ResultScratch));
    m_ResultScratch->Clear();
}

// A finger first seen in a later phase still counts as pressed, so its record goes through
// PressPointer before any release or drag.
UiPointerEventData* UiPointerInputModule::PointerForTouch(Touch touch, bool* pressed, bool* released)
{
    UiPointerEventData* record = nullptr;
    const bool created = FindOrCreatePointer(touch.get_fingerId(), &record, true);
    record->ClearConsumed();
    const TouchPhase phase = touch.get_phase();
    *pressed = created || phase == TouchPhase_Began;
    *released = phase == TouchPhase_Canceled || phase == TouchPhase_Ended;
    if (created)
        record->SetScreenPosition(touch.get_position());
    // The movement is taken before the position is overwritten. From 100, 50 to 104, 47 it is 4,
    // -3; on a press it is zero.
    record->SetMoveDelta(*pressed ? Vector2 {} : touch.get_position() - record->GetScreenPosition());
    record->SetScreenPosition(touch.get_position());
    record->SetButton(LeftButton);
    // A cancelled touch is over nothing, so its release finds no object under the pointer to click
    // or drop on.
    if (phase == TouchPhase_Canceled)
        record->SetCurrentRaycast(RaycastResult {});
    else
        RaycastPointer(record);
    return record;
}

// Copies just what the pointers of one mouse share. Press, click and drag state are left alone,
// since each button tracks its own.
void UiPointerInputModule::CopyPointerState(UiPointerEventData* from, UiPointerEventData* to)
{
    to->SetScreenPosition(from->GetScreenPosition());
    to->SetMoveDelta(from->GetMoveDelta());
    to->SetScrollAmount(from->GetScrollAmount());
    to->SetCurrentRaycast(from->GetCurrentRaycast());
    to->SetEnteredObject(from->GetEnteredObject());
}

// Both can happen within one frame on a fast click, so that case is tested first; otherwise the
// release would be lost.
UiPressState UiPointerInputModule::MouseButtonPressState(int32_t button)
{
    UiInputSource* source = GetInputSource();
    const bool down = source->MouseButtonWentDown(button);
    const bool up = source->MouseButtonWentUp(button);
    if (down && up)
        return PressDownUp;
    if (down)
        return PressDown;
    return up ? PressUp : PressUnchanged;
}

// The left record is the one that is positioned and raycast. Right and middle copy it afterwards,
// so a frame costs one raycast and the three agree on what is under the mouse.
UiMouseState* UiPointerInputModule::BaseReadMouseKeyed(int32_t)
{
    UiInputSource* source = GetInputSource();
    UiPointerEventData* left = nullptr;
    const bool created = FindOrCreatePointer(kPointerKeyMouseLeft, &left, true);
    left->ClearConsumed();
    const Vector2 mouse = source->GetMousePoint();
    // Starting at the mouse makes the first frame's movement zero instead of a jump from the
    // origin.
    if (created)
        left->SetScreenPosition(mouse);
    // A locked cursor has no meaningful place on screen, so the pointer is put outside it and does
    // not move.
    if (CursorLocked())
    {
        left->SetScreenPosition(Vector2 { -1.0f, -1.0f });
        left->SetMoveDelta(Vector2 {});
    }
    else
    {
        left->SetMoveDelta(mouse - left->GetScreenPosition());
        left->SetScreenPosition(mouse);
    }
    left->SetScrollAmount(source->GetMouseScroll());
    left->SetButton(LeftButton);
    RaycastPointer(left);

    UiPointerEventData* right = nullptr;
    FindOrCreatePointer(kPointerKeyMouseRight, &right, true);
    CopyPointerState(left, right);
    right->SetButton(RightButton);
    UiPointerEventData* middle = nullptr;
    FindOrCreatePointer(kPointerKeyMouseMiddle, &middle, true);
    CopyPointerState(left, middle);
    middle->SetButton(MiddleButton);

    // The source's button numbers are 0 for left, 1 for right and 2 for middle.
    m_Mouse->StoreButton(LeftButton, MouseButtonPressState(0), left);
    m_Mouse->StoreButton(RightButton, MouseButtonPressState(1), right);
    m_Mouse->StoreButton(MiddleButton, MouseButtonPressState(2), middle);
    return m_Mouse;
}

// Compares squared lengths to avoid a square root. With a threshold of 10, a move of 6, 8 gives
// 100 against 100 and passes, while 6, 7 gives 85 and does not.
bool UiPointerInputModule::PassesDragThreshold(Vector2 pressPosition, Vector2 position, float threshold, bool applyThreshold)
{
    if (!applyThreshold)
        return true;
    return (pressPosition - position).get_sqrMagnitude() >= threshold * threshold;
}

// While the cursor is locked the target is null, so everything hovered is exited.
void UiPointerInputModule::BaseTrackHover(UiPointerEventData* record)
{
    UpdateHoverTarget(record, CursorLocked() ? nullptr : record->GetCurrentRaycast().GetGameObject());
}

// Does nothing without movement or a live drag object. The distance is measured from the press
// position and not from the last frame, so slow movement adds up to a drag.
void UiPointerInputModule::BaseTrackDrag(UiPointerEventData* record)
{
    if (!record->HasMoved() || CursorLocked() || !IsPresent(record->GetDragObject()))
        return;
    if (!record->GetIsDragging())
    {
        const float threshold = static_cast<float>(m_OwnerSystem->GetDragStartDistance());
        if (!PassesDragThreshold(record->GetPressScreenPosition(), record->GetScreenPosition(), threshold, record->GetApplyDragThreshold()))
            return;
        // The receiver is told before the record is marked as dragging; the first drag event
        // follows in the same call.
        UiEventDispatch::Deliver(record->GetDragObject(), record, UiEventDispatch::BeginDragCaller());
        record->SetIsDragging(true);
    }
    // Dragging something other than the pressed object ends the press: it gets its up event now
    // and the later release makes no click. When both are the same object the press survives, and
    // releasing over it can still click.
    if (Object::op_Inequality(record->GetPressedObject(), record->GetDragObject()))
    {
        UiEventDispatch::Deliver(record->GetPressedObject(), record, UiEventDispatch::UpCaller());
        record->SetClickEligible(false);
        record->SetPressedObject(nullptr);
        record->SetRawPressedObject(nullptr);
    }
    UiEventDispatch::Deliver(record->GetDragObject(), record, UiEventDispatch::DragCaller());
}

// Uses the object entered when hover was last updated and makes no new raycast.
bool UiPointerInputModule::PointerHitsObjectOfKey(int32_t key)
{
    UiPointerEventData* record = LastPointer(key);
    return record != nullptr && IsPresent(record->GetEnteredObject());
}

// Compares the select receiver found from the object under the pointer with the current selection,
// so pressing a child of the selected object keeps the selection. Pressing where there is no
// receiver clears it.
void UiPointerInputModule::DeselectIfRetargeted(GameObject* over, UiPointerEventData* record)
{
    if (!IsPresent(m_OwnerSystem))
        return;
    GameObject* target = UiEventDispatch::FindReceiverObject(over, UiEventDispatch::SelectCaller());
    if (Object::op_Inequality(target, m_OwnerSystem->GetSelection()))
        m_OwnerSystem->Select(nullptr, record);
}

// Order matters here. The old selection is dropped before the down event, so a selection made by
// the down receiver stands.
void UiPointerInputModule::PressPointer(UiPointerEventData* record)
{
    GameObject* over = record->GetCurrentRaycast().GetGameObject();
    record->SetClickEligible(true);
    record->SetMoveDelta(Vector2 {});
    record->SetIsDragging(false);
    record->SetApplyDragThreshold(true);
    record->SetPressScreenPosition(record->GetScreenPosition());
    record->SetPressRaycast(record->GetCurrentRaycast());
    DeselectIfRetargeted(over, record);
    // A finger has no hover before it touches, so enter has to be sent here to come before down.
    if (Object::op_Inequality(record->GetEnteredObject(), over))
    {
        UpdateHoverTarget(record, over);
        record->SetEnteredObject(over);
    }

    GameObject* pressed = UiEventDispatch::DeliverUpward(over, record, UiEventDispatch::DownCaller());
    // An object that handles clicks but not presses still becomes the pressed object;
    // ReleasePointer needs it to match the click target.
    if (Object::op_Equality(pressed, nullptr))
        pressed = UiEventDispatch::FindReceiverObject(over, UiEventDispatch::ClickCaller());
    const float now = Time::get_unscaledTime();
    // Pressing the same object at 10.0, 10.2 and 10.6 seconds gives tallies of 1, 2 and 1: the
    // second gap is 0.2, inside the window, and the third is 0.4. Unscaled time keeps this
    // independent of the game's time scale.
    if (Object::op_Equality(pressed, record->GetLastPressedObject()))
        record->SetClickTally(now - record->GetLastClickTime() < kClickWindow ? record->GetClickTally() + 1 : 1);
    else
        record->SetClickTally(1);
    record->SetPressedObject(pressed);
    record->SetRawPressedObject(over);
    record->SetLastClickTime(now);

    // The drag receiver is looked up separately from the pressed one, so a button inside a
    // scrolling area can be pressed while the area is what gets dragged.
    record->SetDragObject(UiEventDispatch::FindReceiverObject(over, UiEventDispatch::DragCaller()));
    if (IsPresent(record->GetDragObject()))
        UiEventDispatch::Deliver(record->GetDragObject(), record, UiEventDispatch::PotentialDragCaller());
}

// Sends up first, then either click or drop, then end drag. The drag object and flag are cleared
// last, so receivers of the earlier events can still read them.
void UiPointerInputModule::ReleasePointer(UiPointerEventData* record)
{
    GameObject* over = record->GetCurrentRaycast().GetGameObject();
    UiEventDispatch::Deliver(record->GetPressedObject(), record, UiEventDispatch::UpCaller());
    GameObject* clickTarget = UiEventDispatch::FindReceiverObject(over, UiEventDispatch::ClickCaller());
    const bool dragging = IsPresent(record->GetDragObject()) && record->GetIsDragging();
    // A click needs the release to lead to the same receiver as the press. Drop is the other
    // branch, so one release never sends both.
    if (Object::op_Equality(record->GetPressedObject(), clickTarget) && record->GetClickEligible())
        UiEventDispatch::Deliver(record->GetPressedObject(), record, UiEventDispatch::ClickCaller());
    else if (dragging)
        UiEventDispatch::DeliverUpward(over, record, UiEventDispatch::DropCaller());
    record->SetClickEligible(false);
    record->SetPressedObject(nullptr);
    record->SetRawPressedObject(nullptr);
    // Checked again rather than reusing the earlier answer, because the click or drop receiver may
    // have destroyed the dragged object.
    if (IsPresent(record->GetDragObject()) && record->GetIsDragging())
        UiEventDispatch::Deliver(record->GetDragObject(), record, UiEventDispatch::EndDragCaller());
    record->SetIsDragging(false);
    record->SetDragObject(nullptr);
}

// The result tells whether there were touches at all. Indirect ones count towards it although the
// loop skips them.
bool UiPointerInputModule::ProcessTouches(UiPointerEventData** lastProcessed)
{
    UiInputSource* source = GetInputSource();
    for (int32_t i = 0; i < source->GetTouchTotal(); ++i)
    {
        const Touch touch = source->GetTouchAt(i);
        if (touch.get_type() == TouchType_Indirect)
            continue;
        bool pressed = false;
        bool released = false;
        UiPointerEventData* record = PointerForTouch(touch, &pressed, &released);
        if (pressed)
            PressPointer(record);
        if (released)
        {
            ReleasePointer(record);
            // A lifted finger no longer hovers over anything, so exit is sent after the release
            // events.
            UiEventDispatch::DeliverUpward(record->GetEnteredObject(), record, UiEventDispatch::ExitCaller());
            record->SetEnteredObject(nullptr);
        }
        // The record stays reachable here even when it goes to the spare list below, where the
        // next new pointer may take it and reset it.
        if (pressed || released)
            *lastProcessed = record;
        if (!released)
        {
            TrackHover(record);
            TrackDrag(record);
        }
        else
        {
            ForgetPointer(record);
        }
    }
    return source->GetTouchTotal() > 0;
}

// Ends a drag that will see no release. The caller's variable is cleared in each case, so a second
// call sends nothing.
void UiPointerInputModule::EndDragOf(UiPointerEventData** lastProcessed)
{
    UiPointerEventData* record = *lastProcessed;
    if (record != nullptr && IsPresent(record->GetDragObject()) && record->GetIsDragging())
        UiEventDispatch::Deliver(record->GetDragObject(), record, UiEventDispatch::EndDragCaller());
    *lastProcessed = nullptr;
}

OrvaneString* UiPointerInputModule::DescribeText()
{
    std::string text = "<b>Pointer Input Module of type: </b>" + std::string(klass->name) + "\n";
    for (auto entry : *m_Pointers)
    {
        if (entry.get_Value() == nullptr)
            continue;
        text += "<B>Pointer:</b> " + std::to_string(entry.get_Key()) + "\n";
        text += UiEventText::Of(static_cast<UiPointerEventData*>(entry.get_Value())->DescribeText()) + "\n";
    }
    return OrvaneNewString(text.c_str());
}

// Exits go out while the records are still in the table. Once it is emptied, the next read starts
// each pointer with a new or reset record and therefore with zero movement.
void UiPointerInputModule::DropSelection()
{
    UiEventData* record = PrepareBaseRecord();
    for (auto entry : *m_Pointers)
        UpdateHoverTarget(static_cast<UiPointerEventData*>(entry.get_Value()), nullptr);
    m_Pointers->Clear();
    if (IsPresent(m_OwnerSystem))
        m_OwnerSystem->Select(nullptr, record);
}
}

using VorelEngine::UI::UiInputModuleBase;
using VorelEngine::UI::UiPointerInputModule;

// Abstract, so a concrete subclass is what gets added to an object. The three fields are working
// state that the constructor builds and are kept out of serialization.
ORVANE_CLASS(UiPointerInputModule, "VorelEngine.EventSystems", "UiPointerInputModule", kUiModule, UiInputModuleBase)
{
    builder.Abstract();
    ORVANE_FIELD(m_Pointers, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Mouse, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_SparePointers, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &UiPointerInputModule::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadMouse", &UiPointerInputModule::BaseReadMouse, kOrvaneInstance, UiPointerInputModule::kSlotReadMouse);
    // Shares its name with the row above; the differing parameters and slots keep the two
    // overloads apart.
    ORVANE_METHOD("ReadMouse", &UiPointerInputModule::BaseReadMouseKeyed, kOrvaneInstance, UiPointerInputModule::kSlotReadMouseKeyed);
    ORVANE_METHOD("TrackHover", &UiPointerInputModule::BaseTrackHover, kOrvaneInstance, UiPointerInputModule::kSlotTrackHover);
    ORVANE_METHOD("TrackDrag", &UiPointerInputModule::BaseTrackDrag, kOrvaneInstance, UiPointerInputModule::kSlotTrackDrag);
    // Fills the slot of the base class, replacing its answer of false with the hover lookup.
    ORVANE_METHOD("PointerHitsObject", &UiPointerInputModule::PointerHitsObjectOfKey, kOrvaneInstance, UiInputModuleBase::kSlotPointerHitsObject);
    ORVANE_METHOD("ForgetPointer", &UiPointerInputModule::ForgetPointer, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LastPointer", &UiPointerInputModule::LastPointer, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CopyPointerState", &UiPointerInputModule::CopyPointerState, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("PassesDragThreshold", &UiPointerInputModule::PassesDragThreshold, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DescribeText", &UiPointerInputModule::DescribeText, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DropSelection", &UiPointerInputModule::DropSelection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DeselectIfRetargeted", &UiPointerInputModule::DeselectIfRetargeted, kOrvaneInstance, kOrvaneNotVirtual);
}
