/*
 * Implements the managed GUI event as a thin shell around an engine record held in m_Ptr.
 * Construction obtains the record and finalization gives it back; in between, the getters and
 * PopEvent pass the event to engine calls that work on it. Before a GUI pass the single master
 * event is made current and its record is handed to the engine. The key and mouse tests, hashing,
 * equality and printing build on the filtered type from get_type, so their answers follow the GUI
 * state as well as the record. The registrations at the end expose the enums and the class to the
 * managed runtime by name.
 */
#include "managed/engine-api/imgui/Event.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace
{
// One pointer per engine call, handed to OrvaneInternalCall together with the managed signature;
// the call then goes through what that returns. Each pointer's C++ type has to agree with its
// signature string, as the compiler cannot compare the two. Create, destroy and set-native deal in
// raw records, the others take the event object.
void* (*s_Create)(int32_t) = nullptr;
void (*s_Destroy)(void*) = nullptr;
bool (*s_PopEvent)(VorelEngine::Event*) = nullptr;
int32_t (*s_GetRawType)(VorelEngine::Event*) = nullptr;
int32_t (*s_GetType)(VorelEngine::Event*) = nullptr;
void (*s_GetMousePosition)(VorelEngine::Event*, VorelEngine::Vector2*) = nullptr;
int32_t (*s_GetKeyCode)(VorelEngine::Event*) = nullptr;
char16_t (*s_GetCharacter)(VorelEngine::Event*) = nullptr;
int32_t (*s_GetModifiers)(VorelEngine::Event*) = nullptr;
void (*s_SetDisplayIndex)(VorelEngine::Event*, int32_t) = nullptr;
OrvaneString* (*s_GetCommandName)(VorelEngine::Event*) = nullptr;
void (*s_SetNativeEvent)(void*) = nullptr;

// The modifier bit that equality ignores.
constexpr int32_t kCapsLockBit = 32;

// Values are boxed with their own enum class rather than as integers, so that formatting prints
// names such as "KeyDown" instead of 4.
OrvaneObject* BoxType(VorelEngine::EventType type) { return OrvaneBox(OrvaneClassOf<VorelEngine::EventType>(), &type); }
OrvaneObject* BoxModifiers(VorelEngine::EventModifiers modifiers) { return OrvaneBox(OrvaneClassOf<VorelEngine::EventModifiers>(), &modifiers); }
OrvaneObject* BoxKeyCode(VorelEngine::KeyCode key) { return OrvaneBox(OrvaneClassOf<VorelEngine::KeyCode>(), &key); }
}

namespace VorelEngine
{
// Both change together in Internal_MakeMasterEventCurrent, after which they point at the same
// event.
Event* Event::s_Current = nullptr;
Event* Event::s_MasterEvent = nullptr;

// Meant to run once per object: m_Ptr is overwritten, so a record already held would not be
// released.
void Event::ctor(int32_t displayIndex) { m_Ptr = OrvaneInternalCall(s_Create, "VorelEngine.Event::Internal_Create(System.Int32)")(displayIndex); }

// Clearing m_Ptr makes a second run harmless, which matters when code finalizes an event
// explicitly and the runtime finalizes it again later.
void Event::Finalize()
{
    if (m_Ptr != nullptr)
        OrvaneInternalCall(s_Destroy, "VorelEngine.Event::Internal_Destroy(System.IntPtr)")(m_Ptr);
    m_Ptr = nullptr;
}

// Passes the event object and not its record, so nothing is read through outEvent here and null
// can be handed on as it is.
bool Event::PopEvent(Event* outEvent) { return OrvaneInternalCall(s_PopEvent, "VorelEngine.Event::PopEvent(VorelEngine.Event)")(outEvent); }

// Calls for display 0 and then display 1 use the same event: the first makes it, the second only
// changes its display index and makes it current again.
void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    if (s_MasterEvent == nullptr)
    {
        Event* master = OrvaneNew<Event>();
        master->ctor(displayIndex);
        // Stored after its constructor has run, so s_MasterEvent is either null or an event whose
        // record was already requested.
        s_MasterEvent = master;
    }
    // Done before the record is handed over, because Internal_SetNativeEvent receives no display
    // of its own; the record must carry the new index by then.
    s_MasterEvent->set_displayIndex(displayIndex);
    s_Current = s_MasterEvent;
    Internal_SetNativeEvent(s_MasterEvent->m_Ptr);
}

