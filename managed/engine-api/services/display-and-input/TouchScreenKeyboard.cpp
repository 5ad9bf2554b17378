/*
 * Opens, drives and releases an on-screen keyboard by forwarding to engine calls identified by
 * signature strings. Open allocates the managed object, and ctor packs the options into one
 * argument struct and keeps the returned handle in m_Ptr. The text, active, status and character
 * limit calls pass the object itself, while the selection calls pass only a start and a length.
 * Destroy, which the finalizer also uses, hands the handle back and clears m_Ptr. The
 * registrations at the end make the types known to the managed runtime by name.
 */
#include "managed/engine-api/services/display-and-input/TouchScreenKeyboard.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/application/Application.h"

namespace
{
using VorelEngine::TouchScreenKeyboard;
using Arguments = VorelEngine::TouchScreenKeyboard_InternalConstructorHelperArguments;

// Each pointer type has to agree with the signature string its wrapper passes. The compiler checks
// the arguments against the pointer but can't check either against the string.
void* (*s_ConstructorHelper)(Arguments*, OrvaneString*, OrvaneString*) = nullptr;
void (*s_InternalDestroy)(void*) = nullptr;
OrvaneString* (*s_GetText)(TouchScreenKeyboard*) = nullptr;
void (*s_SetText)(TouchScreenKeyboard*, OrvaneString*) = nullptr;
bool (*s_GetActive)(TouchScreenKeyboard*) = nullptr;
void (*s_SetActive)(TouchScreenKeyboard*, int32_t) = nullptr;
int32_t (*s_GetStatus)(TouchScreenKeyboard*) = nullptr;
void (*s_SetCharacterLimit)(TouchScreenKeyboard*, int32_t) = nullptr;
void (*s_GetSelection)(int32_t*, int32_t*) = nullptr;
void (*s_SetSelection)(int32_t, int32_t) = nullptr;
}

