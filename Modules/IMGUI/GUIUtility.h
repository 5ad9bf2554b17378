#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"

class GUIState;
struct BehaviourGUIState;

// Whether the point lies in the rectangle: the left and top edges belong to it, the others not.
inline bool GUIRectContains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

// Focus types of a control id: 0 passive and 2 keyboard-less are not focusable.
enum GUIFocusType
{
    kGUIFocusPassive = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusNative = 2,
};

// The id of the next control of the calling OnGUI: the same sequence of calls gives the same ids
// in every event of a frame. Outside OnGUI a fresh id; in a used event -1. The rectangle, when
// given, is kept for focusable controls.
int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType, const Rectf* rect = nullptr);

// The event's type as the control sees it: mouse and key events it must not react to read as
// ignore (11). With id 0 it is the type for no particular control.
int32_t GetTypeForControl(GUIState& state, int32_t id);
// The same for an event type other than the state's event.
int32_t FilterEventTypeForControl(GUIState& state, int32_t type, int32_t id);

// Moves keyboard focus over the id lists, in order, after a Tab key-down nobody used: forward
// for a positive direction, backward for a negative one; no focusable control gives 0.
void MoveKeyboardFocus(GUIState& state, const dynamic_array<BehaviourGUIState*>& lists, int32_t direction);

// Mouse capture of the managed GUI: taken by a control that became hot, released otherwise.
void TakeGUICapture();
void ReleaseGUICapture();
