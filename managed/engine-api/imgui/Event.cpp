#include "managed/engine-api/imgui/Event.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace
{
void* (*s_Create)(int32_t) = nullptr;
void (*s_Destroy)(void*) = nullptr;
bool (*s_PopEvent)(VorelEngine::Event*) = nullptr;
int32_t (*s_GetRawType)(VorelEngine::Event*) = nullptr;
int32_t (*s_GetKeyCode)(VorelEngine::Event*) = nullptr;
char16_t (*s_GetCharacter)(VorelEngine::Event*) = nullptr;
int32_t (*s_GetModifiers)(VorelEngine::Event*) = nullptr;
OrvaneString* (*s_GetCommandName)(VorelEngine::Event*) = nullptr;
}

namespace VorelEngine
{
void Event::ctor(int32_t displayIndex) { m_Ptr = OrvaneInternalCall(s_Create, "VorelEngine.Event::Internal_Create(System.Int32)")(displayIndex); }

void Event::Finalize()
{
    if (m_Ptr != nullptr)
        OrvaneInternalCall(s_Destroy, "VorelEngine.Event::Internal_Destroy(System.IntPtr)")(m_Ptr);
    m_Ptr = nullptr;
}

bool Event::PopEvent(Event* outEvent) { return OrvaneInternalCall(s_PopEvent, "VorelEngine.Event::PopEvent(VorelEngine.Event)")(outEvent); }

EventType Event::get_rawType() { return static_cast<EventType>(OrvaneInternalCall(s_GetRawType, "VorelEngine.Event::get_rawType()")(this)); }
int32_t Event::get_keyCode() { return OrvaneInternalCall(s_GetKeyCode, "VorelEngine.Event::get_keyCode()")(this); }
char16_t Event::get_character() { return OrvaneInternalCall(s_GetCharacter, "VorelEngine.Event::get_character()")(this); }
int32_t Event::get_modifiers() { return OrvaneInternalCall(s_GetModifiers, "VorelEngine.Event::get_modifiers()")(this); }
OrvaneString* Event::get_commandName() { return OrvaneInternalCall(s_GetCommandName, "VorelEngine.Event::get_commandName()")(this); }
}

ORVANE_CLASS(VorelEngine::EventType, "VorelEngine", "EventType", kIMGUIModule, System::Enum) {}

ORVANE_CLASS(VorelEngine::Event, "VorelEngine", "Event", kIMGUIModule, System::Object)
{
    using VorelEngine::Event;
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", static_cast<void (Event::*)()>(&Event::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Event::*)(int32_t)>(&Event::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &Event::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("PopEvent", &Event::PopEvent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_rawType", &Event::get_rawType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_type", &Event::get_type, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_keyCode", &Event::get_keyCode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_character", &Event::get_character, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_modifiers", &Event::get_modifiers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_commandName", &Event::get_commandName, kOrvaneInstance, kOrvaneNotVirtual);
}
