// Registration of the listener calls, events and persistent-listener records, and of every
// generic instance that the UI package, the scene manager and persistent listeners use.
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/core/attributes/ScriptAttributes.h"
#include "managed/engine-api/events/EventRegistration.h"
#include "managed/engine-api/events/TweenDriver.h"
#include "managed/engine-api/math/Vector2.h"

namespace
{
using namespace VorelEngine::Events;
using VorelEngine::Color;
using VorelEngine::Vector2;
using VorelEngine::Serialization::FormerlySerializedAsAttribute;
using VorelEngineInternal::DelegateUtility;
using System::Reflection::MethodInfo;
using T0 = OrvaneGenericParameter<0>;
using T1 = OrvaneGenericParameter<1>;
using T2 = OrvaneGenericParameter<2>;
using T3 = OrvaneGenericParameter<3>;
using Ref = OrvaneObject*;
using EngineObject = VorelEngine::Object*;

// Instances, named so that the registration macro sees one argument each.
using Listener3Definition = EventListener<T0, T1, T2>;
using Listener4Definition = EventListener<T0, T1, T2, T3>;
using ListenerRef2 = EventListener<Ref, Ref>;
using ListenerRef3 = EventListener<Ref, Ref, Ref>;
using ListenerRef4 = EventListener<Ref, Ref, Ref, Ref>;

using Call1Definition = DelegateCall<T0>;
using Call2Definition = DelegateCall<T0, T1>;
using Call3Definition = DelegateCall<T0, T1, T2>;
using Call4Definition = DelegateCall<T0, T1, T2, T3>;
using CallRef2 = DelegateCall<Ref, Ref>;
using CallRef3 = DelegateCall<Ref, Ref, Ref>;
using CallRef4 = DelegateCall<Ref, Ref, Ref, Ref>;

using FixedDefinition = FixedArgumentCall<T0>;

using Event1Definition = VorelEvent<T0>;
using Event2Definition = VorelEvent<T0, T1>;
using Event3Definition = VorelEvent<T0, T1, T2>;
using Event4Definition = VorelEvent<T0, T1, T2, T3>;
using EventRef2 = VorelEvent<Ref, Ref>;
using EventRef3 = VorelEvent<Ref, Ref, Ref>;
using EventRef4 = VorelEvent<Ref, Ref, Ref, Ref>;


// Writes one earlier field name into a FormerlySerializedAs attribute object. The cast is
// unchecked, so use it only in functions registered for that attribute class. The name is turned
// into a managed string on each run.
void FormerName(OrvaneObject* attribute, const char* name)
{
    static_cast<FormerlySerializedAsAttribute*>(attribute)->oldName = OrvaneNewString(name);
}
}


// Registers an open definition, the form over T0, T1 and so on that closed instances name as their
// origin. It only marks the class as generic; the members are registered on the closed instances.
// EventListener`1 and EventListener`2 are left out below because their definitions are registered
// together with the scene listeners, and repeating them would register the same class twice.
#define VOREL_GENERIC_DEFINITION(Type, Name, Base)                                        \
    ORVANE_CLASS(Type, "VorelEngine.Events", Name, kCoreModule, Base) { builder.GenericDefinition(); }

