/*
 * Gives managed code access to the engine's input: keys, axes, buttons, the mouse, touches and
 * text composition. Calls end in native functions reached through OrvaneInternalCall, which gets a
 * slot for the function and its managed signature. Structs are not returned by the engine
 * directly: a public method zeroes a local, has an INTERNAL_ method pass its address to the
 * engine, and returns the local. Those methods, GetKey and the setter of the composition cursor
 * first make sure that the static constructor has run. The tables at the end register the types
 * with the runtime.
 */
#include "managed/engine-api/services/display-and-input/Input.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::IMECompositionMode;
using VorelEngine::Input;
using VorelEngine::Touch;
using VorelEngine::Vector2;
using VorelEngine::Vector3;

// One slot per native function, null at first. Each type must match the native function exactly,
// since a call through a wrong pointer type is undefined. Vectors and touches travel through
// pointers, while numbers, flags, enums and strings are passed as they are.
bool (*s_GetKeyInt)(int32_t) = nullptr;
float (*s_GetAxis)(OrvaneString*) = nullptr;
float (*s_GetAxisRaw)(OrvaneString*) = nullptr;
bool (*s_GetButtonDown)(OrvaneString*) = nullptr;
bool (*s_GetMouseButton)(int32_t) = nullptr;
bool (*s_GetMouseButtonDown)(int32_t) = nullptr;
bool (*s_GetMouseButtonUp)(int32_t) = nullptr;
void (*s_GetMousePosition)(Vector3*) = nullptr;
void (*s_GetMouseScrollDelta)(Vector2*) = nullptr;
bool (*s_GetMousePresent)() = nullptr;
bool (*s_GetTouchSupported)() = nullptr;
int32_t (*s_GetTouchCount)() = nullptr;
void (*s_GetTouch)(int32_t, Touch*) = nullptr;
IMECompositionMode (*s_GetIMECompositionMode)() = nullptr;
void (*s_SetIMECompositionMode)(IMECompositionMode) = nullptr;
OrvaneString* (*s_GetCompositionString)() = nullptr;
void (*s_GetCompositionCursorPos)(Vector2*) = nullptr;
void (*s_SetCompositionCursorPos)(Vector2*) = nullptr;

// The field starts as null anyway, so this changes nothing unless the field was written before.
void Input_cctor() { Input::s_Reserved = nullptr; }

// Called by the methods that do some work around an engine call; those that only forward go
// without it.
void EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<Input>()); }
}

