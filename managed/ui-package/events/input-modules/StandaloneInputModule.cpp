/*
 * Turns touches, the mouse and the navigation axes and buttons into UI events for the selection
 * and for the objects under the pointers. TickModule samples the mouse point, WantsActivation
 * compares the last two samples, and RunFrame does the sending. Within a frame the consumed flag
 * decides what follows: a consumed update-selected holds back the move and the submit or cancel,
 * and a consumed move holds back the latter alone. Pointer handling runs regardless of that flag.
 * The pressed or released pointer is remembered in m_LastProcessedPointer, which is how TickModule
 * knows whose drag to end when focus is lost.
 */
#include "managed/ui-package/events/input-modules/StandaloneInputModule.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/services/application/SystemInfo.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/UiEventDispatch.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/UiInputSource.h"

namespace
{
using VorelEngine::Mathf;
using VorelEngine::Object;

// The input manager's default axes and buttons.
constexpr const char* kHorizontalAxis = "Horizontal";
constexpr const char* kVerticalAxis = "Vertical";
constexpr const char* kSubmitButton = "Submit";
constexpr const char* kCancelButton = "Cancel";

bool NearZero(float value) { return Mathf::Approximately(value, 0.0f); }

// A button pressed this frame turns a partial axis into a full step the same way.
float FullStepWhenPressed(float value, bool pressed)
{
    // Zero has no sign to extend, so a press with the axis at rest stays 0, while a pressed -0.2
    // becomes -1.
    if (!pressed || value == 0.0f)
        return value;
    return value < 0.0f ? -1.0f : 1.0f;
}
}

