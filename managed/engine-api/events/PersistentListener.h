#pragma once
// Persistent listeners: event listeners stored with the object that owns the event, as data
// (target engine object, method name, call mode, stored argument). Each is bound by name and
// exact parameter types to an instance method of the target's class chain when the event first
// runs after construction or after its data was read.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/events/ListenerCall.h"

namespace VorelEngine::Events
{
struct ListenerCallList;
struct VorelEventBase;

enum ListenerMode : int32_t
{
    ListenerMode_EventArguments = 0,
    ListenerMode_NoArguments = 1,
    ListenerMode_ObjectArgument = 2,
    ListenerMode_IntArgument = 3,
    ListenerMode_FloatArgument = 4,
    ListenerMode_StringArgument = 5,
    ListenerMode_BoolArgument = 6,
};

enum ListenerCallState : int32_t
{
    ListenerCallState_Off = 0,
    ListenerCallState_On = 1,
    ListenerCallState_OnDefault = 2,
};

struct ListenerArguments : OrvaneObject
{
    VorelEngine::Object* m_Object;
    OrvaneString* m_ObjectTypeName;     // assembly-qualified parameter type of object mode; empty: VorelEngine.Object
    int32_t m_Int;
    float m_Float;
    OrvaneString* m_String;
    bool m_Bool;

    VorelEngine::Object* get_objectArgument() { return m_Object; }
    OrvaneString* get_objectArgumentTypeName() { return m_ObjectTypeName; }
    int32_t get_intArgument() { return m_Int; }
    float get_floatArgument() { return m_Float; }
    OrvaneString* get_stringArgument() { return m_String; }
    bool get_boolArgument() { return m_Bool; }

    // Drops the version, culture and key parts of the stored type name, and names the former
    // single engine assembly by the core module.
    void ShortenTypeName();
    void OnBeforeSerialize() { ShortenTypeName(); }
    void OnAfterDeserialize() { ShortenTypeName(); }
};

struct PersistentListener : OrvaneObject
{
    VorelEngine::Object* m_Receiver;
    OrvaneString* m_Method;
    ListenerMode m_CallMode;
    ListenerArguments* m_StoredArguments;
    ListenerCallState m_State;

    void ctor();
    VorelEngine::Object* get_receiver() { return m_Receiver; }
    OrvaneString* get_methodName() { return m_Method; }
    ListenerMode get_callMode() { return m_CallMode; }
    ListenerArguments* get_storedArguments() { return m_StoredArguments; }

    // A live target and a method name.
    bool IsUsable();
    // Null when switched off, for a null event, or when no method fits.
    ListenerCall* CreateRuntimeCall(VorelEventBase* event);
    static ListenerCall* CreateObjectArgumentCall(OrvaneObject* target, System::Reflection::MethodInfo* method, ListenerArguments* arguments);
};

using PersistentListenerList = System::Collections::Generic::List<PersistentListener*>;

struct PersistentListenerGroup : OrvaneObject
{
    PersistentListenerList* m_Records;  // invocation order

    void ctor() { m_Records = PersistentListenerList::New(); }
    // Appends a call for every usable record that binds; an error leaves the calls built before it.
    void AddRuntimeCalls(ListenerCallList* calls, VorelEventBase* event);
};

// The type a stored name resolves to: in the core module when the name has no assembly part,
// else as written; VorelEngine.Object when nothing is found.
System::Type* ResolveStoredArgumentType(OrvaneString* typeName);
}
