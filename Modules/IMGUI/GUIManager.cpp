/*
 * Delivers GUI events to the behaviours that have an OnGUI method, one display at a time. Queued
 * input and repaints both go through DoGUIEvent, which puts the display's event and focus in
 * place, runs the passes and takes them out again. A layout pass first serves users without
 * automatic layout and sorts the others by depth; input then travels front to back until someone
 * uses it, while a repaint travels back to front. The sorted list left by the layout pass also
 * drives Tab navigation. Any call may destroy a behaviour, so users are looked up again by id
 * before they are called.
 */
#include "Modules/IMGUI/GUIManager.h"

#include <algorithm>

#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
GUIManager* s_Manager = nullptr;

const float kLockedCursorPosition = -10000.0f;
const int32_t kCursorLocked = 1;
const int32_t kShiftModifier = 1;
const int16_t kBackTabCharacter = 25;

// The behaviour behind the id while it still lives; a behaviour destroyed by an earlier call of
// the same dispatch no longer resolves.
MonoBehaviour* ResolveUser(const GUISortedUser& user)
{
    // The stored pointer is compared but not followed until the id has confirmed it, since it may
    // be dangling.
    Object* object = Object::IDToPointer(user.instanceID);
    return object == user.behaviour ? user.behaviour : nullptr;
}

bool IsUsed(GUIState& state)
{
    return state.GetEvent().type == kInputEventUsed;
}

void MarkUsed(GUIState& state)
{
    state.GetEvent().type = kInputEventUsed;
}

// Tab or back tab on key down: +1, or -1 with Shift; 0 for every other event.
int32_t TabDirection(const InputEvent& event)
{
    // Setting bit 0x10 folds both characters into one test: 9 | 16 = 25, and 25 | 16 stays 25.
    if (event.type != kInputEventKeyDown || (event.character | 0x10) != kBackTabCharacter)
        return 0;
    return (event.modifiers & kShiftModifier) != 0 ? -1 : 1;
}

bool HasModalWindow(const GUIState& state)
{
    return state.m_Windows != nullptr && state.m_Windows->modal != nullptr;
}

// Windows are ended inside a fresh clip stack of their own.
void EndWindowsInFreshClip(GUIState& state)
{
    state.GetClipStack().Begin(state.GetEvent());
    EndWindows(state, true);
    state.GetClipStack().End(state.GetEvent());
}

bool ScriptingAvailable()
{
    return GetScriptingDomain() != nullptr;
}
}

GUIManager::GUIManager()
    : m_Sorted(kMemEditorGui)
{
    m_Users.InitializeAsHead();
    // Repaint copies these records, so each display needs one with its own number before any input
    // has arrived.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        m_LastEvents[display] = InputEvent(display);
}

GUIManager::~GUIManager()
{
    // Behaviours outlive the manager only at shutdown; none may keep a link into it.
    while (!m_Users.IsEmptyHead())
        m_Users.next->RemoveFromList();
}

void GUIManager::AddUser(ListNode& node)
{
    // Unlinking first makes a repeated call move the node to the end instead of linking it twice.
    node.RemoveFromList();
    m_Users.PushBack(node);
}

void GUIManager::SendQueuedEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
    {
        // The newest event per display is kept before dispatch, because used events leave the
        // queue but the next repaint still needs their mouse position.
        if (InputEvent* newest = queue.FindLastForDisplay(display))
            m_LastEvents[display] = *newest;
    }

    dynamic_array<int32_t> used(kMemTempAlloc);
    for (int32_t index = 0; index < queue.Size(); ++index)
    {
        // Dispatched as a copy: OnGUI code may take events from the queue meanwhile.
        InputEvent event = queue.At(index);
        // Mouse moves are not sent to OnGUI code. They also stay in the queue, as erasing is
        // limited to events that came back used.
        if (event.type == kInputEventMouseMove)
            continue;
        const bool timed = event.type == kInputEventMouseDown || event.type == kInputEventMouseUp || event.type == kInputEventKeyDown;
        if (timed && event.displayIndex >= 0 && event.displayIndex < kGUIDisplayCount)
        {
            const TimeManager* time = GetTimeManager();
            // Without a time manager the recorded time is 0.
            m_LastInputTimes[event.displayIndex] = time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
        }
        DoGUIEvent(event, true);
        if (event.type == kInputEventUsed)
            used.push_back(index);
    }
    // Erasing from the back keeps the smaller indexes valid: with 1 and 3 used, removing 1 first
    // would shift the event at 3 to 2.
    for (size_t i = used.size(); i > 0; --i)
        queue.Erase(used[i - 1]);
}

