#pragma once
// The older touch-only input module (obsolete: the standalone module handles touches). Where the
// device has no touch support the left mouse button stands in for a single touch.
#include "managed/ui-package/events/input-modules/UiPointerInputModule.h"

namespace VorelEngine::UI
{
struct TouchInputModule : UiPointerInputModule
{
    Vector2 m_PrevMousePoint;
    Vector2 m_MousePoint;
    UiPointerEventData* m_LastProcessedPointer;   // last pressed or released; may be null
    bool m_ForceActive;                           // stored; activate even without input

    void ctor() { UiPointerInputModule::ctor(); }

    bool get_forceModuleActive() { return m_ForceActive; }
    void set_forceModuleActive(bool value) { m_ForceActive = value; }

    void TickModule();
    bool IsSupportedHere();
    bool WantsActivation();
    void OnModuleDeactivated() { DropSelection(); }
    void RunFrame();

    bool UsesMouseAsTouch();
    // The left button pressed, released, hovering and dragging as one touch would.
    void EmulateTouchWithMouse();
    bool HandleTouches() { return ProcessTouches(&m_LastProcessedPointer); }
    // Debugging text: whether the mouse stands in for touches, then the left mouse record or
    // every touch's record.
    OrvaneString* DescribeText();
};
}