namespace VorelEngine
{
bool TouchScreenKeyboard::s_InputHidden = false;

// The & in the signature marks the struct as passed by reference, which is why a pointer goes
// across, while both strings are passed as ordinary managed references.
void* TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(Arguments* arguments, OrvaneString* text, OrvaneString* textPlaceholder)
{
    return OrvaneInternalCall(s_ConstructorHelper,
        "VorelEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(VorelEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)")(
        arguments, text, textPlaceholder);
}

void TouchScreenKeyboard::ctor(OrvaneString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
    bool alert, OrvaneString* textPlaceholder, int32_t characterLimit)
{
    // A stack local handed over by address, so the pointer is valid only until the helper returns.
    Arguments arguments {};
    // The struct holds the type and the options as unsigned 32-bit values, so the enum is cast and
    // each bool becomes 1 or 0. Type 5 with autocorrection and secure on and a limit of 12 is
    // stored as 5, 1, 0, 1, 0, 12.
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    arguments.characterLimit = characterLimit;
    // The handle has to be kept: Destroy needs it to release the engine's record.
    m_Ptr = TouchScreenKeyboard_InternalConstructorHelper(&arguments, text, textPlaceholder);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(OrvaneString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
    bool secure, bool alert, OrvaneString* textPlaceholder, int32_t characterLimit)
{
    // The constructor is an explicit second step here. It has to run before the object is
    // returned, because it is what fills m_Ptr.
    TouchScreenKeyboard* keyboard = OrvaneNew<TouchScreenKeyboard>();
    keyboard->ctor(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder, characterLimit);
    return keyboard;
}

// Works on the bare handle and leaves m_Ptr alone, so the caller has to clear its own copy, as
// Destroy does.
void TouchScreenKeyboard::Internal_Destroy(void* handle)
{
    OrvaneInternalCall(s_InternalDestroy, "VorelEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)")(handle);
}

void TouchScreenKeyboard::Destroy()
{
    // Makes a repeated Destroy harmless, and also covers a keyboard whose constructor got a null
    // handle.
    if (m_Ptr != nullptr)
    {
        Internal_Destroy(m_Ptr);
        // Without this, a second Destroy would release the same handle again.
        m_Ptr = nullptr;
    }
    // Runs even when there was nothing to release. With m_Ptr null the finalizer has no work left,
    // so the collector is told to skip it.
    System::GC::SuppressFinalize(this);
}

// Covers a keyboard dropped without an explicit Destroy, and relies on the same null check to
// release at most once.
void TouchScreenKeyboard::Finalize() { Destroy(); }

bool TouchScreenKeyboard::IsSupportedOnPlatform(int32_t platform)
{
    // The result depends on the argument alone, so it can be asked about platforms other than the
    // running one. A number not listed, such as 0 or 7, gives false.
    switch (platform)
    {
    case 8:
    case 11:
    case 31:
    case 32:
        return true;
    default:
        return false;
    }
}

// The running platform's number, as VorelEngine.Application reports it.
bool TouchScreenKeyboard::get_isSupported()
{
    return IsSupportedOnPlatform(Application::get_platform());
}

OrvaneString* TouchScreenKeyboard::get_text() { return OrvaneInternalCall(s_GetText, "VorelEngine.TouchScreenKeyboard::get_text()")(this); }

void TouchScreenKeyboard::set_text(OrvaneString* text)
{
    OrvaneInternalCall(s_SetText, "VorelEngine.TouchScreenKeyboard::set_text(System.String)")(this, text);
}

bool TouchScreenKeyboard::get_active() { return OrvaneInternalCall(s_GetActive, "VorelEngine.TouchScreenKeyboard::get_active()")(this); }

void TouchScreenKeyboard::set_active(bool active)
{
    // The engine call takes a 32-bit integer, so the flag is widened to exactly 1 or 0.
    OrvaneInternalCall(s_SetActive, "VorelEngine.TouchScreenKeyboard::set_active(System.Boolean)")(this, active ? 1 : 0);
}

// The engine's number is passed on as it is, without an enum type.
int32_t TouchScreenKeyboard::get_status() { return OrvaneInternalCall(s_GetStatus, "VorelEngine.TouchScreenKeyboard::get_status()")(this); }

void TouchScreenKeyboard::set_characterLimit(int32_t limit)
{
    OrvaneInternalCall(s_SetCharacterLimit, "VorelEngine.TouchScreenKeyboard::set_characterLimit(System.Int32)")(this, limit);
}

// Static, with both results written through the pointers; get_selection wraps it to return a
// single value.
void TouchScreenKeyboard::GetSelection(int32_t* start, int32_t* length)
{
    OrvaneInternalCall(s_GetSelection, "VorelEngine.TouchScreenKeyboard::GetSelection(System.Int32&,System.Int32&)")(start, length);
}

void TouchScreenKeyboard::SetSelection(int32_t start, int32_t length)
{
    OrvaneInternalCall(s_SetSelection, "VorelEngine.TouchScreenKeyboard::SetSelection(System.Int32,System.Int32)")(start, length);
}

IndexRange TouchScreenKeyboard::get_selection()
{
    // The zeros give an empty range at 0 if the call leaves either value unwritten.
    int32_t start = 0;
    int32_t length = 0;
    GetSelection(&start, &length);
    return IndexRange { start, length };
}

// The second number is a length, not an end position: { 1, 2 } starts at 1 and spans two.
void TouchScreenKeyboard::set_selection(IndexRange selection) { SetSelection(selection.start, selection.length); }
}

// The empty body registers just the type and its System::Enum base, with no members.
ORVANE_CLASS(VorelEngine::TouchScreenKeyboardType, "VorelEngine", "TouchScreenKeyboardType", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, "VorelEngine", "TouchScreenKeyboard_InternalConstructorHelperArguments",
    kCoreModule, System::ValueType)
{
    // Listed in the order the struct declares them.
    ORVANE_FIELD(keyboardType, kOrvaneFieldPublic);
    ORVANE_FIELD(autocorrection, kOrvaneFieldPublic);
    ORVANE_FIELD(multiline, kOrvaneFieldPublic);
    ORVANE_FIELD(secure, kOrvaneFieldPublic);
    ORVANE_FIELD(alert, kOrvaneFieldPublic);
    ORVANE_FIELD(characterLimit, kOrvaneFieldPublic);
}
ORVANE_CLASS(VorelEngine::TouchScreenKeyboard, "VorelEngine", "TouchScreenKeyboard", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPublic);
    ORVANE_FIELD(m_SelectionReadable, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SelectionWritable, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_InputHidden, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::TouchScreenKeyboard::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // The only method here given a virtual slot. It takes the slot OrvaneObject reserves for
    // finalizers, so a finalizer call made through the base class reaches this one.
    ORVANE_METHOD("Finalize", &VorelEngine::TouchScreenKeyboard::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("Open", &VorelEngine::TouchScreenKeyboard::Open, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Destroy", &VorelEngine::TouchScreenKeyboard::Destroy, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isSupported", &VorelEngine::TouchScreenKeyboard::get_isSupported, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_inputHidden", &VorelEngine::TouchScreenKeyboard::set_inputHidden, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_text", &VorelEngine::TouchScreenKeyboard::get_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_text", &VorelEngine::TouchScreenKeyboard::set_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_active", &VorelEngine::TouchScreenKeyboard::get_active, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_active", &VorelEngine::TouchScreenKeyboard::set_active, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_status", &VorelEngine::TouchScreenKeyboard::get_status, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_characterLimit", &VorelEngine::TouchScreenKeyboard::set_characterLimit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_selectionReadable", &VorelEngine::TouchScreenKeyboard::get_selectionReadable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_selectionWritable", &VorelEngine::TouchScreenKeyboard::get_selectionWritable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_selection", &VorelEngine::TouchScreenKeyboard::get_selection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_selection", &VorelEngine::TouchScreenKeyboard::set_selection, kOrvaneInstance, kOrvaneNotVirtual);
}
