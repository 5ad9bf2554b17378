#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// One control id handed out during an OnGUI call, found again by position and hint in the
// next event of the frame.
struct GUIControlIDEntry
{
    int32_t hint;
    int32_t id;
    int32_t focusType;
    float x, y, width, height;  // -1 each until known
};

// Where Tab moves keyboard focus among one list's focusable controls.
struct GUITabNavigation
{
    int32_t mode = 1;
    int32_t firstFocusable = -1;
    int32_t lastFocusable = -1;
    int32_t beforeFocused = -1;
    int32_t afterFocused = -1;
    uint8_t hasFocus = 0;
};

// The control ids of one behaviour with OnGUI (or of one window), kept between its calls.
struct BehaviourGUIState
{
    BehaviourGUIState() : ids(kMemEditorGui) {}

    // Rewinds the id list and resets Tab navigation, at the start of every OnGUI call.
    void Begin()
    {
        listPosition = 0;
        tab = GUITabNavigation();
    }

    dynamic_array<GUIControlIDEntry> ids;
    int32_t listPosition = 0;
    GUITabNavigation tab;
};
