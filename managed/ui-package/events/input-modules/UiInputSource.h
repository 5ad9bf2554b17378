/*
 * Puts a replaceable layer between the input modules and the engine's static input. Callers use
 * the plain-named wrappers, which dispatch through a virtual slot; the slot leads to the matching
 * Base method or to a subclass's override. The type adds no fields of its own, so two sources
 * differ by their class and not by stored state.
 */
#pragma once
// What the input modules read input through. Each query forwards to the engine's input; a
// subclass set as a module's source override can feed other input.
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine::UI
{
struct UiInputSource : UiBehaviourBase
{
    // Numbering continues where the base class's slots end, so inherited slots keep their meaning.
    // The order here fixes each slot's number, and code built against it must agree.
    enum : int32_t
    {
        kSlotGetCompositionText = UiBehaviourBase::kVirtualSlotCount,
        kSlotGetImeMode,
        kSlotSetImeMode,
        kSlotGetCompositionCursor,
        kSlotSetCompositionCursor,
        kSlotHasMouse,
        kSlotMouseButtonWentDown,
        kSlotMouseButtonWentUp,
        kSlotMouseButtonHeld,
        kSlotGetMousePoint,
        kSlotGetMouseScroll,
        kSlotSupportsTouch,
        kSlotGetTouchTotal,
        kSlotGetTouchAt,
        kSlotReadAxisRaw,
        kSlotButtonWentDown,
        // The first free number, from which a subclass that adds virtual methods starts its own
        // slots.
        kVirtualSlotCount
    };

    OrvaneString* GetCompositionText() { return OrvaneCallVirtual<OrvaneString*>(this, kSlotGetCompositionText); }
    IMECompositionMode GetImeMode() { return OrvaneCallVirtual<IMECompositionMode>(this, kSlotGetImeMode); }
    void SetImeMode(IMECompositionMode mode) { OrvaneCallVirtual<void>(this, kSlotSetImeMode, mode); }
    Vector2 GetCompositionCursor() { return OrvaneCallVirtual<Vector2>(this, kSlotGetCompositionCursor); }
    void SetCompositionCursor(Vector2 position) { OrvaneCallVirtual<void>(this, kSlotSetCompositionCursor, position); }
    bool HasMouse() { return OrvaneCallVirtual<bool>(this, kSlotHasMouse); }
    // True just in the frame the button goes down, while MouseButtonHeld stays true for as long as
    // it is down. The pointer module passes 0 for left, 1 for right and 2 for middle.
    bool MouseButtonWentDown(int32_t button) { return OrvaneCallVirtual<bool>(this, kSlotMouseButtonWentDown, button); }
    bool MouseButtonWentUp(int32_t button) { return OrvaneCallVirtual<bool>(this, kSlotMouseButtonWentUp, button); }
    bool MouseButtonHeld(int32_t button) { return OrvaneCallVirtual<bool>(this, kSlotMouseButtonHeld, button); }
    Vector2 GetMousePoint() { return OrvaneCallVirtual<Vector2>(this, kSlotGetMousePoint); }
    Vector2 GetMouseScroll() { return OrvaneCallVirtual<Vector2>(this, kSlotGetMouseScroll); }
    bool SupportsTouch() { return OrvaneCallVirtual<bool>(this, kSlotSupportsTouch); }
    int32_t GetTouchTotal() { return OrvaneCallVirtual<int32_t>(this, kSlotGetTouchTotal); }
    // The index runs from 0 to one below GetTouchTotal: with two touches, 0 and 1 are valid. It is
    // a position in this frame's list and not the finger's id.
    Touch GetTouchAt(int32_t index) { return OrvaneCallVirtual<Touch>(this, kSlotGetTouchAt, index); }
    // The raw value has no smoothing applied.
    float ReadAxisRaw(OrvaneString* axisName) { return OrvaneCallVirtual<float>(this, kSlotReadAxisRaw, axisName); }
    bool ButtonWentDown(OrvaneString* buttonName) { return OrvaneCallVirtual<bool>(this, kSlotButtonWentDown, buttonName); }

    // The engine's input.
    OrvaneString* BaseGetCompositionText() { return Input::get_compositionString(); }
    // An override that wants the engine's answer calls the Base method. Calling the wrapper from
    // inside the override would dispatch back to the override and never end.
    IMECompositionMode BaseGetImeMode() { return Input::get_imeCompositionMode(); }
    void BaseSetImeMode(IMECompositionMode mode) { Input::set_imeCompositionMode(mode); }
    Vector2 BaseGetCompositionCursor() { return Input::get_compositionCursorPos(); }
    void BaseSetCompositionCursor(Vector2 position) { Input::set_compositionCursorPos(position); }
    bool BaseHasMouse() { return Input::get_mousePresent(); }
    bool BaseMouseButtonWentDown(int32_t button) { return Input::GetMouseButtonDown(button); }
    bool BaseMouseButtonWentUp(int32_t button) { return Input::GetMouseButtonUp(button); }
    bool BaseMouseButtonHeld(int32_t button) { return Input::GetMouseButton(button); }
    Vector2 BaseGetMousePoint();
    Vector2 BaseGetMouseScroll() { return Input::get_mouseScrollDelta(); }
    bool BaseSupportsTouch() { return Input::get_touchSupported(); }
    int32_t BaseGetTouchTotal() { return Input::get_touchCount(); }
    Touch BaseGetTouchAt(int32_t index) { return Input::GetTouch(index); }
    float BaseReadAxisRaw(OrvaneString* axisName) { return Input::GetAxisRaw(axisName); }
    bool BaseButtonWentDown(OrvaneString* buttonName) { return Input::GetButtonDown(buttonName); }
};
}
