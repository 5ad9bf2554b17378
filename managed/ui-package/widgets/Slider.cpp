/*
 * Keeps a number within a range and shows it as a fill, a knob or both, by driving their anchors
 * inside their parent rectangles. Pointer input is turned into a fraction of the track and goes
 * through SetFraction; moves and range changes go through ApplyValue. BaseApplyValue constrains
 * the number, stores it, places the visuals and then raises the event. Both tracks are derived
 * from the fill and knob references, so RefreshTrackReferences has to run before PlaceFillAndKnob
 * when either changes. Animation is the exception: it may change the stored number directly, and
 * the old fraction is then read back from the visuals.
 */
#include "managed/ui-package/widgets/Slider.h"

#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiPotentialDragReceiver.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"
#include "managed/ui-package/rendering/images/UiImage.h"
#include "managed/ui-package/widgets/InertRebuildTarget.h"

namespace VorelEngine::UI
{
namespace
{
// The anchor bits the fill and handle placement drives.
constexpr int32_t kDrivenAnchors = 0x100 | 0x200 | 0x400 | 0x800;

// The rectangle's parent rectangle, or `keep` when the rectangle has no parent.
RectTransform* ParentRect(RectTransform* rect, RectTransform* keep)
{
    // Passing the current track as the fallback means that a rectangle without a parent leaves the
    // slider's track as it was.
    Transform* parent = rect->get_parent();
    return parent != nullptr ? parent->GetComponent<RectTransform>() : keep;
}
}

void Slider::ctor()
{
    m_BarDirection = DirRightward;
    m_RangeMax = 1.0f;
    m_ValueChanged = OrvaneNew<UiSliderEvent>();
    m_ValueChanged->ctor();
    Selectable::ctor();
}

// The refresh may set m_Fill back to null, when the given rectangle is the slider's own, so
// GetFill need not return what was passed in.
void Slider::SetFill(RectTransform* value)
{
    if (!UiSetPropertyHelper::ChangeReference(m_Fill, value))
        return;
    RefreshTrackReferences();
    PlaceFillAndKnob();
}

void Slider::SetKnob(RectTransform* value)
{
    if (!UiSetPropertyHelper::ChangeReference(m_Knob, value))
        return;
    RefreshTrackReferences();
    PlaceFillAndKnob();
}

void Slider::SetBarDirection(UiBarDirection value)
{
    if (UiSetPropertyHelper::ChangeValue(m_BarDirection, value))
        PlaceFillAndKnob();
}

// The current number is constrained again and reported only if the new bound moves it. Placement
// follows in either case, since the same number is now a different fraction: 2 in 0 to 4 is 0.5,
// but 2 in 1 to 4 is about 0.33.
void Slider::SetRangeMin(float value)
{
    if (!UiSetPropertyHelper::ChangeValue(m_RangeMin, value))
        return;
    ApplyValue(m_Current, true);
    PlaceFillAndKnob();
}

// Lowering the top of a 0 to 10 range to 5 with the current number at 8 stores 5 and raises the
// event.
void Slider::SetRangeMax(float value)
{
    if (!UiSetPropertyHelper::ChangeValue(m_RangeMax, value))
        return;
    ApplyValue(m_Current, true);
    PlaceFillAndKnob();
}

// Turning this on rounds the current number, so 7.4 becomes 7 and is reported. Turning it off
// changes nothing stored, because a rounded number is already within the looser rule.
void Slider::SetIntegersOnly(bool value)
{
    if (!UiSetPropertyHelper::ChangeValue(m_IntegersOnly, value))
        return;
    ApplyValue(m_Current, true);
    PlaceFillAndKnob();
}

float Slider::GetFraction()
{
    // A range with practically no width has no meaningful fraction; 0 is returned instead of
    // dividing by that width.
    if (Mathf::Approximately(m_RangeMin, m_RangeMax))
        return 0.0f;
    return Mathf::InverseLerp(m_RangeMin, m_RangeMax, GetValue());
}

// The inverse of GetFraction: 0.25 in a range of 10 to 20 asks for 12.5. The fraction is clamped
// first, so a drag past either end stops at the bound.
void Slider::SetFraction(float fraction)
{
    SetValue(m_RangeMin + (m_RangeMax - m_RangeMin) * Mathf::Clamp01(fraction));
}

void Slider::ChangeDirection(UiBarDirection direction, bool flipLayouts)
{
    const UiBarDirection previous = m_BarDirection;
    SetBarDirection(direction);
    if (flipLayouts)
        FlipBarLayout(OrvaneAs<RectTransform>(get_transform()), previous, direction);
}

// Clamps first and rounds second. In a range of 0 to 10 with integers only, 12.6 becomes 10 and
// 7.4 becomes 7.
float Slider::Constrain(float input)
{
    const float clamped = Mathf::Clamp(input, m_RangeMin, m_RangeMax);
    return m_IntegersOnly ? Mathf::Round(clamped) : clamped;
}

// The comparison uses the constrained number, so pushing on past the end is silent: at 10 of 10,
// an input of 12 comes out as 10 and returns. Callers that changed something else, such as the
// range, must place the visuals themselves.
void Slider::BaseApplyValue(float input, bool notify)
{
    const float value = Constrain(input);
    if (m_Current == value)
        return;
    // Stored before placing, because PlaceFillAndKnob works from the current number, and placed
    // before notifying, so listeners see the visuals already moved.
    m_Current = value;
    PlaceFillAndKnob();
    if (notify)
        Notify();
}

// Shared by BaseApplyValue and the animation path, which changes the number without going through
// BaseApplyValue.
void Slider::Notify()
{
    UISystemProfilerApi::AddMarker(OrvaneNewString("Slider.value"), this);
    m_ValueChanged->Invoke(m_Current);
}

bool Slider::IsFilledImage()
{
    return Object::op_Inequality(m_FillImageRef, nullptr) && m_FillImageRef->GetImageMode() == DrawFilled;
}

void Slider::RefreshTrackReferences()
{
    RectTransform* own = OrvaneAs<RectTransform>(get_transform());
    // The slider's own rectangle is refused as a fill, since driving its anchors would move the
    // whole slider. A refused or absent fill also loses its track and image, and PlaceFillAndKnob
    // then skips it.
    if (Object::op_Inequality(m_Fill, nullptr) && m_Fill != own)
    {
        m_FillXform = m_Fill;
        m_FillImageRef = m_Fill->GetComponent<UiImage>();
        m_FillTrack = ParentRect(m_Fill, m_FillTrack);
    }
    else
    {
        m_Fill = nullptr;
        m_FillTrack = nullptr;
        m_FillImageRef = nullptr;
    }
    // The same rule for the knob, judged separately, so a slider may have only one of the two.
    if (Object::op_Inequality(m_Knob, nullptr) && m_Knob != own)
    {
        m_KnobXform = m_Knob;
        m_KnobTrack = ParentRect(m_Knob, m_KnobTrack);
    }
    else
    {
        m_Knob = nullptr;
        m_KnobTrack = nullptr;
    }
}

// Claims and sets the anchors again from the current fraction. Each part is placed only if its
// track is known, and the previous claims are dropped first, so a part that was removed is no
// longer driven.
void Slider::PlaceFillAndKnob()
{
    m_DrivenRects.Clear();
    const float fraction = GetFraction();
    const int32_t axis = BarAxis();
    if (Object::op_Inequality(m_FillTrack, nullptr))
    {
        m_DrivenRects.Add(this, m_Fill, kDrivenAnchors);
        Vector2 anchorMin = Vector2::get_zero();
        Vector2 anchorMax = Vector2::get_one();
        // At fraction 0.25 a forward fill gets anchors 0 to 0.25 and a reversed one 0.75 to 1. An
        // image in filled mode keeps the full 0 to 1 rectangle and shows the fraction through its
        // own fill amount instead.
        if (IsFilledImage())
            m_FillImageRef->SetFillFraction(fraction);
        else if (IsReversed())
            anchorMin.set_Item(axis, 1.0f - fraction);
        else
            anchorMax.set_Item(axis, fraction);
        m_Fill->set_anchorMin(anchorMin);
        m_Fill->set_anchorMax(anchorMax);
    }
    if (Object::op_Inequality(m_KnobTrack, nullptr))
    {
        m_DrivenRects.Add(this, m_Knob, kDrivenAnchors);
        Vector2 anchorMin = Vector2::get_zero();
        Vector2 anchorMax = Vector2::get_one();
        // Both anchors take the same position along the axis, so the knob sits at a point of the
        // track and gets no length from it; across the axis it spans 0 to 1.
        const float at = IsReversed() ? 1.0f - fraction : fraction;
        anchorMin.set_Item(axis, at);
        anchorMax.set_Item(axis, at);
        m_Knob->set_anchorMin(anchorMin);
        m_Knob->set_anchorMax(anchorMax);
    }
}

bool Slider::CanDrag(UiPointerEventData* eventData)
{
    return IsLive() && CanInteract() && eventData->m_Button == LeftButton;
}

// Turns the pointer's position into a fraction of the track, with the knob's track preferred over
// the fill's. In a 200 px track starting at -100, a local position of -50 lies 50 px along and
// gives 0.25, or 0.75 when reversed. The whole track length is the run, because the knob is
// anchored at a point.
void Slider::DragTo(UiPointerEventData* eventData, Camera* camera)
{
    RectTransform* track = m_KnobTrack != nullptr ? m_KnobTrack : m_FillTrack;
    const int32_t axis = BarAxis();
    // A track without length along the axis is refused here, because that length is the divisor
    // below.
    if (Object::op_Equality(track, nullptr) || track->get_rect().get_size().get_Item(axis) <= 0.0f)
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(track, eventData->m_ScreenPosition, camera, &local))
        return;
    const Rect area = track->get_rect();
    const Vector2 along = local - area.get_position() - m_GrabOffset;
    const float t = Mathf::Clamp01(along.get_Item(axis) / area.get_size().get_Item(axis));
    SetFraction(IsReversed() ? 1.0f - t : t);
}

