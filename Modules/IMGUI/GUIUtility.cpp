/*
 * Hands out control ids, filters events for each control and moves the keyboard focus. An id is
 * found by matching the hint against the behaviour's list from where the previous call stopped, so
 * ids stay stable while controls ask in the same order. During a key-down the same calls record
 * the neighbours of the keyboard control in the behaviour's tab data, which the focus move reads
 * afterwards across the lists.
 */
#include "Modules/IMGUI/GUIUtility.h"

#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

namespace
{
bool IsFocusable(int32_t focusType)
{
    return focusType == kGUIFocusKeyboard || focusType > kGUIFocusNative;
}

// Looks the hint up from the list position on; appends a new id when the control is new here.
GUIControlIDEntry& FindOrAppendControlID(GUIState& state, BehaviourGUIState& behaviour, int32_t hint, int32_t focusType)
{
    dynamic_array<GUIControlIDEntry>& ids = behaviour.ids;
    // Entries passed over are not tried again from the new position. With hints 7, 8, 9 and
    // position 0, asking for 9 sets the position to 3, and asking for 8 next appends a new id.
    for (size_t position = static_cast<size_t>(behaviour.listPosition); position < ids.size(); ++position)
    {
        if (ids[position].hint != hint)
            continue;
        // A matching entry with id 0 ends the search, and the control gets a fresh entry.
        if (ids[position].id == 0)
            break;
        behaviour.listPosition = static_cast<int32_t>(position) + 1;
        return ids[position];
    }
    const int32_t id = state.m_GlobalState->nextControlID++;
    ids.push_back(GUIControlIDEntry { hint, id, focusType, -1.0f, -1.0f, -1.0f, -1.0f });
    // Past the end, so the next lookup appends as well until the position is moved back.
    behaviour.listPosition = static_cast<int32_t>(ids.size());
    if (IsFocusable(focusType))
    {
        behaviour.tab.lastFocusable = id;
        if (behaviour.tab.firstFocusable == -1)
            behaviour.tab.firstFocusable = id;
    }
    return ids.back();
}

// During a key-down, records where the keyboard control lies among the focusable controls.
void TrackTabNavigation(GUIState& state, GUITabNavigation& tab, int32_t id, bool focusable)
{
    if (!focusable)
    {
        // A control that cannot take tab focus may still hold the keyboard; the next focusable one
        // then counts as following it.
        if (id == state.m_KeyboardControl)
        {
            tab.mode = 2;
            tab.hasFocus = 1;
        }
        return;
    }
    // Mode 1 is before the keyboard control, 2 just after it, 3 once its follower is known. With
    // focusable ids 5, 6, 7, the keyboard on 6 and mode 1, id 5 becomes first and before, 6 sets
    // hasFocus, and 7 becomes after and last.
    if (tab.mode == 2)
    {
        tab.afterFocused = id;
        tab.mode = 3;
    }
    else if (tab.mode == 1)
    {
        if (tab.firstFocusable == -1)
            tab.firstFocusable = id;
        if (id == state.m_KeyboardControl)
        {
            tab.mode = 2;
            tab.hasFocus = 1;
        }
        else
        {
            // Overwritten by each control until the focused one is met, so the nearest predecessor
            // remains.
            tab.beforeFocused = id;
        }
    }
    tab.lastFocusable = id;
}

void StoreControlName(GUIState& state, int32_t id)
{
    if (state.m_NextControlName.empty())
        return;
    // A control keeps one name at most, so its earlier name goes first. The loop must stop after
    // the erase, which invalidates the iterator.
    for (GUINamedControls::iterator it = state.m_NamedControls.begin(); it != state.m_NamedControls.end(); ++it)
    {
        if (it->second.controlID == id)
        {
            state.m_NamedControls.erase(it);
            break;
        }
    }
    const GUIWindowRecord* window = state.m_Windows != nullptr ? state.m_Windows->processing : nullptr;
    // Window id -1 means no window is being processed. A name already in use moves to this
    // control.
    state.m_NamedControls[state.m_NextControlName] = GUINamedControl { id, window != nullptr ? window->id : -1 };
    // Cleared so that the name applies to one control only.
    state.m_NextControlName.Deallocate();
}

bool IsMouseEventType(int32_t type)
{
    // The range tests here and below depend on the numeric order of the event types.
    return (type >= kInputEventMouseDown && type <= kInputEventMouseDrag) || type == kInputEventMouseEnterWindow
        || type == kInputEventMouseLeaveWindow;
}

bool IsKeyOrScrollEventType(int32_t type)
{
    return type >= kInputEventKeyDown && type <= kInputEventScrollWheel;
}
}

