#pragma once
// Declarations other assemblies attach to their classes and fields for tools: plain data that the
// runtime builds when a member's custom attributes are asked for; nothing in the engine reads them.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace VorelEngine
{
// The menu path ("UI/Button", levels separated by "/") under which a component is offered.
struct MenuPathAttribute : System::Attribute
{
    OrvaneString* m_MenuPath;
    int32_t m_Order;
    void ctor(OrvaneString* menuPath) { ctor(menuPath, 0); }
    void ctor(OrvaneString* menuPath, int32_t order);
};
// A marker without data.
struct FieldMarkerAttribute : System::Attribute
{
    void ctor() {}
};
// Markers without data that go with the engine's event types: on an event type, on a method that
// listens to an event, and on a field that holds an event.
namespace Events
{
struct EventTypeMarkerAttribute : System::Attribute
{
    void ctor() {}
};
struct EventListenerMarkerAttribute : System::Attribute
{
    void ctor() {}
};
struct EventFieldMarkerAttribute : System::Attribute
{
    void ctor() {}
};
}
// The range a float field may take; min above max is not checked.
struct ValueRangeAttribute : System::Attribute
{
    float m_Min;
    float m_Max;
    void ctor(float min, float max);
};
// Markers without data: on an assembly built for the editor only, on a method offered in a
// component's context menu, and on a scriptable class whose assets are stored in binary form.
struct AssemblyIsEditorAssembly : System::Attribute
{
    void ctor() {}
};
struct ContextMenu : System::Attribute
{
    void ctor() {}
};
struct PreferBinarySerialization : System::Attribute
{
    void ctor() {}
};
// Space left before a field, 8 by default; any value is kept.
struct FieldSpacingAttribute : System::Attribute
{
    float m_Spacing;
    void ctor() { ctor(8.0f); }
    void ctor(float spacing) { m_Spacing = spacing; }
};
}