// Listener delegates, listener calls and events; the scene manager's listeners are registered with it.
VOREL_GENERIC_DEFINITION(Listener3Definition, "EventListener`3", System::MulticastDelegate)
VOREL_GENERIC_DEFINITION(Listener4Definition, "EventListener`4", System::MulticastDelegate)
VOREL_GENERIC_DEFINITION(Call1Definition, "DelegateCall`1", ListenerCall)
VOREL_GENERIC_DEFINITION(Call2Definition, "DelegateCall`2", ListenerCall)
VOREL_GENERIC_DEFINITION(Call3Definition, "DelegateCall`3", ListenerCall)
VOREL_GENERIC_DEFINITION(Call4Definition, "DelegateCall`4", ListenerCall)
VOREL_GENERIC_DEFINITION(Event1Definition, "VorelEvent`1", VorelEventBase)
VOREL_GENERIC_DEFINITION(Event2Definition, "VorelEvent`2", VorelEventBase)
VOREL_GENERIC_DEFINITION(Event3Definition, "VorelEvent`3", VorelEventBase)
VOREL_GENERIC_DEFINITION(Event4Definition, "VorelEvent`4", VorelEventBase)
VOREL_EVENT_INSTANCES("", EventListener<>, DelegateCall<>, VorelEvent<>)
VOREL_EVENT_INSTANCES("`1", EventListener<bool>, DelegateCall<bool>, VorelEvent<bool>, bool)
VOREL_EVENT_INSTANCES("`1", EventListener<int32_t>, DelegateCall<int32_t>, VorelEvent<int32_t>, int32_t)
VOREL_EVENT_INSTANCES("`1", EventListener<float>, DelegateCall<float>, VorelEvent<float>, float)
VOREL_EVENT_INSTANCES("`1", EventListener<Color>, DelegateCall<Color>, VorelEvent<Color>, Color)
VOREL_EVENT_INSTANCES("`1", EventListener<Vector2>, DelegateCall<Vector2>, VorelEvent<Vector2>, Vector2)
VOREL_EVENT_INSTANCES("`1", EventListener<Ref>, DelegateCall<Ref>, VorelEvent<Ref>, Ref)
VOREL_EVENT_INSTANCES("`1", EventListener<OrvaneString*>, DelegateCall<OrvaneString*>, VorelEvent<OrvaneString*>, OrvaneString*)
VOREL_EVENT_INSTANCES("`1", EventListener<EngineObject>, DelegateCall<EngineObject>, VorelEvent<EngineObject>, EngineObject)
VOREL_EVENT_INSTANCES("`2", ListenerRef2, CallRef2, EventRef2, Ref, Ref)
VOREL_EVENT_INSTANCES("`3", ListenerRef3, CallRef3, EventRef3, Ref, Ref, Ref)
VOREL_EVENT_INSTANCES("`4", ListenerRef4, CallRef4, EventRef4, Ref, Ref, Ref, Ref)

// Listener calls.
ORVANE_CLASS(ListenerCall, "VorelEngine.Events", "ListenerCall", kCoreModule, System::Object)
{
    // Callers can hold any listener call through this class, whatever its argument types, so it
    // cannot be instantiated itself.
    builder.Abstract();
    // Both constructors have to carry the managed name .ctor. The C++ functions have different
    // names, so taking their addresses is not ambiguous.
    ORVANE_METHOD(".ctor", &ListenerCall::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &ListenerCall::ctorTargetMethod, kOrvaneInstance, kOrvaneNotVirtual);
    // An abstract method has no body to point at, so it is described by a signature and a slot.
    // Each DelegateCall instance puts its own body into this slot, and FixedArgumentCall replaces
    // that body once more.
    ORVANE_ABSTRACT_METHOD("Invoke", void(ArgumentArray*), ListenerCall::kSlotInvokeArguments);
    // Filled by DelegateCall only; FixedArgumentCall registers no Matches and so keeps the one it
    // inherits.
    ORVANE_ABSTRACT_METHOD("Matches", bool(OrvaneObject*, MethodInfo*), ListenerCall::kSlotMatches);
    ORVANE_METHOD("CanInvoke", &ListenerCall::CanInvoke, kOrvaneStatic, kOrvaneNotVirtual);
    // The generic form gives the signature and its single type parameter but no body. Each
    // inflated entry below adds the body for one concrete type.
    ORVANE_GENERIC_METHOD("CheckArgument", void(OrvaneObject*), kOrvaneStatic, 1);
    ORVANE_INFLATED_METHOD("CheckArgument", &ListenerCall::CheckArgument<bool>, kOrvaneStatic, kOrvaneNotVirtual, bool);
    ORVANE_INFLATED_METHOD("CheckArgument", &ListenerCall::CheckArgument<int32_t>, kOrvaneStatic, kOrvaneNotVirtual, int32_t);
    ORVANE_INFLATED_METHOD("CheckArgument", &ListenerCall::CheckArgument<float>, kOrvaneStatic, kOrvaneNotVirtual, float);
    ORVANE_INFLATED_METHOD("CheckArgument", &ListenerCall::CheckArgument<Color>, kOrvaneStatic, kOrvaneNotVirtual, Color);
    ORVANE_INFLATED_METHOD("CheckArgument", &ListenerCall::CheckArgument<Vector2>, kOrvaneStatic, kOrvaneNotVirtual, Vector2);
    // The one entry over a reference type; the others are over value types, each with a body of
    // its own.
    ORVANE_INFLATED_METHOD("CheckArgument", &ListenerCall::CheckArgument<Ref>, kOrvaneStatic, kOrvaneNotVirtual, Ref);
}