void Event::Internal_SetNativeEvent(void* record)
{
    OrvaneInternalCall(s_SetNativeEvent, "VorelEngine.Event::Internal_SetNativeEvent(System.IntPtr)")(record);
}

EventType Event::get_rawType() { return static_cast<EventType>(OrvaneInternalCall(s_GetRawType, "VorelEngine.Event::get_rawType()")(this)); }
// Two calls on an unchanged record can differ, since the answer depends on the GUI state of the
// event's display at that moment. Use get_rawType where the stored type is needed.
EventType Event::get_type() { return static_cast<EventType>(OrvaneInternalCall(s_GetType, "VorelEngine.Event::get_type()")(this)); }

// The engine writes the position through a pointer instead of returning the struct; the vector
// starts at zero so that it is never read uninitialized.
Vector2 Event::get_mousePosition()
{
    Vector2 position { 0.0f, 0.0f };
    OrvaneInternalCall(s_GetMousePosition, "VorelEngine.Event::get_mousePosition_Injected(VorelEngine.Vector2&)")(this, &position);
    return position;
}

KeyCode Event::get_keyCode() { return static_cast<KeyCode>(OrvaneInternalCall(s_GetKeyCode, "VorelEngine.Event::get_keyCode()")(this)); }
char16_t Event::get_character() { return OrvaneInternalCall(s_GetCharacter, "VorelEngine.Event::get_character()")(this); }

EventModifiers Event::get_modifiers()
{
    return static_cast<EventModifiers>(OrvaneInternalCall(s_GetModifiers, "VorelEngine.Event::get_modifiers()")(this));
}

void Event::set_displayIndex(int32_t displayIndex)
{
    OrvaneInternalCall(s_SetDisplayIndex, "VorelEngine.Event::set_displayIndex(System.Int32)")(this, displayIndex);
}

OrvaneString* Event::get_commandName() { return OrvaneInternalCall(s_GetCommandName, "VorelEngine.Event::get_commandName()")(this); }

// Works on the filtered type, so a key press that is filtered to Ignore is not a key event here.
bool Event::get_isKey()
{
    const EventType type = get_type();
    return type == EventType_KeyDown || type == EventType_KeyUp;
}

// The comparison covers types 0 to 3: button down, button up, move and drag. ScrollWheel is 6 and
// stays out, so scroll events are hashed, compared and printed without their position.
bool Event::get_isMouse()
{
    const EventType type = get_type();
    return type < EventType_KeyDown || type == EventType_ContextClick || type == EventType_MouseEnterWindow || type == EventType_MouseLeaveWindow;
}

// Seeds the hash by kind: the low 16 bits of the key code for keys, the position's hash for the
// mouse, and 1 for the rest. Unsigned arithmetic lets the multiplication wrap without undefined
// behaviour.
int32_t Event::GetHashCode()
{
    uint32_t hash = 1;
    if (get_isKey())
        hash = static_cast<uint16_t>(get_keyCode());
    if (get_isMouse())
        hash = static_cast<uint32_t>(get_mousePosition().GetHashCode());
    // Key code 10 without modifiers gives 10 * 37 = 370, and with Alt 370 | 4 = 374. A scroll
    // event without modifiers gives 1 * 37 = 37.
    return static_cast<int32_t>((hash * 37u) | static_cast<uint32_t>(get_modifiers()));
}