// A press on the knob only takes hold of it and leaves the number alone; a press elsewhere jumps
// to the pointer at once through DragTo.
void Slider::HandlePointerDown(UiPointerEventData* eventData)
{
    if (!CanDrag(eventData))
        return;
    Selectable::HandlePointerDown(eventData);
    // Reset on each accepted press, because DragTo subtracts it and an offset from an earlier grab
    // would shift the jump.
    m_GrabOffset = Vector2::get_zero();
    if (Object::op_Inequality(m_KnobTrack, nullptr)
        && RectTransformUtility::RectangleContainsScreenPoint(m_Knob, eventData->m_ScreenPosition, eventData->GetEnterCamera()))
    {
        Vector2 local;
        // Measured in the knob's own space, so later drags keep the grabbed point under the
        // pointer instead of snapping the knob's origin to it.
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Knob, eventData->m_ScreenPosition, eventData->GetPressCamera(), &local))
            m_GrabOffset = local;
        return;
    }
    DragTo(eventData, eventData->GetPressCamera());
}

// Relies on the grab offset left by HandlePointerDown, which is why no begin-drag step is needed
// here.
void Slider::HandleDrag(UiPointerEventData* eventData)
{
    if (CanDrag(eventData))
        DragTo(eventData, eventData->GetPressCamera());
}

