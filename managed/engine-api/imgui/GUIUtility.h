#pragma once
// The state of the immediate-mode GUI pass and the members the engine calls at the start and
// end of each pass, control ids, the default skin and the system clipboard.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/math/Rect.h"

namespace VorelEngine
{
struct GUISkin;

// Raised to leave a GUI pass early; a pass ending with it ends quietly.
struct GUIPassExitException : System::Exception
{
    void ctor() {}
};

struct GUIUtility : OrvaneObject
{
    using ProcessEventHandler = System::Func3<int32_t, void*, bool>;
    using EndContainerHandler = System::Func2<System::Exception*, bool>;

    static int32_t s_SkinMode;        // given to BeginGUI; passed on when the default skin is fetched
    static int32_t s_PassOwnerID;     // instance id given to BeginGUI; EndGUI selects its layout cache
    static System::Action* s_TakeCaptureHandler;      // null unless someone listens
    static System::Action* s_ReleaseCaptureHandler;
    static ProcessEventHandler* s_ProcessEventHandler;
    static EndContainerHandler* s_EndContainerHandler;
    static bool s_ExitingGUI;         // cleared at the start of each pass

    static float get_pixelsPerPoint();
    // Nesting of OnGUI calls in progress; 0 outside any pass.
    static int32_t get_guiDepth();
    static OrvaneString* get_systemCopyBuffer();
    static void set_systemCopyBuffer(OrvaneString* text);

    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t GetControlID(int32_t hint, FocusType focus, Rect rect);
    static int32_t GetControlID_Injected(int32_t hint, FocusType focus, Rect* rect);

    // The built-in skin; null when the engine has none that is exactly a GUISkin.
    static GUISkin* GetDefaultSkin();
    static OrvaneObject* Internal_GetDefaultSkin(int32_t skinMode);
    static void Internal_ExitGUI();

    // ArgumentException outside a GUI pass.
    static void RequireOnGUI();
    static bool get_isExitingGUI() { return s_ExitingGUI; }
    static void set_isExitingGUI(bool value) { s_ExitingGUI = value; }

    // Called by the engine around each behaviour's OnGUI.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    // Lays automatic layout out on a layout event (type 1 within the screen and the group's
    // needs, type 2 over the whole screen); always selects the owner's cache, clears the shared
    // contents and runs the engine's exit hook, also when layout raises.
    static void EndGUI(int32_t layoutType);
    // True when the exception only asked to leave the pass.
    static bool EndGUIFromException(System::Exception* exception);
    static bool EndContainerGUIFromException(System::Exception* exception);
    static bool ProcessEvent(int32_t instanceID, void* nativeEventPtr);
    static void TakeCapture();
    static void RemoveCapture();

    // The default skin, no exit pending, nothing changed.
    static void ResetPassState();
    // Whether the exception, unwrapped from reflection's wrappers, is exactly the exit exception.
    static bool IsGUIExitException(System::Exception* exception);
    static bool IsQuietExit(System::Exception* exception) { return IsGUIExitException(exception); }
};
}
