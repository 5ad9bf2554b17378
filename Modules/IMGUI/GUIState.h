#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Modules/IMGUI/GUIClip.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Core/UTF16String.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

struct InputEvent;
struct BehaviourGUIState;
struct GUIWindowList;

enum { kGUIDisplayCount = 8 };

// GUI state shared by every display.
struct GUIGlobalState
{
    int32_t nextControlID = 1;  // handed out and incremented for every new id
    int32_t hotControl = 0;     // the control that captured the mouse; 0 = none
    uint8_t hoverAllowed = 1;   // controls show their hover state only while set
    uint8_t suspended = 0;      // set while the managed domain reloads: no OnGUI calls
};

// Created on first use.
GUIGlobalState& GetGUIGlobalState();

struct GUINamedControl
{
    int32_t controlID;
    int32_t windowID;  // -1 outside windows
};

struct GUIControlNameLess
{
    bool operator()(const core::string& a, const core::string& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
};

typedef std::map<core::string, GUINamedControl, GUIControlNameLess,
    stl_allocator<std::pair<const core::string, GUINamedControl>, kMemEditorGui> > GUINamedControls;

// The immediate-mode GUI state of one display, kept between OnGUI calls. Main thread only.
class GUIState
{
public:
    explicit GUIState(int32_t displayIndex);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Around one behaviour's OnGUI call: colours white, enabled, depth 1, the behaviour's ids
    // rewound; the end frees the pending control name and the tooltips.
    void BeginOnGUI(BehaviourGUIState& behaviourState);
    void EndOnGUI();

    // The current event: the state's own one unless another was assigned.
    InputEvent& GetEvent() { return *m_Event; }
    // Makes event current; an owned previous event is destroyed. Null restores a fresh own event.
    void SetEvent(InputEvent* event, bool owned);
    // Copies event into the state's own event, which becomes current.
    void CopyEvent(const InputEvent& event);

    GUIClipStack& GetClipStack() { return m_ClipStack; }
    int32_t GetDisplayIndex() const { return m_DisplayIndex; }

    int32_t m_KeyboardControl = 0;              // id holding keyboard focus; 0 = none
    GUINamedControls m_NamedControls;
    GUIWindowList* m_Windows = nullptr;         // of the display's keyboard focus state
    ColorRGBAf m_Color { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf m_BackgroundColor { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf m_ContentColor { 1.0f, 1.0f, 1.0f, 1.0f };
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 1;                        // sort depth of the calling behaviour
    int32_t m_ShowKeyboardFocus = 1;
    core::string m_NextControlName;             // empty = none
    UTF16String m_MouseTooltip;                 // empty = none
    UTF16String m_KeyboardTooltip;
    BehaviourGUIState* m_BehaviourGUIState = nullptr;  // the calling behaviour's, inside OnGUI
    bool m_MouseInClip = false;                 // the event's mouse lies in the top clip
    int32_t m_MouseOverGUI = 0;                 // an element drawn in this event held the mouse
    GUIGlobalState* m_GlobalState;
    int32_t m_OnGUIDepth = 0;                   // nesting of OnGUI calls
    float m_PixelsPerPoint = 1.0f;

private:
    void DestroyOwnedEvent();

    GUIClipStack m_ClipStack;
    InputEvent* m_Event;
    bool m_OwnsEvent;
    int32_t m_DisplayIndex;
};

// The eight states (one per display) and the global state; created on first use otherwise.
void CreateGUIStates();
void DestroyGUIStates();

// The state of the current display: the top of the current-display stack, display 0 when empty.
GUIState& GetGUIState();
// Null outside 0-7.
GUIState* GetGUIStateForDisplay(int32_t displayIndex);

// Dispatch of one display's event runs between a push and its pop; dispatches may nest.
void PushCurrentGUIDisplay(int32_t displayIndex);
void PopCurrentGUIDisplay();

// The domain-reload callbacks that suspend OnGUI calls; registered by the GUI module.
void RegisterGUIDomainCallbacks();
void UnregisterGUIDomainCallbacks();