namespace VorelEngine
{
void* Input::s_Reserved = nullptr;

bool Input::GetKeyInt(int32_t key) { return OrvaneInternalCall(s_GetKeyInt, "VorelEngine.Input::GetKeyInt(System.Int32)")(key); }

bool Input::GetKey(KeyCode key)
{
    EnsureStatics();
    // The key converts to its number without a check, so a value outside the enum reaches the
    // engine too.
    return GetKeyInt(key);
}

// The name is handed on as it is, null or empty included. GetAxisRaw and GetButtonDown do the
// same.
float Input::GetAxis(OrvaneString* axisName) { return OrvaneInternalCall(s_GetAxis, "VorelEngine.Input::GetAxis(System.String)")(axisName); }

float Input::GetAxisRaw(OrvaneString* axisName)
{
    // Needs a slot of its own although the signature equals that of GetAxis: a slot stands for one
    // function, and a shared one could answer with the other's values.
    return OrvaneInternalCall(s_GetAxisRaw, "VorelEngine.Input::GetAxisRaw(System.String)")(axisName);
}

bool Input::GetButtonDown(OrvaneString* buttonName)
{
    return OrvaneInternalCall(s_GetButtonDown, "VorelEngine.Input::GetButtonDown(System.String)")(buttonName);
}

// The number is not checked for range, here or in the Down and Up forms, so a negative one goes to
// the engine as well.
bool Input::GetMouseButton(int32_t button)
{
    return OrvaneInternalCall(s_GetMouseButton, "VorelEngine.Input::GetMouseButton(System.Int32)")(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return OrvaneInternalCall(s_GetMouseButtonDown, "VorelEngine.Input::GetMouseButtonDown(System.Int32)")(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return OrvaneInternalCall(s_GetMouseButtonUp, "VorelEngine.Input::GetMouseButtonUp(System.Int32)")(button);
}

// The & in the signature marks a parameter passed by reference, which is a pointer on this side.
// It must point to a whole Vector3 for the engine to write to.
void Input::INTERNAL_get_mousePosition(Vector3* value)
{
    OrvaneInternalCall(s_GetMousePosition, "VorelEngine.Input::INTERNAL_get_mousePosition(VorelEngine.Vector3&)")(value);
}

Vector3 Input::get_mousePosition()
{
    EnsureStatics();
    // Zeroed first, so that the result is (0, 0, 0) and not undefined if the engine writes
    // nothing.
    Vector3 position {};
    INTERNAL_get_mousePosition(&position);
    return position;
}

// Takes a Vector2, unlike the mouse position: the pointer type, the slot and the signature have to
// change together.
void Input::INTERNAL_get_mouseScrollDelta(Vector2* value)
{
    OrvaneInternalCall(s_GetMouseScrollDelta, "VorelEngine.Input::INTERNAL_get_mouseScrollDelta(VorelEngine.Vector2&)")(value);
}

Vector2 Input::get_mouseScrollDelta()
{
    EnsureStatics();
    // If nothing is written, this reads as no scrolling.
    Vector2 delta {};
    INTERNAL_get_mouseScrollDelta(&delta);
    return delta;
}

// This and the two queries below return a single plain value, so they need neither a local nor an
// output pointer.
bool Input::get_mousePresent() { return OrvaneInternalCall(s_GetMousePresent, "VorelEngine.Input::get_mousePresent()")(); }

bool Input::get_touchSupported() { return OrvaneInternalCall(s_GetTouchSupported, "VorelEngine.Input::get_touchSupported()")(); }

// GetTouch does not compare its index with this count, so a caller has to stay below it: with a
// count of 2, the indices are 0 and 1.
int32_t Input::get_touchCount() { return OrvaneInternalCall(s_GetTouchCount, "VorelEngine.Input::get_touchCount()")(); }

// The engine writes through this pointer into the managed struct, so the layout of Touch must
// agree on both sides.
void Input::INTERNAL_CALL_GetTouch(int32_t index, Touch* value)
{
    OrvaneInternalCall(s_GetTouch, "VorelEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,VorelEngine.Touch&)")(index, value);
}

Touch Input::GetTouch(int32_t index)
{
    EnsureStatics();
    // If the engine writes nothing for an index, the caller gets a touch with all fields zero.
    // Finger id 0 is then no proof of a real touch.
    Touch touch {};
    INTERNAL_CALL_GetTouch(index, &touch);
    return touch;
}

IMECompositionMode Input::get_imeCompositionMode()
{
    return OrvaneInternalCall(s_GetIMECompositionMode, "VorelEngine.Input::get_imeCompositionMode()")();
}

// The mode goes on unchecked, whatever its number.
void Input::set_imeCompositionMode(IMECompositionMode mode)
{
    OrvaneInternalCall(s_SetIMECompositionMode, "VorelEngine.Input::set_imeCompositionMode(VorelEngine.IMECompositionMode)")(mode);
}

// Hands back the engine's string as it comes; a null would not be turned into an empty string.
OrvaneString* Input::get_compositionString()
{
    return OrvaneInternalCall(s_GetCompositionString, "VorelEngine.Input::get_compositionString()")();
}

void Input::INTERNAL_get_compositionCursorPos(Vector2* value)
{
    OrvaneInternalCall(s_GetCompositionCursorPos, "VorelEngine.Input::INTERNAL_get_compositionCursorPos(VorelEngine.Vector2&)")(value);
}

// Takes a pointer although it only sets a value: vectors cross to the engine by reference in both
// directions.
void Input::INTERNAL_set_compositionCursorPos(Vector2* value)
{
    OrvaneInternalCall(s_SetCompositionCursorPos, "VorelEngine.Input::INTERNAL_set_compositionCursorPos(VorelEngine.Vector2&)")(value);
}

Vector2 Input::get_compositionCursorPos()
{
    EnsureStatics();
    // Zeroed for the same reason as the mouse position.
    Vector2 position {};
    INTERNAL_get_compositionCursorPos(&position);
    return position;
}

void Input::set_compositionCursorPos(Vector2 position)
{
    EnsureStatics();
    // The address is that of this method's own copy, so the caller's vector stays untouched; it is
    // valid only until this method returns.
    INTERNAL_set_compositionCursorPos(&position);
}
}

// A value type, so managed code copies a touch whole and a copy does not follow later changes. Its
// fields are registered as private, and only the five getters below give access: pressure, radius
// and the angles have none in this table.
ORVANE_CLASS(VorelEngine::Touch, "VorelEngine", "Touch", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_FingerId, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Position, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RawPosition, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PositionDelta, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TimeDelta, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TapCount, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Phase, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Type, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Pressure, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_maximumPossiblePressure, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Radius, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RadiusVariance, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AltitudeAngle, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AzimuthAngle, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_fingerId", &VorelEngine::Touch::get_fingerId, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_position", &VorelEngine::Touch::get_position, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_positionDelta", &VorelEngine::Touch::get_positionDelta, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_phase", &VorelEngine::Touch::get_phase, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_type", &VorelEngine::Touch::get_type, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::Input, "VorelEngine", "Input", kCoreModule, System::Object)
{
    ORVANE_STATIC_FIELD(s_Reserved, kOrvaneFieldPrivate);
    // Ties Input_cctor to the class, which is how EnsureStatics reaches it.
    ORVANE_STATIC_CONSTRUCTOR(&Input_cctor);
    // The compiler does not compare these texts with the functions beside them, so a rename has to
    // be made in both places.
    ORVANE_METHOD("GetKeyInt", &VorelEngine::Input::GetKeyInt, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetKey", &VorelEngine::Input::GetKey, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetAxis", &VorelEngine::Input::GetAxis, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetAxisRaw", &VorelEngine::Input::GetAxisRaw, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetButtonDown", &VorelEngine::Input::GetButtonDown, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMouseButton", &VorelEngine::Input::GetMouseButton, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMouseButtonDown", &VorelEngine::Input::GetMouseButtonDown, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMouseButtonUp", &VorelEngine::Input::GetMouseButtonUp, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_mousePosition", &VorelEngine::Input::get_mousePosition, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_mouseScrollDelta", &VorelEngine::Input::get_mouseScrollDelta, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_mousePresent", &VorelEngine::Input::get_mousePresent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_touchSupported", &VorelEngine::Input::get_touchSupported, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_touchCount", &VorelEngine::Input::get_touchCount, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetTouch", &VorelEngine::Input::GetTouch, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_imeCompositionMode", &VorelEngine::Input::get_imeCompositionMode, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_imeCompositionMode", &VorelEngine::Input::set_imeCompositionMode, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_compositionString", &VorelEngine::Input::get_compositionString, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_compositionCursorPos", &VorelEngine::Input::get_compositionCursorPos, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_compositionCursorPos", &VorelEngine::Input::set_compositionCursorPos, kOrvaneStatic, kOrvaneNotVirtual);
}
// The enums have empty bodies: this registers their name, module and base type, but no members.
ORVANE_CLASS(VorelEngine::KeyCode, "VorelEngine", "KeyCode", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::TouchPhase, "VorelEngine", "TouchPhase", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::TouchType, "VorelEngine", "TouchType", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::IMECompositionMode, "VorelEngine", "IMECompositionMode", kCoreModule, System::Enum) {}
