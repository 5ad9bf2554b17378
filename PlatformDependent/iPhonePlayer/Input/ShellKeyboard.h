#pragma once

#include <cstdint>

// The app shell's one on-screen keyboard as the engine reaches it: the shell installs its calls
// at launch, and its show becomes the deferred keyboard-show action. Without them every
// operation does nothing and reads as a hidden, empty, canceled keyboard. Main thread only.
enum { kKeyboardStatusCanceled = 2 };
struct ShellKeyboardCalls
{
    void (*create)(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
        const char* placeholder, int32_t characterLimit);
    void (*show)();
    void (*hide)();
    const char* (*getText)();     // valid until the keyboard's text changes
    void (*setText)(const char* text);
    bool (*isActive)();
    void (*setCharacterLimit)(int32_t limit);
    int32_t (*getStatus)();
    void (*getSelection)(int32_t* start, int32_t* length);
    void (*setSelection)(int32_t start, int32_t length);
};
void SetShellKeyboardCalls(const ShellKeyboardCalls& calls);

// Creates the keyboard (editing, status 0); the shell shows it when asked. Null texts count as
// empty. The type index is the engine's (0-10).
void KeyboardCreate(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
    const char* placeholder, int32_t characterLimit);
void KeyboardShow();
// Ends editing: an editing keyboard reports lost focus (3).
void KeyboardHide();
const char* KeyboardGetText();
void KeyboardSetText(const char* text);
bool KeyboardIsActive();
void KeyboardSetCharacterLimit(int32_t limit);
// 0 editing, 1 done, 2 canceled, 3 lost focus.
int32_t KeyboardGetStatus();
void KeyboardGetSelection(int32_t* start, int32_t* length);
void KeyboardSetSelection(int32_t start, int32_t length);