namespace VorelEngine::UI
{
void StandaloneInputModule::ctor()
{
    m_HorizontalAxisName = OrvaneNewString(kHorizontalAxis);
    m_VerticalAxisName = OrvaneNewString(kVerticalAxis);
    m_SubmitButtonName = OrvaneNewString(kSubmitButton);
    m_CancelButtonName = OrvaneNewString(kCancelButton);
    // Ten moves a second means 0.1 s between repeats, once the first repeat has waited its 0.5 s.
    m_MovesPerSecond = 10.0f;
    m_FirstRepeatDelay = 0.5f;
    UiPointerInputModule::ctor();
}

bool StandaloneInputModule::IgnoresInputWithoutFocus()
{
    const int32_t family = SystemInfo::GetOperatingSystemFamily();
    // Families 1 to 3 stop handling input when focus is lost; a value outside that range, such as
    // 0, keeps it running.
    return family >= 1 && family <= 3;
}

bool StandaloneInputModule::Unfocused() { return !m_OwnerSystem->HasAppFocus(); }

void StandaloneInputModule::TickModule()
{
    if (Unfocused() && IgnoresInputWithoutFocus())
    {
        // A release made while input is ignored would go unseen, so a drag in progress is ended
        // here. The mouse points stay as they were until focus returns.
        EndDragOf(&m_LastProcessedPointer);
        return;
    }
    // The old point has to be saved before the new sample replaces it, or the movement test in
    // WantsActivation would find no difference.
    m_PrevMousePoint = m_MousePoint;
    m_MousePoint = GetInputSource()->GetMousePoint();
}

bool StandaloneInputModule::IsSupportedHere()
{
    if (!BaseIsSupportedHere())
        return false;
    UiInputSource* source = GetInputSource();
    // One of the three is enough, but the base check above still has to pass, so forcing does not
    // help a module that has no event system.
    return m_ForceActive || source->HasMouse() || source->SupportsTouch();
}

bool StandaloneInputModule::WantsActivation()
{
    if (!BaseWantsActivation())
        return false;
    UiInputSource* source = GetInputSource();
    // The |= on a bool does not short-circuit, so each query below runs even after one has said
    // yes.
    bool wanted = m_ForceActive;
    wanted |= source->ButtonWentDown(m_SubmitButtonName);
    wanted |= source->ButtonWentDown(m_CancelButtonName);
    wanted |= !NearZero(source->ReadAxisRaw(m_HorizontalAxisName));
    wanted |= !NearZero(source->ReadAxisRaw(m_VerticalAxisName));
    wanted |= (m_MousePoint - m_PrevMousePoint).get_sqrMagnitude() > 0.0f;
    wanted |= source->MouseButtonWentDown(0);
    wanted |= source->GetTouchTotal() > 0;
    return wanted;
}

void StandaloneInputModule::OnModuleActivated()
{
    if (Unfocused() && IgnoresInputWithoutFocus())
        return;
    // Both points start equal, so mouse travel from before the activation does not count as
    // movement.
    m_MousePoint = GetInputSource()->GetMousePoint();
    m_PrevMousePoint = m_MousePoint;
    GameObject* target = m_OwnerSystem->GetSelection();
    if (Object::op_Equality(target, nullptr))
        target = m_OwnerSystem->GetInitialSelection();
    m_OwnerSystem->Select(target, PrepareBaseRecord());
}

void StandaloneInputModule::RunFrame()
{
    if (Unfocused() && IgnoresInputWithoutFocus())
        return;
    bool used = SendSelectedTick();
    if (m_OwnerSystem->GetNavigationEnabled())
    {
        if (!used)
            used = SendMoveWithRepeat();
        if (!used)
            SendSubmitOrCancel();
    }
    // HandleTouches does the touch work as well as reporting whether there was any, so it has to
    // come first in the condition.
    if (!HandleTouches() && GetInputSource()->HasMouse())
        HandleMouseKeyed(0);
}

bool StandaloneInputModule::SendSelectedTick()
{
    GameObject* selection = m_OwnerSystem->GetSelection();
    if (Object::op_Equality(selection, nullptr))
        return false;
    UiEventData* record = PrepareBaseRecord();
    UiEventDispatch::Deliver(selection, record, UiEventDispatch::UpdateSelectedCaller());
    // The submit step reuses and clears this same record, so the answer has to be taken now.
    return record->IsConsumed();
}

Vector2 StandaloneInputModule::ReadMoveAxes()
{
    UiInputSource* source = GetInputSource();
    const float x = source->ReadAxisRaw(m_HorizontalAxisName);
    const float y = source->ReadAxisRaw(m_VerticalAxisName);
    // The axis names are also queried as buttons, so a raw 0.3 on the frame of the press already
    // counts as 1.
    return Vector2 { FullStepWhenPressed(x, source->ButtonWentDown(m_HorizontalAxisName)),
        FullStepWhenPressed(y, source->ButtonWentDown(m_VerticalAxisName)) };
}

// Sends at most one move per call. With the defaults, holding right after a pause sends at once
// and sets the count to 1. The next move waits until 0.5 s have passed and makes the count 2; from
// then on the limit is 0.1 s after the last move. Each goes out on the first frame later than its
// limit.
bool StandaloneInputModule::SendMoveWithRepeat()
{
    const float now = Time::get_unscaledTime();
    const Vector2 move = ReadMoveAxes();
    if (NearZero(move.x) && NearZero(move.y))
    {
        // Letting go resets the count, so the next hold gets the long first delay again.
        // m_LastMove is kept, so pressing the same way gives 0 + 1 = 1, just as a new direction
        // does.
        m_MoveRepeatCount = 0;
        return false;
    }
    UiInputSource* source = GetInputSource();
    const bool fresh = source->ButtonWentDown(m_HorizontalAxisName) || source->ButtonWentDown(m_VerticalAxisName);
    // Directions are compared loosely: right followed by right and up, (1, 0) and (1, 1), gives 1
    // and continues the run, while right followed by up gives 0 and starts a new one.
    const bool same = Vector2::Dot(move, m_LastMove) > 0.0f;
    if (!fresh)
    {
        // The long delay applies only between the first and second move of a run. A turn gets the
        // short limit, so it is not held up for 0.5 s.
        const float limit = same && m_MoveRepeatCount == 1 ? m_LastMoveTime + m_FirstRepeatDelay : m_LastMoveTime + 1.0f / m_MovesPerSecond;
        if (!(now > limit))
            return false;
    }
    UiAxisEventData* record = PrepareAxisRecord(move.x, move.y, kMoveDeadZone);
    // Input can pass the NearZero test and still lie inside the dead zone; it then counts as
    // released.
    if (record->GetDirection() == MoveNone)
    {
        m_MoveRepeatCount = 0;
    }
    else
    {
        UiEventDispatch::Deliver(m_OwnerSystem->GetSelection(), record, UiEventDispatch::MoveCaller());
        // Count, time and input change only when a move is sent, because the next limit and
        // direction test are measured from that move.
        m_MoveRepeatCount = same ? m_MoveRepeatCount + 1 : 1;
        m_LastMoveTime = now;
        m_LastMove = move;
    }
    return record->IsConsumed();
}

bool StandaloneInputModule::SendSubmitOrCancel()
{
    GameObject* selection = m_OwnerSystem->GetSelection();
    if (Object::op_Equality(selection, nullptr))
        return false;
    UiInputSource* source = GetInputSource();
    // One record and one target serve both calls: consumption by either shows in the result, and a
    // submit that changes the selection does not redirect the cancel.
    UiEventData* record = PrepareBaseRecord();
    if (source->ButtonWentDown(m_SubmitButtonName))
        UiEventDispatch::Deliver(selection, record, UiEventDispatch::SubmitCaller());
    if (source->ButtonWentDown(m_CancelButtonName))
        UiEventDispatch::Deliver(selection, record, UiEventDispatch::CancelCaller());
    return record->IsConsumed();
}

void StandaloneInputModule::HandleMouseKeyed(int32_t key)
{
    UiMouseState* state = ReadMouseKeyed(key);
    UiButtonEventData* left = state->ButtonFor(LeftButton)->m_Record;
    // A frame with touches skips this method and leaves the earlier value in place.
    m_MouseFocusObject = left->m_Pointer->GetCurrentRaycast().GetGameObject();
    HandleMouseButton(left);
    TrackHover(left->m_Pointer);
    TrackDrag(left->m_Pointer);
    // Hover and scroll are taken once, from the left record; the other buttons only press, release
    // and drag.
    for (UiPointerButton other : { RightButton, MiddleButton })
    {
        UiButtonEventData* button = state->ButtonFor(other)->m_Record;
        HandleMouseButton(button);
        TrackDrag(button->m_Pointer);
    }
    if (!NearZero(left->m_Pointer->GetScrollAmount().get_sqrMagnitude()))
    {
        GameObject* target = UiEventDispatch::FindReceiverObject(left->m_Pointer->GetCurrentRaycast().GetGameObject(), UiEventDispatch::ScrollCaller());
        UiEventDispatch::DeliverUpward(target, left->m_Pointer, UiEventDispatch::ScrollCaller());
    }
}

void StandaloneInputModule::HandleMouseButton(UiButtonEventData* button)
{
    UiPointerEventData* pointer = button->m_Pointer;
    GameObject* over = pointer->GetCurrentRaycast().GetGameObject();
    if (button->WasPressed())
    {
        PressPointer(pointer);
        m_LastProcessedPointer = pointer;
    }
    // Not an else, because press and release can fall in the same frame; the press then has to run
    // first.
    if (button->WasReleased())
    {
        ReleasePointer(pointer);
        // The mouse keeps its hover, refreshed so an object passed over during the press enters.
        if (Object::op_Inequality(over, pointer->GetEnteredObject()))
        {
            // Going through null sends exits to the whole hovered list and empties it, so the
            // second call enters the full chain above the new object, including parents shared
            // with the old one.
            UpdateHoverTarget(pointer, nullptr);
            UpdateHoverTarget(pointer, over);
        }
        m_LastProcessedPointer = pointer;
    }
}
}

