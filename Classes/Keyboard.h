#pragma once

#include <cstdint>
#include <string>

// The shell's on-screen keyboard on a host without a text input of its own: it keeps what the
// engine set (options, texts, limit, selection) and whether it is shown. Main thread only.
struct KeyboardState
{
    int32_t keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string text;
    std::string placeholder;
    int32_t characterLimit = 0;   // 0 is no limit
    bool active = false;
    int32_t status = 0;           // 0 shown, 1 done (hidden)
    int32_t selectionStart = 0;
    int32_t selectionLength = 0;
};

// Hands the keyboard's operations to the engine.
void InstallShellKeyboard();
// Hidden and empty again.
void ResetShellKeyboard();
const KeyboardState& GetShellKeyboardState();
