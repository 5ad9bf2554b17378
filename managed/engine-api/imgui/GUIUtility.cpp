/*
 * Runs the managed side of an immediate-mode GUI pass and forwards the rest to the engine through
 * internal calls. BeginGUI records the skin mode and owner, resets the pass state and opens
 * automatic layout; EndGUI lays out, selects the owner's cache again and runs the exit hook.
 * EndGUIFromException runs that hook for an exception and tells whether it was only a request to
 * leave. The pass state is static, so it describes one pass at a time and each BeginGUI overwrites
 * it.
 */
#include "managed/engine-api/imgui/GUIUtility.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MemberInfo.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/imgui/GUI.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUILayoutUtility.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace
{
// One pointer per engine function, each used in a single place below together with the signature
// text of that function. The compiler cannot compare the text with the pointer's type, so a change
// to one needs the same change to the other.
float (*s_GetPixelsPerPoint)() = nullptr;
int32_t (*s_GetGUIDepth)() = nullptr;
OrvaneString* (*s_GetSystemCopyBuffer)() = nullptr;
void (*s_SetSystemCopyBuffer)(OrvaneString*) = nullptr;
int32_t (*s_GetControlID)(int32_t, int32_t, VorelEngine::Rect*) = nullptr;
OrvaneObject* (*s_GetDefaultSkin)(int32_t) = nullptr;
void (*s_ExitGUI)() = nullptr;

// The layout types EndGUI acts on. Zero means no layout, and any other value lays nothing out
// either, though the pass is still closed normally.
enum
{
    kLayoutWithinScreen = 1,
    kLayoutToScreen = 2,
};
}

namespace VorelEngine
{
int32_t GUIUtility::s_SkinMode = 0;
int32_t GUIUtility::s_PassOwnerID = 0;
System::Action* GUIUtility::s_TakeCaptureHandler = nullptr;
System::Action* GUIUtility::s_ReleaseCaptureHandler = nullptr;
GUIUtility::ProcessEventHandler* GUIUtility::s_ProcessEventHandler = nullptr;
GUIUtility::EndContainerHandler* GUIUtility::s_EndContainerHandler = nullptr;
bool GUIUtility::s_ExitingGUI = false;

float GUIUtility::get_pixelsPerPoint() { return OrvaneInternalCall(s_GetPixelsPerPoint, "VorelEngine.GUIUtility::get_pixelsPerPoint()")(); }
int32_t GUIUtility::get_guiDepth() { return OrvaneInternalCall(s_GetGUIDepth, "VorelEngine.GUIUtility::get_guiDepth()")(); }

OrvaneString* GUIUtility::get_systemCopyBuffer()
{
    return OrvaneInternalCall(s_GetSystemCopyBuffer, "VorelEngine.GUIUtility::get_systemCopyBuffer()")();
}

void GUIUtility::set_systemCopyBuffer(OrvaneString* text)
{
    OrvaneInternalCall(s_SetSystemCopyBuffer, "VorelEngine.GUIUtility::set_systemCopyBuffer(System.String)")(text);
}

// Without a rectangle the engine gets a pointer to an all-zero one, not a null pointer.
int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus) { return GetControlID(hint, focus, Rect { 0.0f, 0.0f, 0.0f, 0.0f }); }
// rect is this call's own copy, so the pointer handed on is valid only until the call returns.
int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect rect) { return GetControlID_Injected(hint, focus, &rect); }

int32_t GUIUtility::GetControlID_Injected(int32_t hint, FocusType focus, Rect* rect)
{
    return OrvaneInternalCall(s_GetControlID, "VorelEngine.GUIUtility::GetControlID_Injected(System.Int32,VorelEngine.FocusType,VorelEngine.Rect&)")(
        hint, focus, rect);
}

// Uses the skin mode of the latest BeginGUI, or 0 before the first one.
GUISkin* GUIUtility::GetDefaultSkin()
{
    OrvaneObject* skin = Internal_GetDefaultSkin(s_SkinMode);
    // The null test must come first, since klass is read through the pointer. The class has to
    // match exactly, so an object of a derived skin class gives null too.
    return skin != nullptr && skin->klass == OrvaneClassOf<GUISkin>() ? static_cast<GUISkin*>(skin) : nullptr;
}

OrvaneObject* GUIUtility::Internal_GetDefaultSkin(int32_t skinMode)
{
    return OrvaneInternalCall(s_GetDefaultSkin, "VorelEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)")(skinMode);
}

void GUIUtility::Internal_ExitGUI() { OrvaneInternalCall(s_ExitGUI, "VorelEngine.GUIUtility::Internal_ExitGUI()")(); }

void GUIUtility::RequireOnGUI()
{
    // Inside a single OnGUI the depth is 1 and the check passes; at 0 it raises.
    if (get_guiDepth() <= 0)
        System::RaiseNew<System::ArgumentException>("You can only call GUI functions from inside OnGUI.");
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    // Stored before the reset, so that a default skin fetched from here on already uses this
    // pass's mode.
    s_SkinMode = skinMode;
    s_PassOwnerID = instanceID;
    ResetPassState();
    // With 0 no layout is begun here, yet EndGUI still selects the owner's cache.
    if (useGUILayout != 0)
        GUILayoutUtility::Begin(instanceID);
}

