#pragma once

#include <cstdint>

// The app shell's one on-screen keyboard as the engine reaches it: the shell installs its calls
// at launch. Without them every operation does nothing and reads as a hidden, empty keyboard.
// Main thread only.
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

// Creates and shows the keyboard; null texts count as empty.
void KeyboardCreate(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
    const char* placeholder, int32_t characterLimit);
void KeyboardShow();
void KeyboardHide();
const char* KeyboardGetText();
void KeyboardSetText(const char* text);
bool KeyboardIsActive();
void KeyboardSetCharacterLimit(int32_t limit);
int32_t KeyboardGetStatus();
void KeyboardGetSelection(int32_t* start, int32_t* length);
void KeyboardSetSelection(int32_t start, int32_t length);
