#pragma once
// One input event of the immediate-mode GUI's queue (keys, commands, mouse), held by the engine
// and read through the getters. PopEvent moves the next queued event into a record.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
enum EventType : int32_t
{
    EventType_KeyDown = 4,
    EventType_ValidateCommand = 13,
    EventType_ExecuteCommand = 14,
};

struct Event : OrvaneObject
{
    void* m_Ptr;  // the engine's event; zero when its creation failed

    void ctor() { ctor(0); }
    // An empty event of the display.
    void ctor(int32_t displayIndex);
    void Finalize();

    // False, leaving the record as it was, when the queue is empty; a null record raises
    // ArgumentNullException.
    static bool PopEvent(Event* outEvent);

    EventType get_rawType();
    // As the raw type: this engine marks no event as used or ignored before scripts see it.
    EventType get_type() { return get_rawType(); }
    int32_t get_keyCode();
    // The character the key produced; 0 for none.
    char16_t get_character();
    // Bits: 1 shift, 2 control, 4 alt, 8 command.
    int32_t get_modifiers();
    // Null for events without a command.
    OrvaneString* get_commandName();
};
}
