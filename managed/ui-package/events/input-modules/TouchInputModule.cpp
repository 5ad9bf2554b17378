/*
 * Feeds touches to the UI, or makes the left mouse button act as a single touch where the input
 * source reports no touch support. UsesMouseAsTouch is asked anew on each use and picks the path
 * in WantsActivation, RunFrame and DescribeText. TickModule keeps the last two mouse points, whose
 * difference can wake the module in mouse mode. Both paths record the pointer last pressed or
 * released, so that its drag can be ended when focus is lost.
 */
#include "managed/ui-package/events/input-modules/TouchInputModule.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/UiEventDispatch.h"
#include "managed/ui-package/events/UiEventText.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/UiInputSource.h"

namespace VorelEngine::UI
{
void TouchInputModule::TickModule()
{
    // Losing focus ends the drag but does not stop the tick: the mouse points are still updated,
    // on every platform.
    if (!m_OwnerSystem->HasAppFocus())
        EndDragOf(&m_LastProcessedPointer);
    m_PrevMousePoint = m_MousePoint;
    m_MousePoint = GetInputSource()->GetMousePoint();
}

// The mouse alone does not make this module supported; without touch support it has to be forced.
bool TouchInputModule::IsSupportedHere() { return BaseIsSupportedHere() && (m_ForceActive || GetInputSource()->SupportsTouch()); }

bool TouchInputModule::UsesMouseAsTouch() { return !GetInputSource()->SupportsTouch(); }

bool TouchInputModule::WantsActivation()
{
    if (!BaseWantsActivation())
        return false;
    if (m_ForceActive)
        return true;
    // Button presses and mouse travel count only while the mouse stands in for touches; otherwise
    // it takes a touch.
    if (UsesMouseAsTouch())
        return GetInputSource()->MouseButtonWentDown(0) || (m_MousePoint - m_PrevMousePoint).get_sqrMagnitude() > 0.0f;
    return GetInputSource()->GetTouchTotal() > 0;
}

void TouchInputModule::RunFrame()
{
    if (UsesMouseAsTouch())
        EmulateTouchWithMouse();
    else
        HandleTouches();
}

void TouchInputModule::EmulateTouchWithMouse()
{
    UiButtonEventData* left = ReadMouse()->ButtonFor(LeftButton)->m_Record;
    UiPointerEventData* pointer = left->m_Pointer;
    if (left->WasPressed())
    {
        // The mouse may have travelled during the frame of the press, but a touch starts without
        // movement, so the delta is cleared before the press is sent.
        pointer->SetMoveDelta(Vector2 {});
        PressPointer(pointer);
    }
    if (left->WasReleased())
    {
        ReleasePointer(pointer);
        // A lifted finger is over nothing, so the release also sends an exit and forgets the
        // entered object. The exit has to go out first, while that object is still known.
        UiEventDispatch::DeliverUpward(pointer->GetEnteredObject(), pointer, UiEventDispatch::ExitCaller());
        pointer->SetEnteredObject(nullptr);
    }
    if (left->WasPressed() || left->WasReleased())
        m_LastProcessedPointer = pointer;
    // Hover and drag are tracked only while the button is down, so a mouse moving freely enters
    // nothing, just as a raised finger would. This comes after the release step, whose exit would
    // otherwise be followed by a new enter.
    if (GetInputSource()->MouseButtonHeld(0))
    {
        TrackHover(pointer);
        TrackDrag(pointer);
    }
}

OrvaneString* TouchInputModule::DescribeText()
{
    if (!UsesMouseAsTouch())
    {
        std::string text = "Input: Touch\n";
        // One line per pointer: its key, a space, then the record's own text.
        for (auto entry : *m_Pointers)
            text += std::to_string(entry.get_Key()) + " " + UiEventText::Of(static_cast<UiPointerEventData*>(entry.get_Value())->DescribeText()) + "\n";
        return OrvaneNewString(text.c_str());
    }
    std::string text = "Input: Mouse (emulating touch)\n";
    // There may be no left record yet, in which case only the heading is returned.
    if (UiPointerEventData* left = LastPointer(kPointerKeyMouseLeft))
        text += UiEventText::Of(left->DescribeText());
    return OrvaneNewString(text.c_str());
}
}

using VorelEngine::UI::TouchInputModule;
using VorelEngine::UI::UiInputModuleBase;
using VorelEngine::UI::UiPointerInputModule;

ORVANE_CLASS(TouchInputModule, "VorelEngine.EventSystems", "TouchInputModule", kUiModule, UiPointerInputModule)
{
    ORVANE_FIELD(m_PrevMousePoint, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_MousePoint, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastProcessedPointer, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    // The one serialized field declared here; the mouse points and the last pointer are working
    // state.
    ORVANE_FIELD(m_ForceActive, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<TouchInputModule>(), "TouchInputModule");
    ORVANE_METHOD(".ctor", &TouchInputModule::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TickModule", &TouchInputModule::TickModule, kOrvaneInstance, UiInputModuleBase::kSlotTickModule);
    ORVANE_METHOD("IsSupportedHere", &TouchInputModule::IsSupportedHere, kOrvaneInstance, UiInputModuleBase::kSlotIsSupportedHere);
    ORVANE_METHOD("WantsActivation", &TouchInputModule::WantsActivation, kOrvaneInstance, UiInputModuleBase::kSlotWantsActivation);
    ORVANE_METHOD("OnModuleDeactivated", &TouchInputModule::OnModuleDeactivated, kOrvaneInstance, UiInputModuleBase::kSlotOnModuleDeactivated);
    ORVANE_METHOD("DescribeText", &TouchInputModule::DescribeText, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RunFrame", &TouchInputModule::RunFrame, kOrvaneInstance, UiInputModuleBase::kSlotRunFrame);
    ORVANE_METHOD("get_forceModuleActive", &TouchInputModule::get_forceModuleActive, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_forceModuleActive", &TouchInputModule::set_forceModuleActive, kOrvaneInstance, kOrvaneNotVirtual);
    // Another name for the same flag, so this property and forceModuleActive change together.
    ORVANE_METHOD("get_allowActivationOnStandalone", &TouchInputModule::get_forceModuleActive, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_allowActivationOnStandalone", &TouchInputModule::set_forceModuleActive, kOrvaneInstance, kOrvaneNotVirtual);
}
