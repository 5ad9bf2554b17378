/*
 * Keeps one GUI state per display, the global state they share, and the stack that says which
 * display is current, each created on first use. GetGUIState reads the top of that stack, so code
 * between PushCurrentGUIDisplay and its pop works on the pushed display. A state's current event
 * is either owned or borrowed, and BeginOnGUI and EndOnGUI bracket one behaviour's call on it. The
 * domain callbacks only flip the suspended flag in the global state.
 */
#include "Modules/IMGUI/GUIState.h"

#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
GUIGlobalState* s_GlobalState = nullptr;
GUIState* s_States[kGUIDisplayCount] = {};
dynamic_array<int32_t>* s_DisplayStack = nullptr;

const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

dynamic_array<int32_t>& DisplayStack()
{
    if (s_DisplayStack == nullptr)
        s_DisplayStack = NewObjectWithLabel<dynamic_array<int32_t> >(kMemEditorGui, kMemEditorGui);
    return *s_DisplayStack;
}

void SuspendGUI()
{
    GetGUIGlobalState().suspended = 1;
}

void ResumeGUI()
{
    GetGUIGlobalState().suspended = 0;
}
}

GUIGlobalState& GetGUIGlobalState()
{
    if (s_GlobalState == nullptr)
        s_GlobalState = NewObjectWithLabel<GUIGlobalState>(kMemEditorGui);
    return *s_GlobalState;
}

GUIState::GUIState(int32_t displayIndex)
    : m_NamedControls(GUIControlNameLess())
    , m_NextControlName(kMemEditorGui)
    , m_MouseTooltip(kMemEditorGui)
    , m_KeyboardTooltip(kMemEditorGui)
    , m_GlobalState(&GetGUIGlobalState())
    , m_ClipStack(*this)
    , m_Event(NewObjectWithLabel<InputEvent>(kMemEditorGui, displayIndex))
    , m_OwnsEvent(true)
    , m_DisplayIndex(displayIndex)
{
}

GUIState::~GUIState()
{
    DestroyOwnedEvent();
}

void GUIState::DestroyOwnedEvent()
{
    if (m_OwnsEvent)
        DeleteObjectWithLabel(m_Event, kMemEditorGui);
    m_Event = nullptr;
    m_OwnsEvent = false;
}

void GUIState::SetEvent(InputEvent* event, bool owned)
{
    // Assigning the event that is already current changes only who owns it; going on would destroy
    // the very event being assigned.
    if (event == m_Event)
    {
        m_OwnsEvent = owned;
        return;
    }
    DestroyOwnedEvent();
    if (event == nullptr)
    {
        // GetEvent dereferences m_Event without a test, so null is replaced by a fresh event that
        // the state must own.
        event = NewObjectWithLabel<InputEvent>(kMemEditorGui, m_DisplayIndex);
        owned = true;
    }
    m_Event = event;
    m_OwnsEvent = owned;
}

void GUIState::CopyEvent(const InputEvent& event)
{
    // A borrowed event belongs to someone else and must not be overwritten, so the state first
    // goes back to an event of its own.
    if (!m_OwnsEvent)
        SetEvent(nullptr, true);
    *m_Event = event;
}

void GUIState::BeginOnGUI(BehaviourGUIState& behaviourState)
{
    m_BehaviourGUIState = &behaviourState;
    m_Color = kWhite;
    m_BackgroundColor = kWhite;
    m_ContentColor = kWhite;
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
    behaviourState.Begin();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_NextControlName.Deallocate();
    m_MouseTooltip.Clear();
    m_KeyboardTooltip.Clear();
    m_BehaviourGUIState = nullptr;
    --m_OnGUIDepth;
}

void CreateGUIStates()
{
    GetGUIGlobalState();
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
    {
        if (s_States[display] == nullptr)
            s_States[display] = NewObjectWithLabel<GUIState>(kMemEditorGui, display);
    }
}

void DestroyGUIStates()
{
    // The states go before the global state because each holds a pointer to it. Every pointer is
    // nulled, so a later access creates new objects instead of reaching freed ones.
    for (GUIState*& state : s_States)
    {
        if (state != nullptr)
            DeleteObjectWithLabel(state, kMemEditorGui);
        state = nullptr;
    }
    if (s_DisplayStack != nullptr)
        DeleteObjectWithLabel(s_DisplayStack, kMemEditorGui);
    s_DisplayStack = nullptr;
    if (s_GlobalState != nullptr)
        DeleteObjectWithLabel(s_GlobalState, kMemEditorGui);
    s_GlobalState = nullptr;
}

GUIState* GetGUIStateForDisplay(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kGUIDisplayCount)
        return nullptr;
    // One missing state creates the whole set; CreateGUIStates leaves those that exist untouched.
    if (s_States[displayIndex] == nullptr)
        CreateGUIStates();
    return s_States[displayIndex];
}

GUIState& GetGUIState()
{
    const dynamic_array<int32_t>& stack = DisplayStack();
    return *GetGUIStateForDisplay(stack.empty() ? 0 : stack.back());
}

// The index must be 0-7: it is stored unchecked, and GetGUIState dereferences the lookup, which
// gives null outside that range.
void PushCurrentGUIDisplay(int32_t displayIndex)
{
    DisplayStack().push_back(displayIndex);
}

void PopCurrentGUIDisplay()
{
    dynamic_array<int32_t>& stack = DisplayStack();
    if (!stack.empty())
        stack.pop_back();
}

void RegisterGUIDomainCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeDomainUnload.Register(SuspendGUI);
    callbacks.afterManagedDomainLoaded.Register(ResumeGUI);
}

void UnregisterGUIDomainCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeDomainUnload.Unregister(SuspendGUI);
    callbacks.afterManagedDomainLoaded.Unregister(ResumeGUI);
}
