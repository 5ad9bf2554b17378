/*
 * Serves the managed Input and Event classes from native input state. Input calls ask the input
 * manager for keys, axes, buttons, mouse and text composition, and fall back to false, zero or an
 * empty string while there is no manager; touches come from the touch records instead. Event calls
 * work on a native InputEvent that the managed object holds by pointer, filled from the GUI event
 * queue by PopEvent. RegisterInputBindings ties each function to its managed name. Bad indices and
 * key codes raise managed exceptions.
 */
#include "Runtime/Export/InputBindings.h"

#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// Mouse buttons run from 0 to 6. The last key code is itself still accepted.
enum
{
    kMouseButtonCount = 7,
    kLastKeyCode = 669,
};

// Maps a button to its place in the key code range, so mouse buttons share the key queries: button
// 2 becomes kMouseButtonKeyCode + 2, while -1 and 7 raise.
int32_t MouseButtonKeyOrThrow(int32_t button)
{
    if (button < 0 || button >= kMouseButtonCount)
        RaiseArgumentException("Invalid mouse button index.");
    return kMouseButtonKeyCode + button;
}

// Held, or went down within this frame (a press and release inside one frame still counts).
bool IsKeyHeldOrDown(int32_t key)
{
    const InputManager* input = GetInputManager();
    return input != nullptr && (input->GetKey(key) || input->GetKeyDown(key));
}

bool Input_GetKeyInt(int32_t key)
{
    // Code 0 is answered before the range check: it is never held, but asking for it is no error.
    if (key == 0)
        return false;
    // Runs before the manager is looked up, so -1 or 670 raises even when there is no input
    // manager.
    if (key < 0 || key > kLastKeyCode)
        RaiseArgumentException("Invalid KeyCode enum.");
    return IsKeyHeldOrDown(key);
}

float Input_GetAxis(ScriptingStringPtr name)
{
    // The marshaller is a named local, so the converted name outlives the query that reads it
    // through a plain char pointer.
    ScriptingStringMarshaller axis(name);
    const InputManager* input = GetInputManager();
    return input != nullptr ? input->GetAxis(axis.EngineString().c_str()) : 0.0f;
}

float Input_GetAxisRaw(ScriptingStringPtr name)
{
    ScriptingStringMarshaller axis(name);
    const InputManager* input = GetInputManager();
    return input != nullptr ? input->GetAxisRaw(axis.EngineString().c_str()) : 0.0f;
}

bool Input_GetButtonDown(ScriptingStringPtr name)
{
    ScriptingStringMarshaller button(name);
    const InputManager* input = GetInputManager();
    // The null test has to stay on the left: && then skips the call when there is no manager.
    return input != nullptr && input->GetButtonDown(button.EngineString().c_str());
}

bool Input_GetMouseButton(int32_t button)
{
    // The index is checked while the argument is evaluated, so a bad button raises whether or not
    // a manager exists.
    return IsKeyHeldOrDown(MouseButtonKeyOrThrow(button));
}

// Reports only the press itself, unlike Input_GetMouseButton, which stays true while the button is
// held.
bool Input_GetMouseButtonDown(int32_t button)
{
    const int32_t key = MouseButtonKeyOrThrow(button);
    const InputManager* input = GetInputManager();
    return input != nullptr && input->GetKeyDown(key);
}

bool Input_GetMouseButtonUp(int32_t button)
{
    const int32_t key = MouseButtonKeyOrThrow(button);
    const InputManager* input = GetInputManager();
    return input != nullptr && input->GetKeyUp(key);
}

// The managed side expects three components; the mouse has two, so z is always 0.
void Input_INTERNAL_get_mousePosition(Vector3f* position)
{
    const InputManager* input = GetInputManager();
    const Vector2f mouse = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    *position = Vector3f(mouse.x, mouse.y, 0.0f);
}

void Input_INTERNAL_get_mouseScrollDelta(Vector2f* delta)
{
    const InputManager* input = GetInputManager();
    *delta = input != nullptr ? input->GetMouseScrollDelta() : Vector2f(0.0f, 0.0f);
}

// No mouse on the phone; touches always.
bool Input_get_mousePresent() { return false; }
bool Input_get_touchSupported() { return true; }

// Read from the touch records and not from the input manager, so it works without one. The count
// is the upper limit for Input_INTERNAL_CALL_GetTouch.
int32_t Input_get_touchCount()
{
    return static_cast<int32_t>(TouchRecordCount());
}

