#pragma once
// The on-screen keyboard: a handle on the shell's keyboard, created shown and released once, by
// Destroy or by the finalizer.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/IndexRange.h"

namespace VorelEngine
{
enum TouchScreenKeyboardType : int32_t
{
    TouchScreenKeyboardType_Default = 0,
};

// The engine's constructor arguments: the type and the four options as unsigned 32-bit values.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
    int32_t characterLimit;
};

struct TouchScreenKeyboard : OrvaneObject
{
    void* m_Ptr;                    // the engine's keyboard record; zero once released
    bool m_SelectionReadable;       // nothing writes these two; they read false
    bool m_SelectionWritable;

    static bool s_InputHidden;      // written by set_inputHidden; nothing reads it

    void ctor(OrvaneString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
        OrvaneString* textPlaceholder, int32_t characterLimit);
    static TouchScreenKeyboard* Open(OrvaneString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
        bool secure, bool alert, OrvaneString* textPlaceholder, int32_t characterLimit);
    static void* TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
        OrvaneString* text, OrvaneString* textPlaceholder);

    // Releases the record once; later calls do nothing.
    void Destroy();
    static void Internal_Destroy(void* handle);
    void Finalize();

    static bool get_isSupported();
    // Whether platform number platform has an on-screen keyboard.
    static bool IsSupportedOnPlatform(int32_t platform);
    static void set_inputHidden(bool hidden) { s_InputHidden = hidden; }

    // Instance calls on a released keyboard raise ArgumentNullException "_vorel_self".
    OrvaneString* get_text();
    void set_text(OrvaneString* text);
    bool get_active();
    void set_active(bool active);
    int32_t get_status();
    void set_characterLimit(int32_t limit);
    bool get_selectionReadable() const { return m_SelectionReadable; }
    bool get_selectionWritable() const { return m_SelectionWritable; }
    IndexRange get_selection();
    void set_selection(IndexRange selection);
    static void GetSelection(int32_t* start, int32_t* length);
    static void SetSelection(int32_t start, int32_t length);
};
}
