#pragma once
// Keys, buttons, named axes, the pointer, touches and text composition as the engine's input
// state reports them for the current frame. Main thread only.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/ValueTypes.h"

namespace VorelEngine
{
// Key codes 1-669; 0 is no key. Mouse button n is key code 323 + n.
enum KeyCode : int32_t
{
    KeyCode_None = 0,
    KeyCode_Space = 32,
    KeyCode_E = 101,
    KeyCode_RightShift = 303,
    KeyCode_LeftShift = 304,
    KeyCode_Mouse0 = 323,
};

enum TouchPhase : int32_t
{
    TouchPhase_Began = 0,
    TouchPhase_Moved = 1,
    TouchPhase_Stationary = 2,
    TouchPhase_Ended = 3,
    TouchPhase_Canceled = 4,
};

enum TouchType : int32_t
{
    TouchType_Direct = 0,
    TouchType_Indirect = 1,
    TouchType_Stylus = 2,
};

enum IMECompositionMode : int32_t
{
    IMECompositionMode_Auto = 0,
    IMECompositionMode_On = 1,
    IMECompositionMode_Off = 2,
};

// One touch as the engine's touch table holds it, copied byte for byte.
struct Touch
{
    int32_t m_FingerId;         // the touch's slot 0-127, stable while the finger is down
    Vector2 m_Position;         // screen pixels, origin bottom-left
    Vector2 m_RawPosition;      // view units, origin top-left
    Vector2 m_PositionDelta;    // movement since the touch's previous frame
    float m_TimeDelta;          // seconds since the touch's previous frame
    int32_t m_TapCount;
    int32_t m_Phase;            // TouchPhase
    int32_t m_Type;             // TouchType
    float m_Pressure;
    float m_maximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_positionDelta() const { return m_PositionDelta; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    TouchPhase get_phase() const { return static_cast<TouchPhase>(m_Phase); }
    TouchType get_type() const { return static_cast<TouchType>(m_Type); }
};
static_assert(sizeof(Touch) == 68, "Touch is the engine's 68-byte touch record");

struct Input : OrvaneObject
{
    static void* s_Reserved;  // zeroed by the class constructor; nothing reads it

    // Key 0 is false; keys outside 0-669 raise ArgumentException.
    static bool GetKeyInt(int32_t key);
    // Held, or pressed this frame.
    static bool GetKey(KeyCode key);
    // Of the configured axes with that name, the value of largest magnitude; 0 when none has it.
    static float GetAxis(OrvaneString* axisName);
    static float GetAxisRaw(OrvaneString* axisName);
    static bool GetButtonDown(OrvaneString* buttonName);
    // Held, or pressed this frame; buttons 0-6, others raise ArgumentException.
    static bool GetMouseButton(int32_t button);
    // Pressed this frame only.
    static bool GetMouseButtonDown(int32_t button);
    // Released this frame only.
    static bool GetMouseButtonUp(int32_t button);
    // Pixels from the bottom-left corner; z is 0.
    static Vector3 get_mousePosition();
    static void INTERNAL_get_mousePosition(Vector3* value);
    static Vector2 get_mouseScrollDelta();
    static void INTERNAL_get_mouseScrollDelta(Vector2* value);
    static bool get_mousePresent();
    static bool get_touchSupported();

    static int32_t get_touchCount();
    // A snapshot of touch index 0 to touchCount - 1; others raise ArgumentException. Allocates
    // nothing: the record comes back by value.
    static Touch GetTouch(int32_t index);
    static void INTERNAL_CALL_GetTouch(int32_t index, Touch* value);

    static IMECompositionMode get_imeCompositionMode();
    static void set_imeCompositionMode(IMECompositionMode mode);
    static OrvaneString* get_compositionString();
    static Vector2 get_compositionCursorPos();
    static void set_compositionCursorPos(Vector2 position);
    static void INTERNAL_get_compositionCursorPos(Vector2* value);
    static void INTERNAL_set_compositionCursorPos(Vector2* value);
};
}