void Input_INTERNAL_CALL_GetTouch(int32_t index, TouchRecord* touch)
{
    // The sign is tested before the cast to unsigned. With 3 touches, 0 to 2 pass and 3 raises.
    if (index < 0 || static_cast<uint32_t>(index) >= TouchRecordCount())
        RaiseArgumentException("Index out of bounds.");
    // The index was in range, so a failed copy is not the caller's mistake and gets a different
    // exception type.
    if (!CopyTouchRecord(static_cast<uint32_t>(index), touch))
        RaiseVorelException("Internal error.");
}

int32_t Input_get_imeCompositionMode()
{
    const InputManager* input = GetInputManager();
    return input != nullptr ? input->GetIMECompositionMode() : 0;
}

// A mode set before the manager exists is lost; the getter then still reports 0.
void Input_set_imeCompositionMode(int32_t mode)
{
    if (InputManager* input = GetInputManager())
        input->SetIMECompositionMode(mode);
}

// Yields an empty managed string, not null, when there is no manager.
ScriptingStringPtr Input_get_compositionString()
{
    const InputManager* input = GetInputManager();
    return CreateScriptingString(input != nullptr ? input->GetCompositionString().c_str() : "");
}

void Input_INTERNAL_get_compositionCursorPos(Vector2f* position)
{
    const InputManager* input = GetInputManager();
    *position = input != nullptr ? input->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
}

// Reads the position only when there is a manager to take it.
void Input_INTERNAL_set_compositionCursorPos(const Vector2f* position)
{
    if (InputManager* input = GetInputManager())
        input->SetCompositionCursorPos(*position);
}

// The managed Event owns one engine event from its constructor to its finalizer.
void* Event_Internal_Create(int32_t displayIndex)
{
    // Memory and construction are separate so that the block is booked under kMemEditorGui. A
    // failed allocation returns null and no constructor runs.
    void* memory = NewWithLabel(sizeof(InputEvent), kMemEditorGui, 16, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) InputEvent(displayIndex) : nullptr;
}

// Undoes Event_Internal_Create step by step: the destructor is called by hand, then the block is
// freed under the label it was allocated with. A plain delete would not match that allocation.
// Null is accepted because creation can return it.
void Event_Internal_Destroy(void* event)
{
    if (event == nullptr)
        return;
    static_cast<InputEvent*>(event)->~InputEvent();
    DeleteWithLabel(event, kMemEditorGui);
}

// The dereference has no null check of its own and relies on the helper to raise when the wrapper
// holds no record. The accessors below all go through here.
InputEvent& EventSelf(ScriptingObjectPtr self) { return *GetPointerHolderSelfOrThrow<InputEvent>(self); }

// A null event or one whose record is gone takes nothing from the queue.
bool Event_PopEvent(ScriptingObjectPtr outEvent)
{
    // The wrapper is tested before its pointer is read, and the record before the queue is
    // touched, so an event is not removed without a place to put it.
    InputEvent* record = outEvent != nullptr ? static_cast<InputEvent*>(GetCachedPtrFromScriptingWrapper(outEvent)) : nullptr;
    return record != nullptr && GetGUIEventManager().PopEvent(*record);
}

int32_t Event_get_rawType(ScriptingObjectPtr self) { return EventSelf(self).type; }
int32_t Event_get_keyCode(ScriptingObjectPtr self) { return EventSelf(self).keyCode; }
// A managed char is 16 bits wide, hence the narrowing.
uint16_t Event_get_character(ScriptingObjectPtr self) { return static_cast<uint16_t>(EventSelf(self).character); }
int32_t Event_get_modifiers(ScriptingObjectPtr self) { return EventSelf(self).modifiers; }
// The struct is returned through a pointer supplied by the caller, as with the other vector
// getters here.
void Event_get_mousePosition_Injected(ScriptingObjectPtr self, Vector2f* position) { *position = EventSelf(self).mousePosition; }
void Event_set_displayIndex(ScriptingObjectPtr self, int32_t displayIndex) { EventSelf(self).displayIndex = displayIndex; }

ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    // An event without a command has a null name here; script code gets an empty string instead.
    const char* name = EventSelf(self).GetCommandName();
    return CreateScriptingString(name != nullptr ? name : "");
}
}

