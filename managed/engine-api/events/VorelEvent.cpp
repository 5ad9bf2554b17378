/*
 * Binds an event's stored listener records to methods and turns them into calls that an invocation
 * can run. PrepareCalls rebuilds them only while m_PersistentDirty is set: the record group walks
 * its records, each one asks the event for a method by name and argument types, and the call made
 * around receiver and method goes into the call list. Run-time listeners enter that list without
 * this step. A record changed after it was bound needs MarkPersistentDirty, or the next invocation
 * still runs the old call.
 */
#include "managed/engine-api/events/VorelEvent.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// A stored type name without assembly part names a type of this assembly.
constexpr const char* kCoreModuleAssembly = "VorelEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Reflection's instance methods, public and not (the look-up of persistent listeners).
constexpr auto kInstanceMethods = static_cast<System::Reflection::BindingFlags>(52);
}

namespace VorelEngineInternal
{
// The parameters arrive in another order than reflection takes them: there the type comes first
// and the method last.
OrvaneDelegate* DelegateUtility::CreateDelegate(System::Reflection::MethodInfo* method, System::Type* type, OrvaneObject* target)
{
    return System::Reflection::Delegate_CreateDelegate(type, target, method);
}

OrvaneDelegate* DelegateUtility::CreateStaticDelegate(System::Type* type, System::Reflection::MethodInfo* method)
{
    return System::Reflection::Delegate_CreateDelegateStatic(type, method);
}

System::Reflection::MethodInfo* DelegateUtility::GetMethod(OrvaneDelegate* listener)
{
    if (listener == nullptr)
        OrvaneRaiseNullReference();
    return System::Reflection::Delegate_get_Method(listener);
}
}

