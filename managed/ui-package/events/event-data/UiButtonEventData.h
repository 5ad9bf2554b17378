#pragma once
// One mouse button's state this frame: how its press changed and the pointer record it drives.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::UI
{
struct UiPointerEventData;

enum UiPressState : int32_t
{
    PressDown = 0,       // went down this frame
    PressUp = 1,         // went up this frame
    PressDownUp = 2,     // both this frame
    PressUnchanged = 3,
};

struct UiButtonEventData : OrvaneObject
{
    UiPressState m_PressState;
    UiPointerEventData* m_Pointer;

    void ctor() {}
    bool WasPressed() { return m_PressState == PressDown || m_PressState == PressDownUp; }
    bool WasReleased() { return m_PressState == PressUp || m_PressState == PressDownUp; }
};
}