void RegisterInputBindings()
{
    // The casts erase the signatures, so a changed parameter list still compiles. Keep each
    // function in step with the managed declaration of the same name.
    RegisterInternalCall("VorelEngine.Input::GetKeyInt", reinterpret_cast<const void*>(&Input_GetKeyInt));
    RegisterInternalCall("VorelEngine.Input::GetAxis", reinterpret_cast<const void*>(&Input_GetAxis));
    RegisterInternalCall("VorelEngine.Input::GetAxisRaw", reinterpret_cast<const void*>(&Input_GetAxisRaw));
    RegisterInternalCall("VorelEngine.Input::GetButtonDown", reinterpret_cast<const void*>(&Input_GetButtonDown));
    RegisterInternalCall("VorelEngine.Input::GetMouseButton", reinterpret_cast<const void*>(&Input_GetMouseButton));
    RegisterInternalCall("VorelEngine.Input::GetMouseButtonDown", reinterpret_cast<const void*>(&Input_GetMouseButtonDown));
    RegisterInternalCall("VorelEngine.Input::GetMouseButtonUp", reinterpret_cast<const void*>(&Input_GetMouseButtonUp));
    RegisterInternalCall("VorelEngine.Input::INTERNAL_get_mousePosition", reinterpret_cast<const void*>(&Input_INTERNAL_get_mousePosition));
    RegisterInternalCall("VorelEngine.Input::INTERNAL_get_mouseScrollDelta", reinterpret_cast<const void*>(&Input_INTERNAL_get_mouseScrollDelta));
    RegisterInternalCall("VorelEngine.Input::get_mousePresent", reinterpret_cast<const void*>(&Input_get_mousePresent));
    RegisterInternalCall("VorelEngine.Input::get_touchSupported", reinterpret_cast<const void*>(&Input_get_touchSupported));
    RegisterInternalCall("VorelEngine.Event::Internal_Create", reinterpret_cast<const void*>(&Event_Internal_Create));
    RegisterInternalCall("VorelEngine.Event::Internal_Destroy", reinterpret_cast<const void*>(&Event_Internal_Destroy));
    RegisterInternalCall("VorelEngine.Event::PopEvent", reinterpret_cast<const void*>(&Event_PopEvent));
    RegisterInternalCall("VorelEngine.Event::get_rawType", reinterpret_cast<const void*>(&Event_get_rawType));
    RegisterInternalCall("VorelEngine.Event::get_keyCode", reinterpret_cast<const void*>(&Event_get_keyCode));
    RegisterInternalCall("VorelEngine.Event::get_character", reinterpret_cast<const void*>(&Event_get_character));
    RegisterInternalCall("VorelEngine.Event::get_modifiers", reinterpret_cast<const void*>(&Event_get_modifiers));
    RegisterInternalCall("VorelEngine.Event::get_commandName", reinterpret_cast<const void*>(&Event_get_commandName));
    RegisterInternalCall("VorelEngine.Event::get_mousePosition_Injected", reinterpret_cast<const void*>(&Event_get_mousePosition_Injected));
    RegisterInternalCall("VorelEngine.Event::set_displayIndex", reinterpret_cast<const void*>(&Event_set_displayIndex));
    RegisterInternalCall("VorelEngine.Input::get_touchCount", reinterpret_cast<const void*>(&Input_get_touchCount));
    RegisterInternalCall("VorelEngine.Input::INTERNAL_CALL_GetTouch", reinterpret_cast<const void*>(&Input_INTERNAL_CALL_GetTouch));
    RegisterInternalCall("VorelEngine.Input::get_imeCompositionMode", reinterpret_cast<const void*>(&Input_get_imeCompositionMode));
    RegisterInternalCall("VorelEngine.Input::set_imeCompositionMode", reinterpret_cast<const void*>(&Input_set_imeCompositionMode));
    RegisterInternalCall("VorelEngine.Input::get_compositionString", reinterpret_cast<const void*>(&Input_get_compositionString));
    RegisterInternalCall("VorelEngine.Input::INTERNAL_get_compositionCursorPos", reinterpret_cast<const void*>(&Input_INTERNAL_get_compositionCursorPos));
    RegisterInternalCall("VorelEngine.Input::INTERNAL_set_compositionCursorPos", reinterpret_cast<const void*>(&Input_INTERNAL_set_compositionCursorPos));
}