namespace VorelEngine::Events
{
using System::Reflection::MethodInfo;

// Only checks its arguments and stores neither. The target is tested first, so with both null the
// exception names the target.
void ListenerCall::ctorTargetMethod(OrvaneObject* target, MethodInfo* method)
{
    if (target == nullptr)
        OrvaneRaiseArgumentNull("target");
    if (method == nullptr)
        OrvaneRaiseArgumentNull("function");
}

// Tells whether a listener's target can still take a call. No target means a static method, which
// can run; an engine object is compared through op_Inequality, which also treats a destroyed
// object as null; a plain managed object passes.
bool ListenerCall::CanInvoke(OrvaneDelegate* listener)
{
    if (listener == nullptr)
        OrvaneRaiseNullReference();
    OrvaneObject* target = listener->target;
    if (target == nullptr)
        return true;
    if (VorelEngine::Object* engineObject = OrvaneAs<VorelEngine::Object>(target))
        return VorelEngine::Object::op_Inequality(engineObject, nullptr);
    return true;
}

void ListenerCall::RaiseWrongArgumentType(OrvaneObject* argument, System::Type* expected)
{
    // Both values are type objects: the argument's own class fills {0} and the expected type fills
    // {1}.
    OrvaneArrayOf<OrvaneObject*>* values = OrvaneNewArrayOf<OrvaneObject*>(2);
    values->Elements()[0] = System::Object_GetType(argument);
    values->Elements()[1] = expected;
    OrvaneString* message = TextFormat::Format(OrvaneNewString("Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}"), values);
    OrvaneRaiseArgument(OrvaneStringToUTF8(message).c_str());
}

void ListenerCall::RaiseWrongArgumentCount(int32_t expected)
{
    OrvaneRaiseArgument(("Passed argument 'args' is invalid size. Expected size is " + std::to_string(expected)).c_str());
}

void VorelEventBase::ctor()
{
    // Starts dirty, so records filled in after construction are bound on the first invocation
    // without a further mark.
    m_PersistentDirty = true;
    m_CallList = OrvaneNew<ListenerCallList>();
    m_CallList->ctor();
    m_Persistent = OrvaneNew<PersistentListenerGroup>();
    m_Persistent->ctor();
    // klass is the class of the actual object, so an event class derived by a script stores its
    // own name here.
    m_ClassName = System::Type_GetTypeObject(&klass->byValue)->get_FullName();
}

CallList* VorelEventBase::PrepareCalls()
{
    // The records are bound before the list is asked for its calls, so that the list handed out
    // includes them.
    RebuildPersistentIfDirty();
    return m_CallList->PrepareCalls();
}

void VorelEventBase::RebuildPersistentIfDirty()
{
    if (!m_PersistentDirty)
        return;
    // A build that failed part-way kept the calls it had made; they are made again now, not added twice.
    m_CallList->ClearPersistent();
    if (m_Persistent != nullptr)
        m_Persistent->AddRuntimeCalls(m_CallList, this);
    // Cleared last: an exception from a record leaves the flag set, and the next invocation builds
    // the records again.
    m_PersistentDirty = false;
}

// Drops the built calls at once but binds nothing; the look-up by name waits until the next
// PrepareCalls.
void VorelEventBase::MarkPersistentDirty()
{
    m_CallList->ClearPersistent();
    m_PersistentDirty = true;
}

void VorelEventBase::OnAfterDeserialize()
{
    // The read may have overwritten the records, so calls built from the earlier ones must not run
    // again.
    MarkPersistentDirty();
    m_ClassName = System::Type_GetTypeObject(&klass->byValue)->get_FullName();
}

OrvaneString* VorelEventBase::ToString(VorelEventBase* self)
{
    return System::String_Concat3(System::Object_ToString(self), OrvaneNewString(" "), System::Type_GetTypeObject(&self->klass->byValue)->get_FullName());
}

// Stored arguments are required in every mode, even one that passes none: a record without them
// raises here. The type name matters only for ListenerMode_ObjectArgument, and an empty one stands
// for VorelEngine.Object.
MethodInfo* VorelEventBase::FindListenerMethod(PersistentListener* listener)
{
    if (listener == nullptr || listener->m_StoredArguments == nullptr)
        OrvaneRaiseNullReference();
    System::Type* argumentType = System::TypeOf<VorelEngine::Object*>();
    if (!System::String_IsNullOrEmpty(listener->m_StoredArguments->m_ObjectTypeName))
        argumentType = ResolveStoredArgumentType(listener->m_StoredArguments->m_ObjectTypeName);
    return FindListenerMethod(listener->m_Method, listener->m_Receiver, listener->m_CallMode, argumentType);
}

MethodInfo* VorelEventBase::FindListenerMethod(OrvaneString* name, OrvaneObject* target, ListenerMode mode, System::Type* argumentType)
{
    switch (mode)
    {
        // Only the derived event class knows its argument types, so this mode goes through its
        // virtual slot.
        case ListenerMode_EventArguments: return FindEventMethod(name, target);
        case ListenerMode_NoArguments: return FindCompatibleMethod(target, name, ArgumentTypes<>());
        case ListenerMode_ObjectArgument:
        {
            OrvaneArrayOf<System::Type*>* types = OrvaneNewArrayOf<System::Type*>(1);
            types->Elements()[0] = argumentType != nullptr ? argumentType : System::TypeOf<VorelEngine::Object*>();
            return FindCompatibleMethod(target, name, types);
        }
        case ListenerMode_IntArgument: return FindCompatibleMethod(target, name, ArgumentTypes<int32_t>());
        case ListenerMode_FloatArgument: return FindCompatibleMethod(target, name, ArgumentTypes<float>());
        case ListenerMode_StringArgument: return FindCompatibleMethod(target, name, ArgumentTypes<OrvaneString*>());
        case ListenerMode_BoolArgument: return FindCompatibleMethod(target, name, ArgumentTypes<bool>());
    }
    // A mode with no case above finds no method, and its record then yields no call.
    return nullptr;
}

// Asks reflection class by class, from the target's own class up to but not including
// System.Object. The walk matters for private methods, which reflection does not report for a base
// class when asked about a derived one.
MethodInfo* VorelEventBase::FindCompatibleMethod(OrvaneObject* target, OrvaneString* name, OrvaneArrayOf<System::Type*>* types)
{
    if (target == nullptr)
        OrvaneRaiseNullReference();
    OrvaneClass* objectClass = OrvaneClassOf<System::Object>();
    for (const OrvaneClass* klass = target->klass; klass != nullptr && klass != objectClass; klass = klass->parent)
    {
        MethodInfo* found = System::Reflection::Type_GetMethodFlagsTypes(System::Type_GetTypeObject(&klass->byValue), name, kInstanceMethods, nullptr,
            types, nullptr);
        // An inherited member of System.Object itself is never a listener.
        if (found == nullptr || found->_method->klass == objectClass)
            continue;
        // Reflection may answer with a method whose parameter merely accepts the asked type, such
        // as an object parameter for an int. A primitive on one side and a non-primitive on the
        // other rejects it, and the walk goes on to the base class.
        bool compatible = true;
        for (int32_t i = 0; i < found->_method->parameterCount && compatible; ++i)
        {
            System::Type* parameterType = System::Type_GetTypeObject(found->_method->parameters[i]);
            compatible = types->Elements()[i]->get_IsPrimitive() == parameterType->get_IsPrimitive();
        }
        if (compatible)
            return found;
    }
    return nullptr;
}

void PersistentListener::ctor()
{
    m_CallMode = ListenerMode_EventArguments;
    m_StoredArguments = OrvaneNew<ListenerArguments>();
    m_State = ListenerCallState_OnDefault;
}

// A destroyed receiver counts as null here. Whether the method exists is not checked; that shows
// only when the record is bound.
bool PersistentListener::IsUsable()
{
    return VorelEngine::Object::op_Inequality(m_Receiver, nullptr) && !System::String_IsNullOrEmpty(m_Method);
}

// Returns null for a record that is switched off, whose method is not found or whose mode is
// unknown; AddRuntimeCalls leaves such a record out.
ListenerCall* PersistentListener::CreateRuntimeCall(VorelEventBase* event)
{
    if (m_State == ListenerCallState_Off || event == nullptr)
        return nullptr;
    MethodInfo* method = event->FindListenerMethod(this);
    if (method == nullptr)
        return nullptr;
    switch (m_CallMode)
    {
        case ListenerMode_EventArguments: return event->CreateCall(m_Receiver, method);
        case ListenerMode_NoArguments:
        {
            DelegateCall<>* call = OrvaneNew<DelegateCall<>>();
            call->ctorTargetMethod(m_Receiver, method);
            return call;
        }
        case ListenerMode_ObjectArgument: return CreateObjectArgumentCall(m_Receiver, method, m_StoredArguments);
        default: break;
    }
    if (m_StoredArguments == nullptr)
        OrvaneRaiseNullReference();
    // The type of the stored field picks the call class: m_Int makes a FixedArgumentCall<int32_t>,
    // m_Bool a FixedArgumentCall<bool>. The value is read now, so a later change to the record
    // reaches the call only after a new bind.
    auto fixedCall = [&](auto value) -> ListenerCall* {
        auto* call = OrvaneNew<FixedArgumentCall<decltype(value)>>();
        call->ctor(m_Receiver, method, value);
        return call;
    };
    switch (m_CallMode)
    {
        case ListenerMode_IntArgument: return fixedCall(m_StoredArguments->m_Int);
        case ListenerMode_FloatArgument: return fixedCall(m_StoredArguments->m_Float);
        case ListenerMode_StringArgument: return fixedCall(m_StoredArguments->m_String);
        case ListenerMode_BoolArgument: return fixedCall(m_StoredArguments->m_Bool);
        default: return nullptr;
    }
}

// The argument's class is known only by its stored name, so the call class is put together through
// reflection instead of a template instance: for EventTests.Target it is FixedArgumentCall`1
// closed over Target.
ListenerCall* PersistentListener::CreateObjectArgumentCall(OrvaneObject* target, MethodInfo* method, ListenerArguments* arguments)
{
    if (arguments == nullptr)
        OrvaneRaiseNullReference();
    System::Type* argumentType = System::TypeOf<VorelEngine::Object*>();
    if (!System::String_IsNullOrEmpty(arguments->m_ObjectTypeName))
        argumentType = ResolveStoredArgumentType(arguments->m_ObjectTypeName);

    OrvaneArrayOf<System::Type*>* typeArguments = OrvaneNewArrayOf<System::Type*>(1);
    typeArguments->Elements()[0] = argumentType;
    System::Type* callType = System::TypeOf<FixedArgumentCall<OrvaneGenericParameter<0>>*>()->MakeGenericType(typeArguments);
    // These three types must match the constructor's parameters in order: target, method, fixed
    // argument.
    OrvaneArrayOf<System::Type*>* parameterTypes = OrvaneNewArrayOf<System::Type*>(3);
    parameterTypes->Elements()[0] = System::TypeOf<VorelEngine::Object*>();
    parameterTypes->Elements()[1] = System::TypeOf<MethodInfo*>();
    parameterTypes->Elements()[2] = argumentType;
    System::Reflection::ConstructorInfo* constructor = System::Reflection::Type_GetConstructor(callType, parameterTypes);
    if (constructor == nullptr)
        OrvaneRaiseNullReference();

    // A live stored object of a class that does not fit is passed as null; a null or destroyed one as stored.
    OrvaneObject* value = arguments->m_Object;
    // The null test has to come first, because the class check reads value->klass.
    if (VorelEngine::Object::op_Inequality(arguments->m_Object, nullptr) && !argumentType->IsAssignableFrom(System::Type_GetTypeObject(&value->klass->byValue)))
        value = nullptr;
    OrvaneArrayOf<OrvaneObject*>* constructorArguments = OrvaneNewArrayOf<OrvaneObject*>(3);
    constructorArguments->Elements()[0] = target;
    constructorArguments->Elements()[1] = method;
    constructorArguments->Elements()[2] = value;
    return OrvaneAs<ListenerCall>(constructor->Invoke(constructorArguments));
}

// Calls are added in record order, which is the order they run in. If a record raises, the calls
// added before it stay in the list, and the caller clears them before the next try.
void PersistentListenerGroup::AddRuntimeCalls(ListenerCallList* calls, VorelEventBase* event)
{
    for (PersistentListener* record : *m_Records)
    {
        if (record == nullptr || !record->IsUsable())
            continue;
        if (ListenerCall* call = record->CreateRuntimeCall(event))
            calls->AddPersistentCall(call);
    }
}

void ListenerArguments::ShortenTypeName()
{
    if (System::String_IsNullOrEmpty(m_ObjectTypeName))
        return;
    int32_t cut = 2147483647;
    for (const char* marker : { ", Version=", ", Culture=", ", PublicKeyToken=" })
    {
        const int32_t at = System::String_IndexOf(m_ObjectTypeName, OrvaneNewString(marker), 0, System::StringComparison::Ordinal);
        if (at >= 0 && at < cut)
            cut = at;
    }
    if (cut != 2147483647)
        m_ObjectTypeName = System::String_SubstringLength(m_ObjectTypeName, 0, cut);
    // This text also begins ", VorelEngine.CoreModule", so finding it is not enough: only a name
    // that ends with it is renamed. The version parts must be gone by then, or the end would never
    // match. "VorelEngine.GameObject, VorelEngine" keeps its first 22 characters and gets the new
    // assembly name.
    OrvaneString* formerAssembly = OrvaneNewString(", VorelEngine");
    const int32_t assemblyAt = System::String_IndexOf(m_ObjectTypeName, formerAssembly, 0, System::StringComparison::Ordinal);
    if (assemblyAt < 0)
        return;
    if (System::String_EndsWith(m_ObjectTypeName, formerAssembly, System::StringComparison::Ordinal))
        m_ObjectTypeName = System::String_Concat(System::String_SubstringLength(m_ObjectTypeName, 0, assemblyAt), OrvaneNewString(", VorelEngine.CoreModule"));
}

// Never returns null. The name is first tried with the core module appended, which finds a bare
// "VorelEngine.GameObject", then as written; a type found neither way becomes VorelEngine.Object.
System::Type* ResolveStoredArgumentType(OrvaneString* typeName)
{
    System::Type* found = System::Type::GetTypeByName(System::Type::AppendAssemblyName(typeName, OrvaneNewString(kCoreModuleAssembly)));
    if (found == nullptr)
        found = System::Type::GetTypeByName(typeName);
    return found != nullptr ? found : System::TypeOf<VorelEngine::Object*>();
}
}