// The cheap checks come first, and null is ruled out before klass is read. Once the types are
// known to be equal, testing this event for key or mouse settles the kind of both.
bool Event::Equals(OrvaneObject* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    // Demands exactly the same class, which is what makes the cast below valid.
    if (other->klass != klass)
        return false;
    Event* event = static_cast<Event*>(other);
    if (get_type() != event->get_type())
        return false;
    // XOR leaves the bits that differ. None against CapsLock gives 32, which the mask clears, so
    // the events may still be equal; None against Shift gives 1 and they are not.
    if (((get_modifiers() ^ event->get_modifiers()) & ~kCapsLockBit) != 0)
        return false;
    if (get_isKey())
        return get_keyCode() == event->get_keyCode();
    if (get_isMouse())
        return Vector2::op_Equality(get_mousePosition(), event->get_mousePosition());
    // Reached by kinds with nothing further to compare, such as Repaint or ScrollWheel; the same
    // object was already accepted above.
    return false;
}

// Picks a layout by kind: keys show character, modifiers and key code, mouse events their
// position, the two command types the command name in quotes, and the rest just the type.
OrvaneString* Event::ToString()
{
    const EventType type = get_type();
    if (get_isKey())
    {
        const char16_t character = get_character();
        if (character == 0)
            return System::String_Format3(OrvaneNewString("Event:{0}   Character:0   Modifiers:{1}   KeyCode:{2}"), BoxType(type),
                BoxModifiers(get_modifiers()), BoxKeyCode(get_keyCode()));
        // Four labels alternate with four values, hence eight elements; the count must change with
        // the layout.
        OrvaneArrayOf<OrvaneObject*>* parts = OrvaneNewArrayOf<OrvaneObject*>(8);
        parts->Elements()[0] = OrvaneNewString("Event:");
        parts->Elements()[1] = BoxType(type);
        parts->Elements()[2] = OrvaneNewString("   Character:");
        // Widened to an integer before boxing so that the character prints as its code: 'a'
        // appears as 97.
        const int32_t code = character;
        parts->Elements()[3] = OrvaneBox(OrvaneClassOf<int32_t>(), &code);
        parts->Elements()[4] = OrvaneNewString("   Modifiers:");
        parts->Elements()[5] = BoxModifiers(get_modifiers());
        parts->Elements()[6] = OrvaneNewString("   KeyCode:");
        parts->Elements()[7] = BoxKeyCode(get_keyCode());
        return System::String_ConcatObjects(parts);
    }
    if (get_isMouse())
    {
        const Vector2 position = get_mousePosition();
        return System::String_Format3(OrvaneNewString("Event: {0}   Position: {1} Modifiers: {2}"), BoxType(type),
            OrvaneBox(OrvaneClassOf<Vector2>(), &position), BoxModifiers(get_modifiers()));
    }
    if (type == EventType_ValidateCommand || type == EventType_ExecuteCommand)
        return System::String_Format2(OrvaneNewString("Event: {0}  \"{1}\""), BoxType(type), get_commandName());
    // The boxed type is turned into text through the virtual ToString slot, which gives for
    // example "Event: ScrollWheel".
    return System::String_Concat(OrvaneNewString("Event: "), OrvaneCallVirtual<OrvaneString*>(BoxType(type), OrvaneObject::kSlotToString));
}
}

// The names by which values print; the constants keep their C++ prefix.
#define EVENT_ENUM_NAME(Enum, Name)                                                                      \
    do                                                                                                  \
    {                                                                                                   \
        static const VorelEngine::Enum kValue = VorelEngine::Enum##_##Name;                             \
        builder.StaticField(#Name, const_cast<VorelEngine::Enum*>(&kValue), OrvaneTypeOf<VorelEngine::Enum>(), \
            kOrvaneFieldPublic | kOrvaneFieldLiteral);                                                  \
    } while (false)

