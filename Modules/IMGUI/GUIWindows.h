#pragma once

#include <cstdint>

#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Core/UTF16String.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

// One GUI window of a display, declared by a behaviour's OnGUI and drawn through its delegate.
struct GUIWindowRecord
{
    GUIWindowRecord() : titleText(kMemEditorGui), titleTooltip(kMemEditorGui) {}
    ~GUIWindowRecord() { ReleaseHandles(); }
    GUIWindowRecord(const GUIWindowRecord&) = delete;
    GUIWindowRecord& operator=(const GUIWindowRecord&) = delete;

    void ReleaseHandles();

    int32_t id = 0;
    int32_t ownerInstanceID = 0;
    BehaviourGUIState behaviourState;
    Rectf rect { 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t depth = 0;
    UTF16String titleText;      // owned
    UTF16String titleTooltip;   // owned
    int32_t titleImage = 0;
    uint8_t usedThisFrame = 0;
    uint8_t moved = 0;
    uint8_t forceRect = 0;
    ScriptingGCHandle delegate;
    ScriptingGCHandle skin;
    ScriptingGCHandle style;
    // The GUI state when the window was declared, restored while it is processed.
    Matrix4x4f matrix = Matrix4x4f::identity;
    ColorRGBAf color { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf backgroundColor { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf contentColor { 1.0f, 1.0f, 1.0f, 1.0f };
    int32_t enabled = 1;
};

// The windows of one display, sorted by depth (front first).
struct GUIWindowList
{
    GUIWindowList() : windows(kMemEditorGui) {}
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    // Null when there is no window of that id.
    GUIWindowRecord* Find(int32_t id);
    // Sorts by ascending depth and renumbers the depths 0, 1, ...
    void Sort();

    dynamic_array<GUIWindowRecord*> windows;   // owned
    GUIWindowRecord* modal = nullptr;           // owned; may be null
    int32_t focusedWindow = -1;                 // -1 none
    GUIWindowRecord* processing = nullptr;      // the window whose delegate runs; may be null
    bool dirty = false;                         // a re-sort is due
};

// Keyboard focus of one display, kept between dispatches and swapped into its GUI state for one.
struct KeyboardFocusState
{
    KeyboardFocusState() : namedControls(GUIControlNameLess()) {}
    KeyboardFocusState(const KeyboardFocusState&) = delete;
    KeyboardFocusState& operator=(const KeyboardFocusState&) = delete;

    // Moves this display's focus into the state; SwapOut stores it back and gives the state the
    // named controls it held before.
    void SwapIn(GUIState& state);
    void SwapOut(GUIState& state);

    int32_t keyboardControl = 0;
    int32_t showKeyboardFocus = 1;
    GUIWindowList windows;
    GUINamedControls namedControls;
    GUINamedControls savedStateNames;  // the state's own names while swapped in
};

// Around the dispatch of one event to the users: begin finds and processes the window the event
// is meant for; end draws the windows on repaint and drops the unused ones after layout.
void BeginWindows(GUIState& state, bool resetClip);
void EndWindows(GUIState& state, bool allowHover);
// Draws the modal window last, above everything.
void RepaintModalWindow(GUIState& state);

// The window's rectangle; (0, 0, 0, 0) when there is no such window.
Rectf GetWindowRect(GUIState& state, int32_t id);
// Stores a changed rectangle of an existing window and marks it moved.
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
