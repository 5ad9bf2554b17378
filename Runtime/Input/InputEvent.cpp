/*
 * Implements the copying and cleanup of input events. Each event owns a separate heap copy of its
 * command name, so construction, assignment and destruction go through the same duplicate and free
 * steps, with one memory label for both.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"

namespace
{
// Returns null for a null name and also when the allocation fails, so an event may end up without
// a name. The size includes the terminating zero.
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 1, kMemInput, 0, __FILE__, __LINE__));
    if (copy != nullptr)
        std::memcpy(copy, name, size);
    return copy;
}
}

InputEvent::InputEvent(int32_t display)
    : type(kInputEventUnset)
    , reserved(0)
    , mousePosition(0.0f, 0.0f)
    , delta(0.0f, 0.0f)
    , button(0)
    , modifiers(0)
    , pressure(0.0f)
    , clickCount(0)
    , character(0)
    , keyCode(0)
    , displayIndex(display)
    , extra(0)
    , commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type)
    , reserved(other.reserved)
    , mousePosition(other.mousePosition)
    , delta(other.delta)
    , button(other.button)
    , modifiers(other.modifiers)
    , pressure(other.pressure)
    , clickCount(other.clickCount)
    , character(other.character)
    , keyCode(other.keyCode)
    , displayIndex(other.displayIndex)
    , extra(other.extra)
    , commandName(DuplicateName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (&other == this)
        return *this;
    type = other.type;
    reserved = other.reserved;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    extra = other.extra;
    // The name cannot be assigned like the other fields: two events would then free the same
    // string.
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeWithLabel(commandName, kMemInput);
}

void InputEvent::SetCommandName(const char* name)
{
    // The copy is made before the old string is freed, so name may point to this event's current
    // command name.
    char* copy = DuplicateName(name);
    FreeWithLabel(commandName, kMemInput);
    commandName = copy;
}
