#pragma once

// Registers the internal calls of the managed VorelEngine.TouchScreenKeyboard over the shell's
// on-screen keyboard.
void RegisterTouchScreenKeyboardBindings();