using VorelEngine::UI::StandaloneInputModule;
using VorelEngine::UI::UiInputModuleBase;
using VorelEngine::UI::UiPointerInputModule;

ORVANE_CLASS(StandaloneInputModule, "VorelEngine.EventSystems", "StandaloneInputModule", kUiModule, UiPointerInputModule)
{
    ORVANE_FIELD(m_LastMoveTime, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastMove, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_MoveRepeatCount, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_PrevMousePoint, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_MousePoint, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_MouseFocusObject, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastProcessedPointer, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_HorizontalAxisName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_VerticalAxisName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SubmitButtonName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CancelButtonName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MovesPerSecond, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FirstRepeatDelay, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ForceActive, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<StandaloneInputModule>(), "StandaloneInputModule");
    ORVANE_METHOD(".ctor", &StandaloneInputModule::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // The Base body is registered because the AutoSelectsAlways wrapper calls through this very
    // slot and would end up calling itself.
    ORVANE_METHOD("AutoSelectsAlways", &StandaloneInputModule::BaseAutoSelectsAlways, kOrvaneInstance, StandaloneInputModule::kSlotAutoSelectsAlways);
    ORVANE_METHOD("TickModule", &StandaloneInputModule::TickModule, kOrvaneInstance, UiInputModuleBase::kSlotTickModule);
    ORVANE_METHOD("IsSupportedHere", &StandaloneInputModule::IsSupportedHere, kOrvaneInstance, UiInputModuleBase::kSlotIsSupportedHere);
    ORVANE_METHOD("WantsActivation", &StandaloneInputModule::WantsActivation, kOrvaneInstance, UiInputModuleBase::kSlotWantsActivation);
    ORVANE_METHOD("OnModuleActivated", &StandaloneInputModule::OnModuleActivated, kOrvaneInstance, UiInputModuleBase::kSlotOnModuleActivated);
    ORVANE_METHOD("OnModuleDeactivated", &StandaloneInputModule::OnModuleDeactivated, kOrvaneInstance, UiInputModuleBase::kSlotOnModuleDeactivated);
    ORVANE_METHOD("RunFrame", &StandaloneInputModule::RunFrame, kOrvaneInstance, UiInputModuleBase::kSlotRunFrame);
    ORVANE_METHOD("get_forceModuleActive", &StandaloneInputModule::get_forceModuleActive, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_forceModuleActive", &StandaloneInputModule::set_forceModuleActive, kOrvaneInstance, kOrvaneNotVirtual);
    // A second name for the same flag, so setting either property changes both.
    ORVANE_METHOD("get_allowActivationOnMobileDevice", &StandaloneInputModule::get_forceModuleActive, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_allowActivationOnMobileDevice", &StandaloneInputModule::set_forceModuleActive, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLegacyInputMode", &StandaloneInputModule::GetLegacyInputMode, kOrvaneInstance, kOrvaneNotVirtual);
}
