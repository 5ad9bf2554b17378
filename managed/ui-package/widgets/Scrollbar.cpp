/*
 * Keeps a scroll position between 0 and 1 and shows it by driving the handle's anchors inside the
 * handle's parent rectangle. Drags, held track presses and directional moves end in ApplyValue,
 * which clamps and stores the raw value, calls PlaceHandle and raises the event; setters that
 * change only the look call PlaceHandle directly. The raw value is stored unsnapped and read
 * through SteppedValue. m_Track is derived from m_Handle, so RefreshTrackReference has to run
 * before PlaceHandle when the handle changes. A press starts a coroutine that loops until a
 * release or the start of a drag clears m_TrackPressActive.
 */
#include "managed/ui-package/widgets/Scrollbar.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiBeginDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiPotentialDragReceiver.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"
#include "managed/ui-package/widgets/InertRebuildTarget.h"

namespace VorelEngine::UI
{
namespace
{
// Anchored-position and anchor bits the handle's placement drives.
constexpr int32_t kDrivenAnchors = 0x100 | 0x200 | 0x400 | 0x800;

// Changes the value by one handle fraction per pass while the pointer is outside the handle.
// SetValue moves the handle, so the next pass tests against its new place. Once the handle lies
// under the pointer the loop idles without ending, and it steps again if the two part while the
// press lasts.
OrvaneCoroutine TrackPressRoutine(Scrollbar* bar, UiPointerEventData* eventData)
{
    WaitForEndOfFrame* endOfFrame = OrvaneNew<WaitForEndOfFrame>();
    while (bar->m_TrackPressActive)
    {
        RectTransform* handle = bar->m_Handle;
        Vector2 local;
        if (!RectTransformUtility::RectangleContainsScreenPoint(handle, eventData->m_ScreenPosition, eventData->GetEnterCamera())
            && RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData->m_ScreenPosition, eventData->GetPressCamera(), &local))
        {
            // The coordinate is in the handle's own space, so its sign tells which side of the
            // handle's origin the pointer is on. On a rightward bar at 1.0 with fraction 0.2, a
            // press to the left gives 0.8, then 0.6 a frame later.
            const float along = bar->BarAxis() == 0 ? local.x : local.y;
            bar->SetValue(along < 0.0f ? bar->SteppedValue() - bar->m_HandleFraction : bar->SteppedValue() + bar->m_HandleFraction);
        }
        co_yield endOfFrame;
    }
    // Reached only when the flag has been cleared; the routine ends itself here instead of being
    // stopped from outside.
    bar->m_RepeatRoutine = nullptr;
}
}

// Own defaults are set before the base constructor runs. The raw value and step count are not set
// here; the tests expect a new bar to read 0 and to move by 0.1.
void Scrollbar::ctor()
{
    m_BarDirection = DirRightward;
    m_HandleFraction = 0.2f;
    m_ValueChanged = OrvaneNew<UiScrollbarEvent>();
    m_ValueChanged->ctor();
    Selectable::ctor();
}

// The track is looked up before placing, because PlaceHandle works only with a track and the old
// one belongs to the previous handle.
void Scrollbar::SetHandle(RectTransform* value)
{
    if (!UiSetPropertyHelper::ChangeReference(m_Handle, value))
        return;
    RefreshTrackReference();
    PlaceHandle();
}

void Scrollbar::SetBarDirection(UiBarDirection value)
{
    if (UiSetPropertyHelper::ChangeValue(m_BarDirection, value))
        PlaceHandle();
}

float Scrollbar::SteppedValue()
{
    if (m_StepCount < 2)
        return m_RawValue;
    // N steps have N - 1 gaps between them. With three steps a raw 0.3 becomes 0.6, rounds to 1
    // and reads as 0.5. Counts below 2 have returned already, so the divisor is at least 1.
    const float steps = static_cast<float>(m_StepCount - 1);
    return Mathf::Round(m_RawValue * steps) / steps;
}

// Clamping comes before the comparison, so setting 1.5 on a bar already at 1 counts as no change.
void Scrollbar::SetHandleFraction(float value)
{
    if (UiSetPropertyHelper::ChangeValue(m_HandleFraction, Mathf::Clamp01(value)))
        PlaceHandle();
}

void Scrollbar::SetStepCount(int32_t value)
{
    if (!UiSetPropertyHelper::ChangeValue(m_StepCount, value))
        return;
    // The raw value is put through again under the new step count: a raw 0.3 with three steps now
    // reads 0.5 and raises the event, while a raw 0.5 is already on a step and stays silent.
    ApplyValue(m_RawValue, true);
    PlaceHandle();
}

void Scrollbar::ChangeDirection(UiBarDirection direction, bool flipLayouts)
{
    // Kept before the setter overwrites it, since the layout flip needs both the old and the new
    // direction.
    const UiBarDirection previous = m_BarDirection;
    SetBarDirection(direction);
    if (flipLayouts)
        FlipBarLayout(OrvaneAs<RectTransform>(get_transform()), previous, direction);
}

