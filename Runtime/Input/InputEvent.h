#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2f.h"

enum InputEventType : int32_t
{
    kInputEventMouseDown = 0,
    kInputEventMouseUp = 1,
    kInputEventMouseMove = 2,
    kInputEventMouseDrag = 3,
    kInputEventKeyDown = 4,
    kInputEventKeyUp = 5,
    kInputEventScrollWheel = 6,
    kInputEventRepaint = 7,
    kInputEventLayout = 8,
    kInputEventDragUpdated = 9,
    kInputEventDragPerform = 10,
    kInputEventUnset = 11,  // a new event
    kInputEventIgnore = 11,
    kInputEventUsed = 12,
    kInputEventDragExited = 15,
    kInputEventContextClick = 16,
    kInputEventMouseEnterWindow = 20,
    kInputEventMouseLeaveWindow = 21,
};

// One event for the immediate-mode GUI. Owns its command name: copies duplicate it.
struct InputEvent
{
    InputEvent() : InputEvent(0) {}
    // Type kInputEventUnset, every other field zero, for the given display.
    explicit InputEvent(int32_t displayIndex);
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // A copy of name, or none for null.
    void SetCommandName(const char* name);
    const char* GetCommandName() const { return commandName; }

    int32_t type;
    int32_t reserved;         // zero in every event the engine makes; copied with the type
    Vector2f mousePosition;   // GUI coordinates: pixels from the left and from the top
    Vector2f delta;           // mouse delta of the frame
    int32_t button;
    int32_t modifiers;        // modifier-key bits
    float pressure;
    int32_t clickCount;
    int16_t character;
    uint16_t keyCode;
    int32_t displayIndex;
    uint64_t extra;           // copied unchanged

private:
    char* commandName;        // may be null
};