// These values are shared by all passes, so without the reset a skin, a pending exit or a changed
// flag left by one behaviour would show up in the next one's OnGUI.
void GUIUtility::ResetPassState()
{
    GUI::set_skin(nullptr);
    s_ExitingGUI = false;
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    try
    {
        // layoutType is tested first, so a pass without layout never looks at the current event.
        // For example, type 1 lays out on a layout event but does nothing on a repaint.
        if (layoutType != 0 && Event::get_current()->get_type() == EventType_Layout)
        {
            if (layoutType == kLayoutWithinScreen)
                GUILayoutUtility::Layout();
            else if (layoutType == kLayoutToScreen)
                GUILayoutUtility::LayoutToScreen();
        }
        // Runs for layout type 0 as well, because code in the pass may have selected another cache
        // in the meantime.
        GUILayoutUtility::SelectCache(s_PassOwnerID, false);
        GUIContent::ClearStaticCache();
    }
    catch (...)
    {
        // An exception from any step above lands here, with the steps after it skipped. The hook
        // still runs once, and the exception goes on to the caller unchanged.
        Internal_ExitGUI();
        throw;
    }
    // Kept outside the try block: if the hook itself raised in there, the catch would run it a
    // second time.
    Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(System::Exception* exception)
{
    // Runs before the exception is judged, so the pass is closed for a null, a quiet or a failing
    // one alike.
    Internal_ExitGUI();
    return IsGUIExitException(exception);
}

bool GUIUtility::EndContainerGUIFromException(System::Exception* exception)
{
    // Without a handler the answer is false, meaning the exception was not dealt with. Unlike
    // EndGUIFromException, this does not run the exit hook.
    return s_EndContainerHandler != nullptr && s_EndContainerHandler->Invoke(exception);
}

bool GUIUtility::ProcessEvent(int32_t instanceID, void* nativeEventPtr)
{
    // Without a handler the event counts as not processed.
    return s_ProcessEventHandler != nullptr && s_ProcessEventHandler->Invoke(instanceID, nativeEventPtr);
}

void GUIUtility::TakeCapture()
{
    if (s_TakeCaptureHandler != nullptr)
        s_TakeCaptureHandler->Invoke();
}

void GUIUtility::RemoveCapture()
{
    if (s_ReleaseCaptureHandler != nullptr)
        s_ReleaseCaptureHandler->Invoke();
}

bool GUIUtility::IsGUIExitException(System::Exception* exception)
{
    // Peels off one reflection wrapper per turn. An exit wrapped twice takes two turns and ends at
    // the exit exception; a wrapper with no inner exception ends at null, which the return below
    // turns into false.
    while (exception != nullptr && exception->klass == OrvaneClassOf<System::Reflection::TargetInvocationException>())
        exception = exception->get_InnerException();
    return exception != nullptr && exception->klass == OrvaneClassOf<GUIPassExitException>();
}
}

ORVANE_CLASS(VorelEngine::GUIPassExitException, "VorelEngine", "GUIPassExitException", kIMGUIModule, System::Exception)
{
    ORVANE_METHOD(".ctor", &VorelEngine::GUIPassExitException::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

// Registers the closed delegate type under the name of the generic it comes from. The 3 in the
// name counts the type parameters, here two arguments and the result.
ORVANE_CLASS(VorelEngine::GUIUtility::ProcessEventHandler, "System", "Func`3", "mscorlib.dll", System::MulticastDelegate)
{
    // Names the open generic first, then the arguments that fill it in order; they have to agree
    // with the alias in GUIUtility.
    ORVANE_INFLATED_FROM(System::Func3<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>, OrvaneGenericParameter<2>>, int32_t, void*, bool);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &VorelEngine::GUIUtility::ProcessEventHandler::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::GUIUtility::EndContainerHandler, "System", "Func`2", "mscorlib.dll", System::MulticastDelegate)
{
    // One argument, the exception, and a bool result.
    ORVANE_INFLATED_FROM(System::Func2<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>, System::Exception*, bool);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &VorelEngine::GUIUtility::EndContainerHandler::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::GUIUtility, "VorelEngine", "GUIUtility", kIMGUIModule, System::Object)
{
    using VorelEngine::FocusType;
    using VorelEngine::GUIUtility;
    using VorelEngine::Rect;
    ORVANE_STATIC_FIELD(s_SkinMode, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_PassOwnerID, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_TakeCaptureHandler, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ReleaseCaptureHandler, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ProcessEventHandler, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_EndContainerHandler, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ExitingGUI, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_pixelsPerPoint", &GUIUtility::get_pixelsPerPoint, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_guiDepth", &GUIUtility::get_guiDepth, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_systemCopyBuffer", &GUIUtility::get_systemCopyBuffer, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_systemCopyBuffer", &GUIUtility::set_systemCopyBuffer, kOrvaneStatic, kOrvaneNotVirtual);
    // Both overloads are registered under one name, and the casts tell the compiler which function
    // each entry means.
    ORVANE_METHOD("GetControlID", static_cast<int32_t (*)(int32_t, FocusType)>(&GUIUtility::GetControlID), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetControlID", static_cast<int32_t (*)(int32_t, FocusType, Rect)>(&GUIUtility::GetControlID), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDefaultSkin", &GUIUtility::GetDefaultSkin, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RequireOnGUI", &GUIUtility::RequireOnGUI, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isExitingGUI", &GUIUtility::get_isExitingGUI, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_isExitingGUI", &GUIUtility::set_isExitingGUI, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginGUI", &GUIUtility::BeginGUI, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EndGUI", &GUIUtility::EndGUI, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EndGUIFromException", &GUIUtility::EndGUIFromException, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EndContainerGUIFromException", &GUIUtility::EndContainerGUIFromException, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ProcessEvent", &GUIUtility::ProcessEvent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeCapture", &GUIUtility::TakeCapture, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveCapture", &GUIUtility::RemoveCapture, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ResetPassState", &GUIUtility::ResetPassState, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsGUIExitException", &GUIUtility::IsGUIExitException, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsQuietExit", &GUIUtility::IsQuietExit, kOrvaneStatic, kOrvaneNotVirtual);
}