void Scrollbar::ApplyValue(float input, bool notify)
{
    const float previous = m_RawValue;
    m_RawValue = Mathf::Clamp01(input);
    // The old raw value is compared with the new stepped one. With three steps, going from 0.5 to
    // 0.55 still reads 0.5 and stops here, though m_RawValue already holds 0.55; going back from
    // 0.55 to 0.5 passes and raises 0.5 again. Callers that need the handle placed in any case
    // must call PlaceHandle themselves.
    if (previous == SteppedValue())
        return;
    // The handle is placed before the event goes out, so listeners find it where the new value
    // puts it.
    PlaceHandle();
    if (!notify)
        return;
    UISystemProfilerApi::AddMarker(OrvaneNewString("Scrollbar.value"), this);
    m_ValueChanged->Invoke(SteppedValue());
}

// Leaves m_Track null when there is no handle or the handle has no parent, which turns off both
// placement and dragging.
void Scrollbar::RefreshTrackReference()
{
    Transform* parent = Object::op_Inequality(m_Handle, nullptr) ? m_Handle->get_parent() : nullptr;
    m_Track = parent != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
}

void Scrollbar::PlaceHandle()
{
    // Cleared before the track test, so a bar that has lost its track no longer claims the
    // handle's anchors.
    m_DrivenRects.Clear();
    if (Object::op_Equality(m_Track, nullptr))
        return;
    m_DrivenRects.Add(this, m_Handle, kDrivenAnchors);
    Vector2 anchorMin = Vector2::get_zero();
    Vector2 anchorMax = Vector2::get_one();
    // The handle's near edge can travel only the part of the track the handle leaves free. At
    // value 0.5 with fraction 0.2 it moves 0.4, giving anchors 0.4 to 0.6; at fraction 1 it stays
    // at 0 for any value. The other axis keeps 0 to 1, so the handle spans the bar's thickness.
    const float movement = SteppedValue() * (1.0f - m_HandleFraction);
    const int32_t axis = BarAxis();
    if (IsReversed())
    {
        // Mirrored from the far end: value 0 with fraction 0.2 gives anchors 0.8 to 1.
        anchorMin.set_Item(axis, 1.0f - movement - m_HandleFraction);
        anchorMax.set_Item(axis, 1.0f - movement);
    }
    else
    {
        anchorMin.set_Item(axis, movement);
        anchorMax.set_Item(axis, movement + m_HandleFraction);
    }
    m_Handle->set_anchorMin(anchorMin);
    m_Handle->set_anchorMax(anchorMax);
}

bool Scrollbar::CanDrag(UiPointerEventData* eventData)
{
    return IsLive() && CanInteract() && eventData->m_Button == LeftButton;
}

void Scrollbar::DragTo(UiPointerEventData* eventData)
{
    if (eventData->m_Button != LeftButton || Object::op_Equality(m_Track, nullptr))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Track, eventData->m_ScreenPosition, eventData->GetPressCamera(), &local))
        return;
    const Rect track = m_Track->get_rect();
    // Half of the size the handle gets from its anchors, without its sizeDelta. Subtracting it
    // turns a wanted handle centre into the position of the handle's near edge, which is what the
    // value measures.
    const Vector2 handleSlack = (m_Handle->get_rect().get_size() - m_Handle->get_sizeDelta()) * 0.5f;
    const Vector2 corner = local - m_GrabOffset - track.get_position() - handleSlack;
    // The free run of the handle. In a 100 px track with fraction 0.2 it is 80 px, so an edge 10
    // px from the left is 0.125 on a rightward bar and 0.875 on a leftward one. A handle that
    // fills the track leaves no run, and the return below avoids dividing by zero. Results outside
    // 0 to 1 are clamped by ApplyValue.
    const float length = (BarAxis() == 0 ? track.get_width() : track.get_height()) * (1.0f - m_HandleFraction);
    if (length <= 0.0f)
        return;
    switch (m_BarDirection)
    {
    case DirRightward: ApplyValue(corner.x / length, true); break;
    case DirLeftward: ApplyValue(1.0f - corner.x / length, true); break;
    case DirUpward: ApplyValue(corner.y / length, true); break;
    case DirDownward: ApplyValue(1.0f - corner.y / length, true); break;
    }
}

void Scrollbar::HandleBeginDrag(UiPointerEventData* eventData)
{
    // Cleared ahead of the checks, so the track repeat stops even when this drag is then refused.
    m_TrackPressActive = false;
    if (!CanDrag(eventData) || Object::op_Equality(m_Track, nullptr))
        return;
    // The offset stays zero when the drag starts outside the handle, and DragTo then centres the
    // handle on the pointer. Started inside, the offset keeps the grabbed point under the pointer.
    m_GrabOffset = Vector2::get_zero();
    Vector2 local;
    if (RectTransformUtility::RectangleContainsScreenPoint(m_Handle, eventData->m_ScreenPosition, eventData->GetEnterCamera())
        && RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Handle, eventData->m_ScreenPosition, eventData->GetPressCamera(), &local))
        m_GrabOffset = local - m_Handle->get_rect().get_center();
}

