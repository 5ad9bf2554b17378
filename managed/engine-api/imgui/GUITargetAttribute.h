#pragma once
// Says on which displays an OnGUI method runs: a bit per display.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace System
{
struct Type;
}

namespace VorelEngine
{
struct GUITargetAttribute : System::Attribute
{
    int32_t m_DisplayMask;

    void ctor() { m_DisplayMask = -1; }
    void ctor(int32_t displayMask) { m_DisplayMask = displayMask; }

    // The mask of the attribute on the class's instance method of that name; -1 when the method or
    // the attribute is missing (the engine then runs the method on display 0).
    static int32_t GetGUITargetAttrValue(System::Type* klass, OrvaneString* methodName);
};
}