void Slider::HandlePotentialDrag(UiPointerEventData* eventData)
{
    eventData->m_ApplyDragThreshold = false;
}

// The sum goes through ApplyValue, so a step beyond the range stops at the bound. When the move is
// not one for the bar, the base navigation gets it.
void Slider::HandleMove(UiAxisEventData* eventData)
{
    float step = 0.0f;
    if (IsLive() && CanInteract() && BarMoveStep(this, m_BarDirection, eventData, KeyStep(), &step))
        ApplyValue(GetValue() + step, true);
    else
        Selectable::HandleMove(eventData);
}

// The tracks are not serialized and are found again first. The stored number is then constrained
// without an event, and the explicit placement covers the case where it was already valid and
// ApplyValue returned early.
void Slider::OnEnable()
{
    Selectable::OnEnable();
    RefreshTrackReferences();
    ApplyValue(m_Current, false);
    PlaceFillAndKnob();
}

void Slider::OnDisable()
{
    m_DrivenRects.Clear();
    Selectable::OnDisable();
}

// Waits for a live slider; OnEnable does the placing for one that is not.
void Slider::OnRectTransformDimensionsChange()
{
    if (IsLive())
        PlaceFillAndKnob();
}

// An animated m_Current arrives without its previous value, so the old fraction is recovered from
// what the visuals still show. Going from 2 to 5 in a range of 0 to 10, the fill's anchor still
// reads 0.2 while the new fraction is 0.5, so the change is reported.
void Slider::OnDidApplyAnimationProperties()
{
    m_Current = Constrain(m_Current);
    const int32_t axis = BarAxis();
    // Stays equal to the new fraction when there is neither a fill nor a knob, and then no event
    // is raised.
    float old = GetFraction();
    if (Object::op_Inequality(m_FillTrack, nullptr))
    {
        if (IsFilledImage())
            old = m_FillImageRef->GetFillFraction();
        else
            old = IsReversed() ? 1.0f - m_Fill->get_anchorMin().get_Item(axis) : m_Fill->get_anchorMax().get_Item(axis);
    }
    else if (Object::op_Inequality(m_KnobTrack, nullptr))
        old = IsReversed() ? 1.0f - m_Knob->get_anchorMin().get_Item(axis) : m_Knob->get_anchorMin().get_Item(axis);
    // Must come after the old fraction is read, since placing overwrites the anchors or fill
    // amount it was read from.
    PlaceFillAndKnob();
    if (old != GetFraction())
        Notify();
}
}

