/*
 * Forwards keyboard requests to a table of function pointers supplied by the shell. Each entry may
 * be null: requests then do nothing and queries return a default, which is also the state before a
 * table is set. Null text becomes an empty string in both directions.
 */
#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"

#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

namespace
{
ShellKeyboardCalls s_Keyboard = {};

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
}

void SetShellKeyboardCalls(const ShellKeyboardCalls& calls)
{
    s_Keyboard = calls;
    // Installing a table without a show call also clears the action set by an earlier one.
    SetKeyboardShowAction(calls.show != nullptr ? KeyboardShow : nullptr);
}

void KeyboardCreate(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
    const char* placeholder, int32_t characterLimit)
{
    if (s_Keyboard.create != nullptr)
        s_Keyboard.create(keyboardType, autocorrection, multiline, secure, alert, OrEmpty(text), OrEmpty(placeholder), characterLimit);
}

void KeyboardShow()
{
    if (s_Keyboard.show != nullptr)
        s_Keyboard.show();
}

void KeyboardHide()
{
    if (s_Keyboard.hide != nullptr)
        s_Keyboard.hide();
}

const char* KeyboardGetText()
{
    return s_Keyboard.getText != nullptr ? OrEmpty(s_Keyboard.getText()) : "";
}

void KeyboardSetText(const char* text)
{
    if (s_Keyboard.setText != nullptr)
        s_Keyboard.setText(OrEmpty(text));
}

bool KeyboardIsActive()
{
    return s_Keyboard.isActive != nullptr && s_Keyboard.isActive();
}

void KeyboardSetCharacterLimit(int32_t limit)
{
    if (s_Keyboard.setCharacterLimit != nullptr)
        s_Keyboard.setCharacterLimit(limit);
}

int32_t KeyboardGetStatus()
{
    // Without a status call the keyboard reads as cancelled, not as open.
    return s_Keyboard.getStatus != nullptr ? s_Keyboard.getStatus() : kKeyboardStatusCanceled;
}

// Both outputs are zeroed first, so a missing call yields an empty selection at 0. Neither pointer
// may be null.
void KeyboardGetSelection(int32_t* start, int32_t* length)
{
    *start = 0;
    *length = 0;
    if (s_Keyboard.getSelection != nullptr)
        s_Keyboard.getSelection(start, length);
}

void KeyboardSetSelection(int32_t start, int32_t length)
{
    if (s_Keyboard.setSelection != nullptr)
        s_Keyboard.setSelection(start, length);
}
