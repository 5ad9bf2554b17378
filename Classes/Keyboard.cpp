#include "Classes/Keyboard.h"

#include "PlatformDependent/iPhonePlayer/ShellKeyboard.h"

namespace
{
enum { kStatusVisible = 0, kStatusDone = 1 };

KeyboardState s_Keyboard;

// The limit counts bytes of the text; 0 or less is none.
void ApplyCharacterLimit()
{
    if (s_Keyboard.characterLimit > 0 && s_Keyboard.text.size() > static_cast<size_t>(s_Keyboard.characterLimit))
        s_Keyboard.text.resize(static_cast<size_t>(s_Keyboard.characterLimit));
}

// The caret goes to the end of a new text.
void SetText(const char* text)
{
    s_Keyboard.text = text;
    ApplyCharacterLimit();
    s_Keyboard.selectionStart = static_cast<int32_t>(s_Keyboard.text.size());
    s_Keyboard.selectionLength = 0;
}

void Create(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder,
    int32_t characterLimit)
{
    s_Keyboard = KeyboardState();
    s_Keyboard.keyboardType = keyboardType;
    s_Keyboard.autocorrection = autocorrection;
    s_Keyboard.multiline = multiline;
    s_Keyboard.secure = secure;
    s_Keyboard.alert = alert;
    s_Keyboard.placeholder = placeholder;
    s_Keyboard.characterLimit = characterLimit;
    SetText(text);
    s_Keyboard.active = true;
    s_Keyboard.status = kStatusVisible;
}

void Show()
{
    s_Keyboard.active = true;
    s_Keyboard.status = kStatusVisible;
}

void Hide()
{
    s_Keyboard.active = false;
    s_Keyboard.status = kStatusDone;
}

void SetCharacterLimit(int32_t limit)
{
    s_Keyboard.characterLimit = limit;
    ApplyCharacterLimit();
}

// A selection is kept inside the text.
void SetSelection(int32_t start, int32_t length)
{
    const int32_t size = static_cast<int32_t>(s_Keyboard.text.size());
    if (start < 0 || length < 0 || start > size || length > size - start)
        return;
    s_Keyboard.selectionStart = start;
    s_Keyboard.selectionLength = length;
}

const ShellKeyboardCalls kKeyboardCalls = {
    Create,
    Show,
    Hide,
    [] { return s_Keyboard.text.c_str(); },
    SetText,
    [] { return s_Keyboard.active; },
    SetCharacterLimit,
    [] { return s_Keyboard.status; },
    [](int32_t* start, int32_t* length) {
        *start = s_Keyboard.selectionStart;
        *length = s_Keyboard.selectionLength;
    },
    SetSelection,
};
}

void InstallShellKeyboard()
{
    SetShellKeyboardCalls(kKeyboardCalls);
}

void ResetShellKeyboard()
{
    s_Keyboard = KeyboardState();
}

const KeyboardState& GetShellKeyboardState()
{
    return s_Keyboard;
}
