#pragma once

#include <cstdint>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Input/InputEvent.h"

class MonoBehaviour;

// One GUI user of a layout pass, in the depth order of the following dispatch.
struct GUISortedUser
{
    int32_t depth;          // the GUI depth its layout call left
    int32_t instanceID;     // the behaviour is skipped once this no longer resolves
    MonoBehaviour* behaviour;
};

// Turns queued input events and one repaint per display into OnGUI calls of the behaviours
// that have OnGUI, in depth order, with the GUI windows and Tab focus. Main thread only.
class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Links a behaviour's GUI node (its data the behaviour) at the end of the users.
    void AddUser(ListNode& node);
    bool HasUsers() const { return !m_Users.IsEmptyHead(); }

    // The player-loop step: every queued event, front to back; used events leave the queue.
    void SendQueuedEvents();
    // The repaint of one display after its cameras, drawn back to front.
    void Repaint(int32_t displayIndex);
    // Dispatches one event to the users of its display; the event comes back with the type the
    // dispatch left (12 when used). An event of a display outside 0-7 is refused.
    void DoGUIEvent(InputEvent& event, bool frontToBack);

    bool GetMouseUsed() const { return m_MouseUsed; }
    const InputEvent& GetLastEvent(int32_t displayIndex) const { return m_LastEvents[displayIndex]; }
    float GetLastInputTime(int32_t displayIndex) const { return m_LastInputTimes[displayIndex]; }

private:
    void DispatchToUsers(GUIState& state, bool frontToBack, int32_t displayIndex);
    void RunLayoutPass(GUIState& state, int32_t displayIndex);
    void DispatchFrontToBack(GUIState& state, int32_t displayIndex);
    void RepaintBackToFront(GUIState& state, int32_t displayIndex);
    void MoveFocusByTab(GUIState& state, int32_t direction);

    ListElement m_Users;  // head of the GUIUserNodes (ListNode data = the behaviour)
    bool m_MouseUsed = false;
    InputEvent m_LastEvents[kGUIDisplayCount];
    float m_LastInputTimes[kGUIDisplayCount] = {};
    KeyboardFocusState m_Focus[kGUIDisplayCount];
    dynamic_array<GUISortedUser> m_Sorted;  // rebuilt by every layout pass
    bool m_ReportedBadDisplay = false;
};

// Null before the GUI module initialises and after its cleanup.
GUIManager* GetGUIManager();
void CreateGUIManager();
void DestroyGUIManager();