// FixedArgumentCall extends the one-argument DelegateCall over the same type. In each line below,
// the class, its base and the describing template must therefore name the same argument type, or
// the slots would belong to another instance.
VOREL_GENERIC_DEFINITION(FixedDefinition, "FixedArgumentCall`1", Call1Definition)
ORVANE_CLASS(FixedArgumentCall<bool>, "VorelEngine.Events", "FixedArgumentCall`1", kCoreModule, DelegateCall<bool>) { DescribeFixedArgumentCall<bool>(builder); }
// The closed instances cover the kinds of argument that ListenerArguments has getters for: bool,
// int, float, string and object.
ORVANE_CLASS(FixedArgumentCall<int32_t>, "VorelEngine.Events", "FixedArgumentCall`1", kCoreModule, DelegateCall<int32_t>) { DescribeFixedArgumentCall<int32_t>(builder); }
ORVANE_CLASS(FixedArgumentCall<float>, "VorelEngine.Events", "FixedArgumentCall`1", kCoreModule, DelegateCall<float>) { DescribeFixedArgumentCall<float>(builder); }
ORVANE_CLASS(FixedArgumentCall<OrvaneString*>, "VorelEngine.Events", "FixedArgumentCall`1", kCoreModule, DelegateCall<OrvaneString*>) { DescribeFixedArgumentCall<OrvaneString*>(builder); }
// This one is over VorelEngine::Object*, not over the general OrvaneObject*; its base,
// DelegateCall over the same type, is among the event instances above.
ORVANE_CLASS(FixedArgumentCall<EngineObject>, "VorelEngine.Events", "FixedArgumentCall`1", kCoreModule, DelegateCall<EngineObject>) { DescribeFixedArgumentCall<EngineObject>(builder); }

