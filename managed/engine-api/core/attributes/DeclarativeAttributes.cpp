/*
 * Describes the data-only attribute classes to the managed runtime, so that they can be found by
 * namespace and name and filled by a constructor. Each class is registered in the core module
 * under System::Attribute; those with data list their fields too, while the pure markers list just
 * a constructor. The constructors store what they are given, and readers later take it from the
 * fields of the object that reflection hands out.
 */
#include "managed/engine-api/core/attributes/DeclarativeAttributes.h"

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine
{
// The one-argument form in the header ends here with order 0, so a path given alone, "UI/Button",
// is kept with m_Order 0. The path pointer is stored as it comes, null included.
void MenuPathAttribute::ctor(OrvaneString* menuPath, int32_t order)
{
    m_MenuPath = menuPath;
    m_Order = order;
}

// The bounds are neither swapped nor clamped: (2, 1) leaves m_Min at 2 and m_Max at 1.
void ValueRangeAttribute::ctor(float min, float max)
{
    m_Min = min;
    m_Max = max;
}
}

using VorelEngine::FieldSpacingAttribute;
using VorelEngine::MenuPathAttribute;

ORVANE_CLASS(VorelEngine::MenuPathAttribute, "VorelEngine", "MenuPathAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(m_MenuPath, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Order, kOrvaneFieldPrivate);
    // Both constructors share one C++ name, so the cast is needed to pick the overload; a bare
    // &MenuPathAttribute::ctor would be ambiguous.
    ORVANE_METHOD(".ctor", static_cast<void (MenuPathAttribute::*)(OrvaneString*)>(&MenuPathAttribute::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (MenuPathAttribute::*)(OrvaneString*, int32_t)>(&MenuPathAttribute::ctor), kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::FieldMarkerAttribute, "VorelEngine", "FieldMarkerAttribute", kCoreModule, System::Attribute)
{
    ORVANE_METHOD(".ctor", &VorelEngine::FieldMarkerAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

// The namespace text is part of the key for look-up by name, so it has to stay
// "VorelEngine.Events" and not plain "VorelEngine".
ORVANE_CLASS(VorelEngine::Events::EventTypeMarkerAttribute, "VorelEngine.Events", "EventTypeMarkerAttribute", kCoreModule, System::Attribute)
{
    ORVANE_METHOD(".ctor", &VorelEngine::Events::EventTypeMarkerAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::Events::EventListenerMarkerAttribute, "VorelEngine.Events", "EventListenerMarkerAttribute", kCoreModule, System::Attribute)
{
    ORVANE_METHOD(".ctor", &VorelEngine::Events::EventListenerMarkerAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::Events::EventFieldMarkerAttribute, "VorelEngine.Events", "EventFieldMarkerAttribute", kCoreModule, System::Attribute)
{
    ORVANE_METHOD(".ctor", &VorelEngine::Events::EventFieldMarkerAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::ValueRangeAttribute, "VorelEngine", "ValueRangeAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(m_Min, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_FIELD(m_Max, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_METHOD(".ctor", &VorelEngine::ValueRangeAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::FieldSpacingAttribute, "VorelEngine", "FieldSpacingAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(m_Spacing, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    // The parameterless form stores 8 by way of the float form registered next.
    ORVANE_METHOD(".ctor", static_cast<void (FieldSpacingAttribute::*)()>(&FieldSpacingAttribute::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (FieldSpacingAttribute::*)(float)>(&FieldSpacingAttribute::ctor), kOrvaneInstance, kOrvaneNotVirtual);
}

// #Name turns the struct's own name into the managed name, so the two cannot drift apart. It fits
// structs directly in VorelEngine with a single, not overloaded ctor and no fields to list.
#define VOREL_REGISTER_ENGINE_MARKER(Name)                                                    \
    ORVANE_CLASS(VorelEngine::Name, "VorelEngine", #Name, kCoreModule, System::Attribute)     \
    {                                                                                         \
        ORVANE_METHOD(".ctor", &VorelEngine::Name::ctor, kOrvaneInstance, kOrvaneNotVirtual); \
    }
VOREL_REGISTER_ENGINE_MARKER(AssemblyIsEditorAssembly)
VOREL_REGISTER_ENGINE_MARKER(ContextMenu)
VOREL_REGISTER_ENGINE_MARKER(PreferBinarySerialization)