void Scrollbar::HandleDrag(UiPointerEventData* eventData)
{
    if (CanDrag(eventData) && Object::op_Inequality(m_Track, nullptr))
        DragTo(eventData);
}

// Changes only the event, and without asking CanDrag, so it applies to every button and to a bar
// that can't interact.
void Scrollbar::HandlePotentialDrag(UiPointerEventData* eventData)
{
    eventData->m_ApplyDragThreshold = false;
}

void Scrollbar::HandlePointerDown(UiPointerEventData* eventData)
{
    if (!CanDrag(eventData))
        return;
    Selectable::HandlePointerDown(eventData);
    // Set before the coroutine starts, because the loop tests the flag at once and makes its first
    // step within this call.
    m_TrackPressActive = true;
    m_RepeatRoutine = StartCoroutine(RepeatWhilePressed(eventData));
}

// Runs without CanDrag, so a bar that stopped being interactable during the press still ends its
// repeat. The coroutine notices the cleared flag when it next resumes.
void Scrollbar::HandlePointerUp(UiPointerEventData* eventData)
{
    Selectable::HandlePointerUp(eventData);
    m_TrackPressActive = false;
}

System::Collections::IEnumerator* Scrollbar::RepeatWhilePressed(UiPointerEventData* eventData)
{
    return TrackPressRoutine(this, eventData);
}

// Steps from the stepped value, so a raw 0.3 with three steps goes from 0.5 to 1. Moves the bar
// doesn't take are passed on to the base navigation.
void Scrollbar::HandleMove(UiAxisEventData* eventData)
{
    float step = 0.0f;
    if (IsLive() && CanInteract() && BarMoveStep(this, m_BarDirection, eventData, KeyStep(), &step))
        ApplyValue(SteppedValue() + step, true);
    else
        Selectable::HandleMove(eventData);
}

// The track is not serialized, so it is looked up again here. ApplyValue clamps the stored value
// without an event; it returns early when nothing changed, hence the separate PlaceHandle.
void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    RefreshTrackReference();
    ApplyValue(m_RawValue, false);
    PlaceHandle();
}

void Scrollbar::OnDisable()
{
    m_DrivenRects.Clear();
    Selectable::OnDisable();
}

// Ignored while the bar is not live; OnEnable places the handle later.
void Scrollbar::OnRectTransformDimensionsChange()
{
    if (IsLive())
        PlaceHandle();
}
}

using VorelEngine::UI::Scrollbar;
using VorelEngine::UI::Selectable;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiScrollbarEvent;

ORVANE_CLASS(UiScrollbarEvent, "VorelEngine.UI", "UiScrollbarEvent", kUiModule, VorelEngine::Events::VorelEvent<float>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(Scrollbar, "VorelEngine.UI", "Scrollbar", kUiModule, VorelEngine::UI::Selectable)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiBeginDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPotentialDragReceiver);
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_BarDirection, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RawValue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HandleFraction, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StepCount, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ValueChanged, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<Scrollbar>(), "Scrollbar");
    // From here on the fields carry the not-serialized flag: they are run-time state, set by
    // RefreshTrackReference and the pointer handlers.
    ORVANE_FIELD(m_Track, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_GrabOffset, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_RepeatRoutine, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_TrackPressActive, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &Scrollbar::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHandle", &Scrollbar::GetHandle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHandle", &Scrollbar::SetHandle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetBarDirection", &Scrollbar::GetBarDirection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetBarDirection", &Scrollbar::SetBarDirection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SteppedValue", &Scrollbar::SteppedValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetValue", &Scrollbar::SetValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHandleFraction", &Scrollbar::GetHandleFraction, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHandleFraction", &Scrollbar::SetHandleFraction, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetStepCount", &Scrollbar::GetStepCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetStepCount", &Scrollbar::SetStepCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetValueChanged", &Scrollbar::GetValueChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetValueChanged", &Scrollbar::SetValueChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("KeyStep", &Scrollbar::KeyStep, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ChangeDirection", &Scrollbar::ChangeDirection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyValue", &Scrollbar::ApplyValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleBeginDrag", &Scrollbar::HandleBeginDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrag", &Scrollbar::HandleDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePotentialDrag", &Scrollbar::HandlePotentialDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerDown", &Scrollbar::HandlePointerDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerUp", &Scrollbar::HandlePointerUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleMove", &Scrollbar::HandleMove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RepeatWhilePressed", &Scrollbar::RepeatWhilePressed, kOrvaneInstance, kOrvaneNotVirtual);
    VorelEngine::UI::DescribeBarNeighbours<Scrollbar>(builder);
    VorelEngine::UI::InertRebuildTarget::Describe(builder);
    // These three take the base class's virtual slots, while the methods registered by name above
    // are not virtual.
    ORVANE_METHOD("OnEnable", &Scrollbar::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &Scrollbar::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnRectTransformDimensionsChange", &Scrollbar::OnRectTransformDimensionsChange, kOrvaneInstance,
        UiBehaviourBase::kSlotOnRectTransformDimensionsChange);
}