ORVANE_CLASS(DelegateUtility, "VorelEngineInternal", "DelegateUtility", kCoreModule, System::Object)
{
    // Abstract and sealed together is how the managed metadata describes a static class: it can be
    // neither instantiated nor derived from.
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_METHOD("CreateDelegate", &DelegateUtility::CreateDelegate, kOrvaneStatic, kOrvaneNotVirtual);
    // Shares its managed name with the line above, so a lookup by name alone finds two methods and
    // has to tell them apart by their parameters.
    ORVANE_METHOD("CreateDelegate", &DelegateUtility::CreateStaticDelegate, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMethod", &DelegateUtility::GetMethod, kOrvaneStatic, kOrvaneNotVirtual);
}

// Events.
ORVANE_CLASS(VorelEventBase, "VorelEngine.Events", "VorelEventBase", kCoreModule, System::Object)
{
    // Events are created as VorelEvent instances, which supply the two abstract methods below.
    builder.Abstract();
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_INTERFACE(VorelEngine::ISerializationCallbackReceiver);
    // Excluded from the stored data, like m_PersistentDirty below. Only m_Persistent and
    // m_ClassName are marked for storing, so the call list is never read back from a saved event.
    ORVANE_FIELD(m_CallList, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Persistent, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(m_Persistent, VorelEngine::SerializeField);
    // Lets data saved under the earlier name still reach this field. Without it, listeners stored
    // as m_PersistentListeners would no longer be matched to m_Persistent.
    ORVANE_FIELD_ATTRIBUTE_WITH(m_Persistent, FormerlySerializedAsAttribute, [](OrvaneObject* a) { FormerName(a, "m_PersistentListeners"); });
    ORVANE_FIELD(m_ClassName, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(m_ClassName, VorelEngine::SerializeField);
    ORVANE_FIELD(m_PersistentDirty, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &VorelEventBase::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // This and CreateCall depend on the event's argument types, so each VorelEvent instance fills
    // both slots with its own bodies through DescribeEvent.
    ORVANE_ABSTRACT_METHOD("FindEventMethod", MethodInfo*(OrvaneString*, OrvaneObject*), VorelEventBase::kSlotFindEventMethod);
    ORVANE_ABSTRACT_METHOD("CreateCall", ListenerCall*(OrvaneObject*, MethodInfo*), VorelEventBase::kSlotCreateCall);
    ORVANE_METHOD("AddCall", &VorelEventBase::AddCall, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveListener", &VorelEventBase::RemoveListener, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PrepareCalls", &VorelEventBase::PrepareCalls, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RebuildPersistentIfDirty", &VorelEventBase::RebuildPersistentIfDirty, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MarkPersistentDirty", &VorelEventBase::MarkPersistentDirty, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnBeforeSerialize", &VorelEventBase::OnBeforeSerialize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnAfterDeserialize", &VorelEventBase::OnAfterDeserialize, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the slot of the root object class, so a call through a plain object reference reaches
    // this version. The other concrete methods of this class are registered without a slot.
    ORVANE_METHOD("ToString", &VorelEventBase::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    using FindByRecord = MethodInfo* (VorelEventBase::*)(PersistentListener*);
    using FindByName = MethodInfo* (VorelEventBase::*)(OrvaneString*, OrvaneObject*, ListenerMode, System::Type*);
    // FindListenerMethod is overloaded, so its bare address would be ambiguous. The cast selects
    // the overload that takes a whole PersistentListener record.
    OrvaneAddMethod<static_cast<FindByRecord>(&VorelEventBase::FindListenerMethod)>(builder, "FindListenerMethod", kOrvaneInstance, kOrvaneNotVirtual);
    // The overload that takes the name, the object, the mode and the type separately. Both go
    // under one managed name and differ only in their parameters.
    OrvaneAddMethod<static_cast<FindByName>(&VorelEventBase::FindListenerMethod)>(builder, "FindListenerMethod", kOrvaneInstance, kOrvaneNotVirtual);
    // Static, so unlike the two lookups above it can be used without an event instance.
    ORVANE_METHOD("FindCompatibleMethod", &VorelEventBase::FindCompatibleMethod, kOrvaneStatic, kOrvaneNotVirtual);
}

// Persistent listeners and their stored records.
ORVANE_CLASS(ListenerMode, "VorelEngine.Events", "ListenerMode", kCoreModule, System::Enum) {}
// As with ListenerMode, the empty body registers just the type and its enum base; no named values
// are listed.
ORVANE_CLASS(ListenerCallState, "VorelEngine.Events", "ListenerCallState", kCoreModule, System::Enum) {}
ORVANE_CLASS(ListenerArguments, "VorelEngine.Events", "ListenerArguments", kCoreModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_INTERFACE(VorelEngine::ISerializationCallbackReceiver);
    // Pairs a field with the function that supplies its earlier stored name, for example m_Int
    // with "intArgument". m_Bool has no earlier name and therefore no entry.
    const struct
    {
        const char* field;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each one
        // has to contain its own name as a literal.
        void (*former)(OrvaneObject*);
    } formerNames[] = {
        { "m_Object", [](OrvaneObject* a) { FormerName(a, "objectArgument"); } },
        { "m_ObjectTypeName", [](OrvaneObject* a) { FormerName(a, "objectArgumentAssemblyTypeName"); } },
        { "m_Int", [](OrvaneObject* a) { FormerName(a, "intArgument"); } },
        { "m_Float", [](OrvaneObject* a) { FormerName(a, "floatArgument"); } },
        { "m_String", [](OrvaneObject* a) { FormerName(a, "stringArgument"); } },
    };
    // The table above and the loops below refer to these fields by string. The compiler cannot
    // check that, so renaming a field means changing its strings as well.
    ORVANE_FIELD(m_Object, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ObjectTypeName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Int, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Float, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_String, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Bool, kOrvaneFieldPrivate);
    // Marks every field of the class as stored, m_Bool included, which is why this list is longer
    // than the table.
    for (const char* field : { "m_Object", "m_ObjectTypeName", "m_Int", "m_Float", "m_String", "m_Bool" })
        builder.FieldAttribute(field, OrvaneClassOf<VorelEngine::SerializeField>());
    // Each entry takes two steps. The first attaches the attribute class to the field; the second
    // registers the function that fills in the attribute object, under the same class, field and
    // attribute. For m_Float the result is an attribute whose oldName is "floatArgument".
    for (const auto& entry : formerNames)
    {
        builder.FieldAttribute(entry.field, OrvaneClassOf<FormerlySerializedAsAttribute>());
        // Without this step the attribute would be present on the field but nothing here would set
        // its oldName.
        OrvaneRegisterAttributeData(OrvaneClassOf<ListenerArguments>(), entry.field, OrvaneClassOf<FormerlySerializedAsAttribute>(), entry.former);
    }
    // One getter for each stored field and no setters, so managed callers of these members can
    // read the arguments but not replace them.
    ORVANE_METHOD("get_objectArgument", &ListenerArguments::get_objectArgument, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_objectArgumentTypeName", &ListenerArguments::get_objectArgumentTypeName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_intArgument", &ListenerArguments::get_intArgument, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_floatArgument", &ListenerArguments::get_floatArgument, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_stringArgument", &ListenerArguments::get_stringArgument, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_boolArgument", &ListenerArguments::get_boolArgument, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ShortenTypeName", &ListenerArguments::ShortenTypeName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnBeforeSerialize", &ListenerArguments::OnBeforeSerialize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnAfterDeserialize", &ListenerArguments::OnAfterDeserialize, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(PersistentListener, "VorelEngine.Events", "PersistentListener", kCoreModule, System::Object)
{
    // A record is stored data: the receiver, the method, the mode, the arguments and the state are
    // all marked for storing, and a call is built from them at run time.
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Receiver, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Method, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CallMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StoredArguments, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_State, kOrvaneFieldPrivate);
    // Attributes are attached by field name, so this list must follow any renaming of the fields
    // above.
    for (const char* field : { "m_Receiver", "m_Method", "m_CallMode", "m_StoredArguments", "m_State" })
        builder.FieldAttribute(field, OrvaneClassOf<VorelEngine::SerializeField>());
    // From here on, each field is tied to the name it was stored under earlier; removing one of
    // these lines cuts off data saved with that name.
    ORVANE_FIELD_ATTRIBUTE_WITH(m_Receiver, FormerlySerializedAsAttribute, [](OrvaneObject* a) { FormerName(a, "instance"); });
    ORVANE_FIELD_ATTRIBUTE_WITH(m_Method, FormerlySerializedAsAttribute, [](OrvaneObject* a) { FormerName(a, "methodName"); });
    ORVANE_FIELD_ATTRIBUTE_WITH(m_CallMode, FormerlySerializedAsAttribute, [](OrvaneObject* a) { FormerName(a, "mode"); });
    ORVANE_FIELD_ATTRIBUTE_WITH(m_StoredArguments, FormerlySerializedAsAttribute, [](OrvaneObject* a) { FormerName(a, "arguments"); });
    // m_State has two earlier names, "enabled" and "m_Enabled". An attribute object holds a single
    // oldName, so the field needs one attribute for each.
    ORVANE_FIELD_ATTRIBUTE_WITH(m_State, FormerlySerializedAsAttribute, [](OrvaneObject* a) { FormerName(a, "enabled"); });
    ORVANE_FIELD_ATTRIBUTE_WITH(m_State, FormerlySerializedAsAttribute, [](OrvaneObject* a) { FormerName(a, "m_Enabled"); });
    ORVANE_METHOD(".ctor", &PersistentListener::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_receiver", &PersistentListener::get_receiver, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_methodName", &PersistentListener::get_methodName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_callMode", &PersistentListener::get_callMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_storedArguments", &PersistentListener::get_storedArguments, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsUsable", &PersistentListener::IsUsable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateRuntimeCall", &PersistentListener::CreateRuntimeCall, kOrvaneInstance, kOrvaneNotVirtual);
    // Static, so it has no record of its own to read from and must be passed whatever it needs.
    ORVANE_METHOD("CreateObjectArgumentCall", &PersistentListener::CreateObjectArgumentCall, kOrvaneStatic, kOrvaneNotVirtual);
}
// A closed instance of the library's list, so it is registered under the namespace and assembly of
// List`1 and not under those of the events.
ORVANE_CLASS(PersistentListenerList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    // Names List over T0 as the definition and PersistentListener* as the argument that takes the
    // place of T0.
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<T0>, PersistentListener*);
    // The members come from the library's shared description of a list, so this instance needs no
    // member list of its own.
    System::Collections::Generic::DescribeList<PersistentListener*>(builder);
}
ORVANE_CLASS(PersistentListenerGroup, "VorelEngine.Events", "PersistentListenerGroup", kCoreModule, System::Object)
{
    // The group has to be serializable as well, since an event stores its records through
    // m_Persistent, which leads to m_Records.
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Records, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(m_Records, VorelEngine::SerializeField);
    // Earlier names are kept field by field: the event's m_Persistent was m_PersistentListeners,
    // and the list inside the group was m_Listeners. Data saved with both old names needs both
    // attributes to load.
    ORVANE_FIELD_ATTRIBUTE_WITH(m_Records, FormerlySerializedAsAttribute, [](OrvaneObject* a) { FormerName(a, "m_Listeners"); });
    ORVANE_METHOD(".ctor", &PersistentListenerGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddRuntimeCalls", &PersistentListenerGroup::AddRuntimeCalls, kOrvaneInstance, kOrvaneNotVirtual);
}

// The tween driver's instances are registered by the UI package with its tween records.
ORVANE_CLASS(TweenDriver<T0>, "VorelEngine.Events", "TweenDriver`1", kCoreModule, System::Object) { builder.GenericDefinition(); }