void GUIManager::Repaint(int32_t displayIndex)
{
    if (InputManager* input = GetInputManager())
        input->SetTextFieldInput(false);
    InputEvent event(displayIndex);
    // An out-of-range display skips the array and keeps the fresh event; DoGUIEvent then reports
    // it.
    if (displayIndex >= 0 && displayIndex < kGUIDisplayCount)
        event = m_LastEvents[displayIndex];
    // The copy still carries the type of the last input event, which must not be delivered a
    // second time.
    event.type = kInputEventRepaint;
    event.displayIndex = displayIndex;
    DoGUIEvent(event, false);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool frontToBack)
{
    const int32_t display = event.displayIndex;
    GUIState* state = GetGUIStateForDisplay(display);
    if (state == nullptr)
    {
        // The flag limits the message to one per manager, as a bad display could otherwise log on
        // every event.
        if (!m_ReportedBadDisplay)
            LogFormatted(kLogModeError, 0, __LINE__, "GUI event for display %d not dispatched: displays are numbered 0 to 7.", display);
        m_ReportedBadDisplay = true;
        return;
    }

    state->m_PixelsPerPoint = 1.0f;
    // Without users nothing reads the event: the frame's repaints stay free of managed calls.
    if (!HasUsers())
    {
        m_MouseUsed = false;
        return;
    }
    // The managed master event's record becomes the state's event, so that Event.current is
    // the event the controls see.
    if (ScriptingAvailable())
        InvokeEventMakeMasterEventCurrent(display);
    state->GetEvent() = event;
    PushCurrentGUIDisplay(display);
    // Focus, named controls and windows belong to the display and are in the state just during
    // dispatch. SwapOut must follow on the way out, before the display is popped.
    m_Focus[display].SwapIn(*state);
    DispatchToUsers(*state, frontToBack, display);
    // The type is the one thing handed back; SendQueuedEvents reads it to learn whether the event
    // was used.
    event.type = state->GetEvent().type;
    m_Focus[display].SwapOut(*state);
    PopCurrentGUIDisplay();
}

void GUIManager::DispatchToUsers(GUIState& state, bool frontToBack, int32_t displayIndex)
{
    // A locked cursor has no meaningful position, so it is moved far off to keep controls from
    // seeing it as hovering.
    if (const ScreenManager* screen = GetScreenManager(); screen != nullptr && screen->GetCursorLockState() == kCursorLocked)
        state.GetEvent().mousePosition = Vector2f(kLockedCursorPosition, kLockedCursorPosition);
    // Read before any user runs, because OnGUI code can change the event.
    const int32_t tab = TabDirection(state.GetEvent());

    RunLayoutPass(state, displayIndex);
    if (frontToBack)
        DispatchFrontToBack(state, displayIndex);
    else
        RepaintBackToFront(state, displayIndex);

    // Tab moves focus just when no control used the key, so a text field can keep it for itself.
    if (tab != 0 && !IsUsed(state) && HasUsers())
        MoveFocusByTab(state, tab);
    if (m_MouseUsed && ScriptingAvailable())
        InvokeSendMouseEventsSetMouseMoved();
}

// The collection pass calls every user without automatic layout at once; the others get a
// layout event, which also tells each one's depth for the ordered pass.
void GUIManager::RunLayoutPass(GUIState& state, int32_t displayIndex)
{
    const uint32_t displayBit = 1u << displayIndex;
    // The matching users are copied out first, since a call may add or remove behaviours and
    // change the linked list during the walk.
    dynamic_array<GUISortedUser> users(kMemTempAlloc);
    for (ListElement* element = m_Users.next; element != &m_Users; element = element->next)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<ListNode*>(element)->data);
        if ((behaviour->GetGUIDisplayMask() & displayBit) != 0)
            users.push_back(GUISortedUser { 0, behaviour->GetInstanceID(), behaviour });
    }

    m_Sorted.clear();
    for (const GUISortedUser& user : users)
    {
        MonoBehaviour* behaviour = ResolveUser(user);
        if (behaviour == nullptr)
            continue;
        if (behaviour->GetUseGUILayout())
            m_Sorted.push_back(user);
        else if (!IsUsed(state) && behaviour->DoGUI(0, 0, displayIndex))
            MarkUsed(state);
    }
    // With no user left for layout, the event keeps its type and no windows are begun here.
    if (m_Sorted.empty())
        return;

    InputEvent& event = state.GetEvent();
    const int32_t type = event.type;
    event.type = kInputEventLayout;
    BeginWindows(state, true);
    for (GUISortedUser& user : m_Sorted)
    {
        if (MonoBehaviour* behaviour = ResolveUser(user))
        {
            behaviour->DoGUI(1, 0, displayIndex);
            // The depth can be read only after the call, because the user's own code sets it while
            // running. A destroyed user keeps depth 0 and is skipped later.
            user.depth = state.m_Depth;
        }
    }
    EndWindowsInFreshClip(state);
    // A stable sort keeps users of equal depth in the order in which they were added.
    std::stable_sort(m_Sorted.begin(), m_Sorted.end(), [](const GUISortedUser& a, const GUISortedUser& b) { return a.depth < b.depth; });
    // The real type returns, including used, so the ordered pass sees what the layout event had
    // replaced.
    state.GetEvent().type = type;
}

