/*
 * Connects managed keyboard objects to the one on-screen keyboard of the shell. The constructor
 * call allocates a native record, sets up the shell's keyboard from it and returns the record as
 * the handle; the destroy call frees it. The instance calls between them use the record mainly as
 * proof that the object is alive, then act on the shared keyboard, so several managed objects see
 * the same text and state. The selection calls take no object at all.
 */
#include "Runtime/Export/TouchScreenKeyboardBindings.h"

#include <cstdint>

#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedRecordBindings.h"

namespace
{
// The managed constructor's argument record: six 32-bit values.
struct TouchScreenKeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
    int32_t characterLimit;
};
// Six fields of 4 bytes make 24, so there is no padding. The check guards the size only: the field
// order must also match the managed record, because the constructor reads it through a plain
// pointer.
static_assert(sizeof(TouchScreenKeyboardArguments) == 24, "six 32-bit values");

// The native side of one managed keyboard object. The shell has one keyboard; the record only
// has to exist for the instance calls.
struct TouchScreenKeyboardRecord
{
    int32_t keyboardType = 0;
    // An owned copy, because the marshalled string it comes from ends with the constructor call.
    core::string placeholder { kMemDefault };
    uint8_t autocorrection = 0;
    uint8_t multiline = 0;
    uint8_t secure = 0;
    uint8_t alert = 0;
    // The one field that changes after construction, through set_characterLimit.
    int32_t characterLimit = 0;
};

// The caller receives the record as a raw pointer and must hand it to Internal_Destroy to have it
// freed.
void* TouchScreenKeyboard_InternalConstructorHelper(const TouchScreenKeyboardArguments* arguments, ScriptingStringPtr text,
    ScriptingStringPtr placeholder)
{
    // Both marshallers live to the end of the function, so the text pointer given to
    // KeyboardCreate is valid during that call.
    ScriptingStringMarshaller textString(text);
    ScriptingStringMarshaller placeholderString(placeholder);
    TouchScreenKeyboardRecord* record = NewObjectWithLabel<TouchScreenKeyboardRecord>(kMemDefault);
    record->keyboardType = static_cast<int32_t>(arguments->keyboardType);
    record->placeholder = placeholderString.EngineString();
    // Compared with 0 rather than cast, since the target is one byte: a value of 256 would be cut
    // to 0, while the comparison stores 1.
    record->autocorrection = arguments->autocorrection != 0;
    record->multiline = arguments->multiline != 0;
    record->secure = arguments->secure != 0;
    record->alert = arguments->alert != 0;
    record->characterLimit = arguments->characterLimit;
    // The initial text goes to the shell and is not kept in the record, which is why get_text asks
    // the shell for it.
    KeyboardCreate(record->keyboardType, record->autocorrection, record->multiline, record->secure, record->alert,
        textString.EngineString().c_str(), record->placeholder.c_str(), record->characterLimit);
    // The shell shows it at the next frame.
    RequestKeyboardShow();
    // Counted under the same kind that Internal_Destroy uses, so creations and frees can be
    // balanced.
    return CountManagedRecordCreated(record, kManagedRecordKeyboard);
}

// Frees only the record; it makes no call to hide the shell's keyboard. A null handle is not
// counted as freed, and the memory label must stay the one used for the allocation.
void TouchScreenKeyboard_Internal_Destroy(void* handle)
{
    if (handle == nullptr)
        return;
    DeleteObjectWithLabel(static_cast<TouchScreenKeyboardRecord*>(handle), kMemDefault);
    CountManagedRecordFreed(kManagedRecordKeyboard);
}

ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
{
    // The returned record is not needed. The call is made for its check, which raises for an
    // object without a native record before the shell is asked.
    GetPointerHolderSelfOrThrow<TouchScreenKeyboardRecord>(self);
    return CreateScriptingString(KeyboardGetText());
}

void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    GetPointerHolderSelfOrThrow<TouchScreenKeyboardRecord>(self);
    ScriptingStringMarshaller textString(text);
    KeyboardSetText(textString.EngineString().c_str());
}

bool TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    GetPointerHolderSelfOrThrow<TouchScreenKeyboardRecord>(self);
    return KeyboardIsActive();
}

// Shows or hides at once through the shell, unlike the constructor, which only requests the
// keyboard.
void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, int32_t active)
{
    GetPointerHolderSelfOrThrow<TouchScreenKeyboardRecord>(self);
    if (ScriptingBool(active))
        KeyboardShow();
    else
        KeyboardHide();
}

int32_t TouchScreenKeyboard_get_status(ScriptingObjectPtr self)
{
    GetPointerHolderSelfOrThrow<TouchScreenKeyboardRecord>(self);
    return KeyboardGetStatus();
}

void TouchScreenKeyboard_set_characterLimit(ScriptingObjectPtr self, int32_t limit)
{
    // The record is updated first because resolving `self` can raise; in that case the shell's
    // limit stays as it was.
    GetPointerHolderSelfOrThrow<TouchScreenKeyboardRecord>(self)->characterLimit = limit;
    KeyboardSetCharacterLimit(limit);
}

// Works without `self`, as the selection belongs to the shell's keyboard. Both pointers are handed
// on for the shell to fill.
void TouchScreenKeyboard_GetSelection(int32_t* start, int32_t* length)
{
    KeyboardGetSelection(start, length);
}

void TouchScreenKeyboard_SetSelection(int32_t start, int32_t length)
{
    KeyboardSetSelection(start, length);
}
}

void RegisterTouchScreenKeyboardBindings()
{
    // The method part of this name repeats the class name, unlike the names below it. The look-up
    // goes by the full string, so the repetition has to stay.
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
        reinterpret_cast<const void*>(&TouchScreenKeyboard_InternalConstructorHelper));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::Internal_Destroy", reinterpret_cast<const void*>(&TouchScreenKeyboard_Internal_Destroy));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::get_text", reinterpret_cast<const void*>(&TouchScreenKeyboard_get_text));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::set_text", reinterpret_cast<const void*>(&TouchScreenKeyboard_set_text));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::get_active", reinterpret_cast<const void*>(&TouchScreenKeyboard_get_active));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::set_active", reinterpret_cast<const void*>(&TouchScreenKeyboard_set_active));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::get_status", reinterpret_cast<const void*>(&TouchScreenKeyboard_get_status));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::set_characterLimit", reinterpret_cast<const void*>(&TouchScreenKeyboard_set_characterLimit));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::GetSelection", reinterpret_cast<const void*>(&TouchScreenKeyboard_GetSelection));
    RegisterInternalCall("VorelEngine.TouchScreenKeyboard::SetSelection", reinterpret_cast<const void*>(&TouchScreenKeyboard_SetSelection));
}