int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType, const Rectf* rect)
{
    BehaviourGUIState* behaviour = state.m_BehaviourGUIState;
    // Without a behaviour there is no list to match, so each call uses up a new id.
    if (behaviour == nullptr)
        return state.m_GlobalState->nextControlID++;
    const InputEvent& event = state.GetEvent();
    // Leaves the list position and the pending control name as they were.
    if (event.type == kInputEventUsed)
        return -1;

    const bool focusable = IsFocusable(focusType);
    // The entry lies inside the ids array, so it must not be kept across an append that may move
    // the storage; nothing below appends.
    GUIControlIDEntry& entry = FindOrAppendControlID(state, *behaviour, hint, focusType);
    const int32_t id = entry.id;
    if (event.type == kInputEventKeyDown && state.m_Enabled != 0)
        TrackTabNavigation(state, behaviour->tab, id, focusable);
    // Layout events are skipped because IMGUI has no final rectangles yet at that point.
    if (rect != nullptr && focusable && event.type != kInputEventLayout)
    {
        entry.x = rect->x;
        entry.y = rect->y;
        entry.width = rect->width;
        entry.height = rect->height;
    }
    StoreControlName(state, id);
    return id;
}

int32_t GetTypeForControl(GUIState& state, int32_t id)
{
    return FilterEventTypeForControl(state, state.GetEvent().type, id);
}

int32_t FilterEventTypeForControl(GUIState& state, int32_t type, int32_t id)
{
    const int32_t hot = state.m_GlobalState->hotControl;
    const bool enabled = state.m_Enabled != 0;
    const bool inClip = state.m_MouseInClip;
    if (hot == 0)
    {
        if (!enabled)
            return type == kInputEventRepaint || type == kInputEventLayout || type == kInputEventUsed ? type : kInputEventIgnore;
        if (inClip)
            return type;
        // Outside the clip only presses, releases, drops and context clicks are withheld; key
        // events, for example, still pass.
        switch (type)
        {
            case kInputEventMouseDown:
            case kInputEventMouseUp:
            case kInputEventDragUpdated:
            case kInputEventDragPerform:
            case kInputEventContextClick:
                return kInputEventIgnore;
            default:
                return type;
        }
    }
    // The hot control keeps its mouse events outside the clip. With hot id 12 and the mouse
    // outside, a drag reaches 12 but is ignored for 13.
    if (IsMouseEventType(type))
        return !enabled || (!inClip && id != hot) ? kInputEventIgnore : type;
    // The keyboard control is let through as well, wherever the mouse is.
    if (IsKeyOrScrollEventType(type))
        return !enabled || (!inClip && id != hot && id != state.m_KeyboardControl) ? kInputEventIgnore : type;
    return type;
}

void MoveKeyboardFocus(GUIState& state, const dynamic_array<BehaviourGUIState*>& lists, int32_t direction)
{
    const int32_t count = static_cast<int32_t>(lists.size());
    int32_t focusedList = -1;
    for (int32_t i = 0; i < count && focusedList == -1; ++i)
    {
        if (lists[i]->tab.hasFocus)
            focusedList = i;
    }

    int32_t result = 0;
    if (direction > 0)
    {
        if (focusedList != -1 && lists[focusedList]->tab.afterFocused != -1)
            result = lists[focusedList]->tab.afterFocused;
        else
        {
            // Starts at the list after the focused one, or at list 0 without focus. With three
            // lists and focus in the last, the order is 0, 1, 2, so the focused list comes last
            // and focus wraps around.
            const int32_t start = focusedList + 1;
            for (int32_t k = 0; k < count; ++k)
            {
                const int32_t first = lists[(start + k) % count]->tab.firstFocusable;
                if (first != -1)
                {
                    result = first;
                    break;
                }
            }
        }
    }
    else
    {
        if (focusedList != -1 && lists[focusedList]->tab.beforeFocused != -1)
            result = lists[focusedList]->tab.beforeFocused;
        else
        {
            const int32_t start = (focusedList != -1 ? focusedList : 0) - 1;
            for (int32_t k = 0; k < count; ++k)
            {
                // Adding count keeps the index non-negative, since the remainder of a negative
                // number is negative in C++. With three lists and focus in list 0, start is -1 and
                // the order is 2, 1, 0.
                const int32_t last = lists[((start - k) % count + count) % count]->tab.lastFocusable;
                if (last != -1)
                {
                    result = last;
                    break;
                }
            }
        }
    }
    // With no focusable control in any list, result is still 0 and the keyboard focus is cleared.
    state.m_KeyboardControl = result == -1 ? 0 : result;
}

void TakeGUICapture()
{
    // The call goes into managed code, so it is skipped while the scripting classes are absent.
    if (PeekIMGUIScriptingClasses() != nullptr)
        InvokeGUIUtilityTakeCapture();
}

void ReleaseGUICapture()
{
    if (PeekIMGUIScriptingClasses() != nullptr)
        InvokeGUIUtilityRemoveCapture();
}