using VorelEngine::UI::Selectable;
using VorelEngine::UI::Slider;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiSliderEvent;

ORVANE_CLASS(UiSliderEvent, "VorelEngine.UI", "UiSliderEvent", kUiModule, VorelEngine::Events::VorelEvent<float>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

// Lists no begin-drag receiver, unlike the scrollbar, because the grab offset is taken on the
// press.
ORVANE_CLASS(Slider, "VorelEngine.UI", "Slider", kUiModule, VorelEngine::UI::Selectable)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPotentialDragReceiver);
    ORVANE_FIELD(m_Fill, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Knob, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_BarDirection, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RangeMin, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RangeMax, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IntegersOnly, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Current, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ValueChanged, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<Slider>(), "Slider");
    ORVANE_FIELD(m_FillImageRef, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_FillXform, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_FillTrack, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_KnobXform, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_KnobTrack, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_GrabOffset, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &Slider::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // These three are registered in virtual slots with the Base versions as the slider's own
    // implementations, so a derived class can replace them. The rest of the code here calls them
    // by their plain names.
    ORVANE_METHOD("GetValue", &Slider::BaseGetValue, kOrvaneInstance, Slider::kSlotGetValue);
    ORVANE_METHOD("SetValue", &Slider::BaseSetValue, kOrvaneInstance, Slider::kSlotSetValue);
    ORVANE_METHOD("ApplyValue", &Slider::BaseApplyValue, kOrvaneInstance, Slider::kSlotApplyValue);
    ORVANE_METHOD("GetFill", &Slider::GetFill, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFill", &Slider::SetFill, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetKnob", &Slider::GetKnob, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetKnob", &Slider::SetKnob, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetBarDirection", &Slider::GetBarDirection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetBarDirection", &Slider::SetBarDirection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetRangeMin", &Slider::GetRangeMin, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetRangeMin", &Slider::SetRangeMin, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetRangeMax", &Slider::GetRangeMax, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetRangeMax", &Slider::SetRangeMax, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetIntegersOnly", &Slider::GetIntegersOnly, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetIntegersOnly", &Slider::SetIntegersOnly, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetValueChanged", &Slider::GetValueChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetValueChanged", &Slider::SetValueChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFraction", &Slider::GetFraction, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFraction", &Slider::SetFraction, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("KeyStep", &Slider::KeyStep, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ChangeDirection", &Slider::ChangeDirection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Constrain", &Slider::Constrain, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrag", &Slider::HandleDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePotentialDrag", &Slider::HandlePotentialDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerDown", &Slider::HandlePointerDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleMove", &Slider::HandleMove, kOrvaneInstance, kOrvaneNotVirtual);
    VorelEngine::UI::DescribeBarNeighbours<Slider>(builder);
    VorelEngine::UI::InertRebuildTarget::Describe(builder);
    // The engine messages take over slots of the behaviour base class; the animation message is
    // the one the scrollbar has no counterpart for.
    ORVANE_METHOD("OnEnable", &Slider::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &Slider::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnRectTransformDimensionsChange", &Slider::OnRectTransformDimensionsChange, kOrvaneInstance,
        UiBehaviourBase::kSlotOnRectTransformDimensionsChange);
    ORVANE_METHOD("OnDidApplyAnimationProperties", &Slider::OnDidApplyAnimationProperties, kOrvaneInstance,
        UiBehaviourBase::kSlotOnDidApplyAnimationProperties);
}
