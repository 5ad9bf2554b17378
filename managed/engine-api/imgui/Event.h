#pragma once
// One input event of the immediate-mode GUI (mouse, keys, commands, repaint, layout), held by
// the engine and read through the getters. The GUI pass reuses one master event; other code (the
// UI package's text input) keeps its own and fills it with PopEvent.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/services/display-and-input/Input.h"

namespace VorelEngine
{
enum EventType : int32_t
{
    EventType_MouseDown = 0,
    EventType_MouseUp = 1,
    EventType_MouseMove = 2,
    EventType_MouseDrag = 3,
    EventType_KeyDown = 4,
    EventType_KeyUp = 5,
    EventType_ScrollWheel = 6,
    EventType_Repaint = 7,
    EventType_Layout = 8,
    EventType_DragUpdated = 9,
    EventType_DragPerform = 10,
    EventType_Ignore = 11,      // filtered away for this control; a new record's type
    EventType_Used = 12,        // consumed by a control
    EventType_ValidateCommand = 13,
    EventType_ExecuteCommand = 14,
    EventType_DragExited = 15,
    EventType_ContextClick = 16,
    EventType_MouseEnterWindow = 20,
    EventType_MouseLeaveWindow = 21,
};

// Modifier-key bits; equality of events ignores CapsLock.
enum EventModifiers : int32_t
{
    EventModifiers_None = 0,
    EventModifiers_Shift = 1,
    EventModifiers_Control = 2,
    EventModifiers_Alt = 4,
    EventModifiers_Command = 8,
    EventModifiers_Numeric = 16,
    EventModifiers_CapsLock = 32,
    EventModifiers_FunctionKey = 64,
};

// How a control takes keyboard focus: Keyboard controls are reached by Tab, the others not.
enum FocusType : int32_t
{
    FocusType_Passive = 0,
    FocusType_Keyboard = 1,
    FocusType_Native = 2,
};

struct Event : OrvaneObject
{
    void* m_Ptr;  // the engine's event record, owned; zero after finalization

    static Event* s_Current;      // null until the first GUI pass
    static Event* s_MasterEvent;  // the one event every pass reuses, made on first use

    void ctor() { ctor(0); }
    // An empty event (type Ignore) of the display.
    void ctor(int32_t displayIndex);
    void Finalize();

    // Moves the oldest queued GUI event into the record; false, reading and writing nothing,
    // when the queue is empty or the event (or its record) is gone.
    static bool PopEvent(Event* outEvent);

    static Event* get_current() { return s_Current; }
    // Called by the engine before each GUI pass: the master event becomes current for the display.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);

    // As stored; get_type filters input away that the display's GUI does not accept (Ignore).
    EventType get_rawType();
    EventType get_type();
    Vector2 get_mousePosition();
    EventModifiers get_modifiers();
    // The character the key produced; 0 for none.
    char16_t get_character();
    KeyCode get_keyCode();
    void set_displayIndex(int32_t displayIndex);
    // Empty for events without a command.
    OrvaneString* get_commandName();
    bool get_isKey();
    bool get_isMouse();

    int32_t GetHashCode();
    // Same class, filtered type and modifiers (CapsLock aside); then key codes for key events and
    // mouse positions for mouse events. Other kinds are equal only to themselves.
    bool Equals(OrvaneObject* other);
    OrvaneString* ToString();

    static void Internal_SetNativeEvent(void* record);
};
}