void GUIManager::DispatchFrontToBack(GUIState& state, int32_t displayIndex)
{
    // The earlier value is kept unless this event is a mouse button event that gets used; a
    // repaint clears it.
    bool mouseUsed = m_MouseUsed;
    const int32_t type = state.GetEvent().type;
    // Windows lie above the users of depth 1 and more: they see the event first.
    bool windowsDone = false;
    const bool modal = HasModalWindow(state);
    for (size_t i = 0; i < m_Sorted.size() && !IsUsed(state); ++i)
    {
        // With depths 0, 1 and 2 the order is user 0, windows, user 1, user 2. A modal window
        // moves the windows ahead of all of them.
        if (!windowsDone && (m_Sorted[i].depth >= 1 || modal))
        {
            BeginWindows(state, true);
            EndWindowsInFreshClip(state);
            windowsDone = true;
            if (IsUsed(state))
                break;
        }
        if (MonoBehaviour* behaviour = ResolveUser(m_Sorted[i]))
        {
            if (behaviour->DoGUI(1, 0, displayIndex))
                MarkUsed(state);
        }
    }
    // No user had depth 1 or more, so the windows have not seen the event yet and get it last.
    if (!windowsDone && !IsUsed(state) && !m_Sorted.empty())
    {
        BeginWindows(state, true);
        EndWindowsInFreshClip(state);
    }

    // A press that nobody wanted counts as a click on empty space and removes keyboard focus.
    if (type == kInputEventMouseDown && !IsUsed(state))
        state.m_KeyboardControl = 0;
    if ((type == kInputEventMouseDown || type == kInputEventMouseUp) && IsUsed(state))
        mouseUsed = true;
    m_MouseUsed = mouseUsed;
}

void GUIManager::RepaintBackToFront(GUIState& state, int32_t displayIndex)
{
    m_MouseUsed = false;
    // Windows are opened before the users draw and ended between them, so that window calls made
    // by the users behind are part of the list being drawn.
    BeginWindows(state, true);
    bool windowsDrawn = false;
    for (size_t i = m_Sorted.size(); i > 0; --i)
    {
        if (MonoBehaviour* behaviour = ResolveUser(m_Sorted[i - 1]))
            behaviour->DoGUI(1, 0, displayIndex);
        // i - 2 is the next user to draw. With depths 0, 1 and 2 the order is user 2, user 1,
        // windows, user 0, the reverse of the input order. Testing i == 1 first keeps the index
        // from going below zero.
        if (!windowsDrawn && (i == 1 || m_Sorted[i - 2].depth < 1))
        {
            EndWindowsInFreshClip(state);
            windowsDrawn = true;
        }
    }
    // Reached without any sorted user; the windows begun above must still be ended.
    if (!windowsDrawn)
        EndWindowsInFreshClip(state);
    // A modal window is drawn last of all, over users of depth 0 too.
    if (HasModalWindow(state))
    {
        state.GetClipStack().Begin(state.GetEvent());
        RepaintModalWindow(state);
        state.GetClipStack().End(state.GetEvent());
    }
}

void GUIManager::MoveFocusByTab(GUIState& state, int32_t direction)
{
    dynamic_array<BehaviourGUIState*> lists(kMemTempAlloc);
    GUIWindowList* windows = state.m_Windows;
    // While a window has focus, Tab stays within its controls. If there is none, or its record is
    // not found, the controls of all sorted users form one sequence in depth order; users without
    // automatic layout are not in that list.
    GUIWindowRecord* focusedWindow = windows != nullptr && windows->focusedWindow != -1 ? windows->Find(windows->focusedWindow) : nullptr;
    if (focusedWindow != nullptr)
        lists.push_back(&focusedWindow->behaviourState);
    else
    {
        for (const GUISortedUser& user : m_Sorted)
        {
            if (MonoBehaviour* behaviour = ResolveUser(user))
                lists.push_back(&behaviour->GetBehaviourGUIState());
        }
    }
    MoveKeyboardFocus(state, lists, direction);
}

GUIManager* GetGUIManager()
{
    return s_Manager;
}

void CreateGUIManager()
{
    // A second call keeps the existing manager and the users registered with it.
    if (s_Manager == nullptr)
        s_Manager = NewObjectWithLabel<GUIManager>(kMemEditorGui);
}

void DestroyGUIManager()
{
    if (s_Manager != nullptr)
        DeleteObjectWithLabel(s_Manager, kMemEditorGui);
    // Clearing the pointer makes GetGUIManager return null and lets a later create call build a
    // new manager.
    s_Manager = nullptr;
}
