#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

struct BehaviourGUIState;
struct ListNode;

// What the core asks of the immediate-mode GUI module through its interface slot (GetIIMGUI).
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // One OnGUI call of the behaviour with that instance id for the current event of the
    // display; true when the call used the event.
    virtual bool DoGUI(int32_t displayIndex, BehaviourGUIState& guiState, int32_t layoutMode, int32_t skinMode,
        ScriptingMethodPtr onGUI, int32_t instanceID)
    {
        (void)displayIndex, (void)guiState, (void)layoutMode, (void)skinMode, (void)onGUI, (void)instanceID;
        return false;
    }
    // Links a behaviour's GUI node (its data the MonoBehaviour) into the GUI users.
    virtual void AddGUIUser(ListNode& node) { (void)node; }
    // VorelEngine.GUIStyle of "VorelEngine.IMGUIModule.dll"; null when the assembly lacks it.
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
    // The displays (bit d for display d) on which the class's OnGUI runs; 1 when unknown.
    virtual uint32_t GetDisplayMask(ScriptingClassPtr scriptClass)
    {
        (void)scriptClass;
        return 1;
    }
};