// The macro pastes the name onto the enum's prefix, so MouseDown registers EventType_MouseDown and
// prints as "MouseDown". Each use opens its own block, which lets kValue repeat, and kValue is
// static because the builder is given its address.
ORVANE_CLASS(VorelEngine::EventType, "VorelEngine", "EventType", kIMGUIModule, System::Enum)
{
    EVENT_ENUM_NAME(EventType, MouseDown);
    EVENT_ENUM_NAME(EventType, MouseUp);
    EVENT_ENUM_NAME(EventType, MouseMove);
    EVENT_ENUM_NAME(EventType, MouseDrag);
    EVENT_ENUM_NAME(EventType, KeyDown);
    EVENT_ENUM_NAME(EventType, KeyUp);
    EVENT_ENUM_NAME(EventType, ScrollWheel);
    EVENT_ENUM_NAME(EventType, Repaint);
    EVENT_ENUM_NAME(EventType, Layout);
    EVENT_ENUM_NAME(EventType, DragUpdated);
    EVENT_ENUM_NAME(EventType, DragPerform);
    EVENT_ENUM_NAME(EventType, Ignore);
    EVENT_ENUM_NAME(EventType, Used);
    EVENT_ENUM_NAME(EventType, ValidateCommand);
    EVENT_ENUM_NAME(EventType, ExecuteCommand);
    EVENT_ENUM_NAME(EventType, DragExited);
    EVENT_ENUM_NAME(EventType, ContextClick);
    EVENT_ENUM_NAME(EventType, MouseEnterWindow);
    EVENT_ENUM_NAME(EventType, MouseLeaveWindow);
}

ORVANE_CLASS(VorelEngine::EventModifiers, "VorelEngine", "EventModifiers", kIMGUIModule, System::Enum)
{
    // Marks the enum as a set of bits; in .NET this lets a combined value such as 3 print as
    // "Shift, Control" instead of a number.
    ORVANE_ATTRIBUTE(System::FlagsAttribute);
    EVENT_ENUM_NAME(EventModifiers, None);
    EVENT_ENUM_NAME(EventModifiers, Shift);
    EVENT_ENUM_NAME(EventModifiers, Control);
    EVENT_ENUM_NAME(EventModifiers, Alt);
    EVENT_ENUM_NAME(EventModifiers, Command);
    EVENT_ENUM_NAME(EventModifiers, Numeric);
    EVENT_ENUM_NAME(EventModifiers, CapsLock);
    EVENT_ENUM_NAME(EventModifiers, FunctionKey);
}

ORVANE_CLASS(VorelEngine::FocusType, "VorelEngine", "FocusType", kIMGUIModule, System::Enum)
{
    EVENT_ENUM_NAME(FocusType, Passive);
    EVENT_ENUM_NAME(FocusType, Keyboard);
    EVENT_ENUM_NAME(FocusType, Native);
}

// The method names and static or instance flags are what managed callers bind to, so they have to
// stay in step with the C++ members.
ORVANE_CLASS(VorelEngine::Event, "VorelEngine", "Event", kIMGUIModule, System::Object)
{
    using VorelEngine::Event;
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Current, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_MasterEvent, kOrvaneFieldPrivate);
    // The casts choose between the two overloads of ctor, whose address would otherwise be
    // ambiguous.
    ORVANE_METHOD(".ctor", static_cast<void (Event::*)()>(&Event::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Event::*)(int32_t)>(&Event::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    // This and the next three take over slots of the base object, so virtual calls made through a
    // plain object reference reach the Event versions.
    ORVANE_METHOD("Finalize", &Event::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("GetHashCode", &Event::GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
    ORVANE_METHOD("Equals", &Event::Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("ToString", &Event::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("PopEvent", &Event::PopEvent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_current", &Event::get_current, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_MakeMasterEventCurrent", &Event::Internal_MakeMasterEventCurrent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_SetNativeEvent", &Event::Internal_SetNativeEvent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_rawType", &Event::get_rawType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_type", &Event::get_type, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_mousePosition", &Event::get_mousePosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_keyCode", &Event::get_keyCode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_character", &Event::get_character, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_modifiers", &Event::get_modifiers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_displayIndex", &Event::set_displayIndex, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_commandName", &Event::get_commandName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isKey", &Event::get_isKey, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isMouse", &Event::get_isMouse, kOrvaneInstance, kOrvaneNotVirtual);
}
