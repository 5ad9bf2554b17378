#pragma once
// The input module of touches, the mouse and the navigation axes and buttons. Each frame it sends
// update-selected to the selection, then (with navigation on) a move with delay and repeat, then
// submit and cancel; then the frame's touches, and only when there were none, the mouse.
#include "managed/ui-package/events/input-modules/UiPointerInputModule.h"

namespace VorelEngine::UI
{
struct StandaloneInputModule : UiPointerInputModule
{
    enum : int32_t
    {
        kSlotAutoSelectsAlways = UiPointerInputModule::kVirtualSlotCount,
        kVirtualSlotCount
    };

    float m_LastMoveTime;                         // unscaled time of the last move sent
    Vector2 m_LastMove;                           // the input of the last move sent
    int32_t m_MoveRepeatCount;                    // moves sent in a row without turning
    Vector2 m_PrevMousePoint;
    Vector2 m_MousePoint;
    GameObject* m_MouseFocusObject;               // under the mouse this frame
    UiPointerEventData* m_LastProcessedPointer;   // last pressed or released; may be null
    OrvaneString* m_HorizontalAxisName;           // stored; also read as a button
    OrvaneString* m_VerticalAxisName;             // stored; also read as a button
    OrvaneString* m_SubmitButtonName;             // stored
    OrvaneString* m_CancelButtonName;             // stored
    float m_MovesPerSecond;                       // stored; repeat rate of a held move
    float m_FirstRepeatDelay;                     // stored; seconds before a held move first repeats
    bool m_ForceActive;                           // stored; activate even without input

    void ctor();

    bool get_forceModuleActive() { return m_ForceActive; }
    void set_forceModuleActive(bool value) { m_ForceActive = value; }
    // Obsolete: the legacy input mode is always 0.
    int32_t GetLegacyInputMode() { return 0; }
    GameObject* GetMouseFocusObject() { return m_MouseFocusObject; }
    bool AutoSelectsAlways() { return OrvaneCallVirtual<bool>(this, kSlotAutoSelectsAlways); }
    bool BaseAutoSelectsAlways() { return false; }

    // Desktop systems stop processing without focus; this platform's family keeps going.
    static bool IgnoresInputWithoutFocus();

    void TickModule();
    bool IsSupportedHere();
    bool WantsActivation();
    void OnModuleActivated();
    void OnModuleDeactivated() { DropSelection(); }
    void RunFrame();

    // Each returns whether its record was consumed.
    bool SendSelectedTick();
    bool SendMoveWithRepeat();
    bool SendSubmitOrCancel();
    // The move axes; a button pressed this frame makes its axis a full step.
    Vector2 ReadMoveAxes();
    bool HandleTouches() { return ProcessTouches(&m_LastProcessedPointer); }
    void HandleMouse() { HandleMouseKeyed(0); }
    void HandleMouseKeyed(int32_t key);
    void HandleMouseButton(UiButtonEventData* button);

private:
    bool Unfocused();
};
}
