/*
 * Implements method reflection over the runtime's method records. Look-ups on a type go through
 * FindMethods, which gathers matching records from the class up through its bases; Single or an
 * array builder then wraps them in reflection objects that hold just the record pointer. Both
 * Invoke methods end in InvokeRecord, which checks the argument count, calls the runtime and wraps
 * a raised exception. Delegates over a MethodInfo are made by CreateBound once target and
 * signature fit. The blocks at the end register the classes and their managed member names.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"

#include <cstring>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
using namespace System::Reflection;

// Raises the managed null reference exception before a field of a null object is read. It hands
// the pointer back, so a check can sit inside the expression that first uses the object.
template<class T>
T* Checked(T* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self;
}

// Constructors sit in the same method table as ordinary methods and are told apart by name alone,
// so method look-ups have to filter them out with this test.
bool IsConstructor(const OrvaneMethod& method) { return std::strcmp(method.name, ".ctor") == 0 || std::strcmp(method.name, ".cctor") == 0; }

// Compares parameters by class pointer and by-reference mark, so a method taking an int and one
// taking a ref int differ. Return type and static or instance kind play no part; callers that care
// about them compare them separately.
bool SameParameters(const OrvaneMethod& a, const OrvaneMethod& b)
{
    if (a.parameterCount != b.parameterCount)
        return false;
    for (int32_t i = 0; i < a.parameterCount; ++i)
    {
        if (a.parameters[i]->klass != b.parameters[i]->klass || a.parameters[i]->byReference != b.parameters[i]->byReference)
            return false;
    }
    return true;
}

// A null array means that any parameters will do, while an empty array accepts just methods
// without parameters. Types must be identical: a derived class does not match a parameter of its
// base class.
bool HasTypes(const OrvaneMethod& method, OrvaneArrayOf<System::Type*>* types)
{
    if (types == nullptr)
        return true;
    // The length is compared first, so a null entry raises only when a method with that many
    // parameters is tested and the entries before it match. Otherwise the method is simply passed
    // over.
    if (method.parameterCount != types->Length())
        return false;
    for (int32_t i = 0; i < method.parameterCount; ++i)
    {
        System::Type* type = types->Elements()[i];
        if (type == nullptr)
            OrvaneRaiseArgumentNull("types");
        if (type->_impl->klass != method.parameters[i]->klass || type->_impl->byReference != method.parameters[i]->byReference)
            return false;
    }
    return true;
}

// The methods of the class and its bases that pass the flags, a base method hidden by a derived
// one of the same name and parameters.
std::vector<const OrvaneMethod*> FindMethods(System::Type* self, OrvaneString* name, BindingFlags flags, OrvaneArrayOf<System::Type*>* types)
{
    std::vector<const OrvaneMethod*> found;
    const OrvaneClass* own = Checked(self)->_impl->klass;
    // The walk goes from the class to its bases. Hiding depends on this order: a derived method
    // must already be in the list when the base method it replaces comes up.
    for (const OrvaneClass* klass = own; klass != nullptr; klass = klass->parent)
    {
        for (int32_t i = 0; i < klass->methodCount; ++i)
        {
            const OrvaneMethod& method = klass->methods[i];
            // Every record is presented as public and not private, so the flags decide by static
            // or instance kind and by whether the method is inherited, which is the case once the
            // walk has left the starting class.
            if (IsConstructor(method) || !BindingFlags_Accepts(flags, (method.flags & kOrvaneMethodStatic) != 0, true, false, klass != own))
                continue;
            if ((name != nullptr && !BindingFlags_NameMatches(flags, method.name, name)) || !HasTypes(method, types))
                continue;
            bool hidden = false;
            // Only methods already accepted can hide one, and never those of the same class, so
            // overloads stay side by side. If a derived class has Run(int) and its base has
            // Run(int) and Run(string), the list ends as the derived Run(int) and the base
            // Run(string), and a look-up by name alone is then ambiguous. Names are compared with
            // case even under IgnoreCase, so Run does not hide run.
            for (const OrvaneMethod* earlier : found)
                hidden = hidden || (earlier->klass != klass && std::strcmp(earlier->name, method.name) == 0 && SameParameters(*earlier, method));
            if (!hidden)
                found.push_back(&method);
        }
    }
    return found;
}

// Turns a look-up's list into its answer: null for no match, a reflection object for one, and an
// exception for several. No attempt is made to choose the closest overload.
MethodInfo* Single(const std::vector<const OrvaneMethod*>& found)
{
    if (found.empty())
        return nullptr;
    if (found.size() > 1)
        RaiseAmbiguousMatch();
    return MethodInfo_For(found.front());
}

// Calls the method with boxed arguments; a by-reference argument's new value is written back.
OrvaneObject* InvokeRecord(const OrvaneMethod* method, void* target, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    // A missing argument array counts as zero arguments, so a method without parameters can be
    // called with null or with an empty array.
    const int32_t count = arguments != nullptr ? arguments->Length() : 0;
    // The count has to agree before the call, since the runtime is handed the raw element pointer
    // together with this count.
    if (count != method->parameterCount)
        RaiseTargetParameterCount();
    OrvaneObject* exception = nullptr;
    // The target pointer must already have the form the callee expects: the class for a static
    // method, the data behind the header for a value type, the object itself otherwise. The
    // callers choose it.
    OrvaneObject* result = orvane_runtime_invoke_convert_args(const_cast<OrvaneMethod*>(method), target,
        arguments != nullptr ? arguments->Elements() : nullptr, count, &exception);
    // The called method's exception comes back through the out parameter instead of passing
    // through this frame, which lets it be raised again as the inner exception. The result is
    // returned only when there was none.
    if (exception != nullptr)
        RaiseTargetInvocation(exception);
    return result;
}

// Look-ups make a new reflection object each time, so comparing object addresses would tell apart
// two results for one method. The record pointer is the identity instead.
bool MethodBase_Equals(MethodBase* self, OrvaneObject* other)
{
    return OrvaneIsInstance(other, OrvaneClassOf<MethodBase>()) && static_cast<MethodBase*>(other)->_method == self->_method;
}

// Built from the same record pointer that Equals compares, so equal objects hash alike. The low
// four bits are dropped and the high bits folded in: a record at 0x1230 gives 0x123.
int32_t MethodBase_GetHashCode(MethodBase* self)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(self->_method);
    return static_cast<int32_t>((address >> 4) ^ (address >> 36));
}

// Gives the bare method name, without return type or parameters.
OrvaneString* MethodBase_ToString(MethodBase* self) { return OrvaneNewString(self->_method->name); }

// Whether a delegate class's Invoke takes and answers what the method does.
bool Binds(const OrvaneClass* delegateClass, const OrvaneMethod* method)
{
    const OrvaneMethod* invoke = OrvaneFindMethod(delegateClass, "Invoke", -1);
    // Without an Invoke record there is no signature to compare, and the method is accepted.
    if (invoke == nullptr)
        return true;
    // The match is exact. A method that returns a derived class, or takes a base class where the
    // delegate passes a derived one, does not bind.
    return SameParameters(*invoke, *method) && invoke->returnType->klass == method->returnType->klass;
}

// Shared by both CreateDelegate forms. Checks run from arguments to delegate class to target and
// signature, and the delegate is created only after all have passed.
OrvaneDelegate* CreateBound(System::Type* delegateType, OrvaneObject* target, MethodInfo* method)
{
    // When both are null the delegate type is the one reported.
    if (delegateType == nullptr || method == nullptr)
        OrvaneRaiseArgumentNull(delegateType == nullptr ? "type" : "method");
    OrvaneClass* delegateClass = delegateType->_impl->klass;
    if (!OrvaneHasParent(delegateClass, OrvaneClassOf<System::MulticastDelegate>()))
        System::RaiseArgumentWithParameter("Type must derive from Delegate.", "type");
    const bool isStatic = (method->_method->flags & kOrvaneMethodStatic) != 0;
    // A static method accepts no target at all, so it cannot be bound with its first argument
    // fixed. An instance method needs an object of its declaring class.
    const bool targetFits = isStatic ? target == nullptr : OrvaneIsInstance(target, method->_method->klass);
    if (!targetFits || !Binds(delegateClass, method->_method))
        OrvaneRaiseArgument("Cannot bind to the target method because its signature or security transparency is not compatible with that of the delegate type.");
    return OrvaneDelegateCreate(delegateClass, target, method->_method);
}
}

namespace System::Reflection
{
// Passes the parameter's own type record, not its class's by-value type, so a by-reference
// parameter is reported with its mark.
Type* ParameterInfo::get_ParameterType() { return Type_GetTypeObject(_type); }

OrvaneString* MethodBase::get_Name() { return OrvaneNewString(Checked(this)->_method->name); }
// A method record knows its class, not a type, so the class's by-value type stands for it.
Type* MethodBase::get_DeclaringType() { return Type_GetTypeObject(&Checked(this)->_method->klass->byValue); }

OrvaneArrayOf<ParameterInfo*>* MethodBase::GetParameters()
{
    // This is where a null object is caught; the plain reads of _method below rely on it. Each
    // call builds a new array with new entries, so a caller may change the result without
    // affecting later calls.
    OrvaneArrayOf<ParameterInfo*>* parameters = OrvaneNewArrayOf<ParameterInfo*>(Checked(this)->_method->parameterCount);
    for (int32_t i = 0; i < _method->parameterCount; ++i)
    {
        ParameterInfo* parameter = OrvaneNew<ParameterInfo>();
        parameter->_type = _method->parameters[i];
        // Positions count from zero, in the order of the record's parameters.
        parameter->_position = i;
        parameters->Elements()[i] = parameter;
    }
    return parameters;
}

// The inherit argument is ignored: the attributes come from this method's record whichever value
// is passed.
OrvaneArrayOf<OrvaneObject*>* MethodBase::GetCustomAttributes(bool) { return CustomAttributes_OfMethod(Checked(this)->_method, nullptr); }

OrvaneArrayOf<OrvaneObject*>* MethodBase::GetCustomAttributesOfType(Type* attributeType, bool)
{
    return CustomAttributes_OfMethod(Checked(this)->_method, CustomAttributes_FilterOf(attributeType));
}

// Builds the whole filtered array and looks at its length, so a test costs as much as fetching the
// attributes.
bool MethodBase::IsDefined(Type* attributeType, bool inherit) { return GetCustomAttributesOfType(attributeType, inherit)->length > 0; }

Type* MethodInfo::get_ReturnType() { return Type_GetTypeObject(Checked(this)->_method->returnType); }

// Target problems are reported before a wrong argument count, because the count is checked later,
// in InvokeRecord.
OrvaneObject* MethodInfo::Invoke(OrvaneObject* target, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    const OrvaneMethod* method = Checked(this)->_method;
    // For a static method the class takes the target's place, and whatever target the caller
    // passed is ignored.
    if ((method->flags & kOrvaneMethodStatic) != 0)
        return InvokeRecord(method, method->klass, arguments);
    if (target == nullptr)
        RaiseTargetException();
    // The target's class must be the declaring class or one assignable to it. This has to hold
    // before the override is looked up on the target.
    if (!OrvaneIsAssignable(method->klass, target->klass))
        RaiseTargetException();
    // A virtual method runs the target's override.
    if (OrvaneMethod* actual = orvane_object_get_virtual_method(target, const_cast<OrvaneMethod*>(method)))
        method = actual;
    // A boxed value type keeps its data right after the object header, and target + 1 steps over
    // exactly one header. Methods of a value type thus work on the data inside the box, and
    // changes they make stay in that box.
    return InvokeRecord(method, target->klass->isValueType ? static_cast<void*>(target + 1) : static_cast<void*>(target), arguments);
}

// Creates the object first and then runs the constructor on it, so a wrong argument count or a
// constructor that raises leaves the caller without the object. The constructor call's own result
// is dropped.
OrvaneObject* ConstructorInfo::Invoke(OrvaneArrayOf<OrvaneObject*>* arguments)
{
    OrvaneClass* klass = Checked(this)->_method->klass;
    // The constructor of an abstract class can be found by Type_GetConstructor; calling it is
    // refused here, before anything is allocated.
    if (klass->isAbstract)
        RaiseNew<MissingMethodException>("Cannot create an abstract class.");
    OrvaneObject* object = OrvaneNewObject(klass);
    InvokeRecord(_method, klass->isValueType ? static_cast<void*>(object + 1) : static_cast<void*>(object), arguments);
    return object;
}

// Makes a new object on every call and stores only the pointer, so the record has to outlive it.
// Compare results with Equals, not by address.
MethodInfo* MethodInfo_For(const OrvaneMethod* method)
{
    MethodInfo* info = OrvaneNew<MethodInfo>();
    info->_method = method;
    return info;
}

// The default flags ask for public static and instance methods but lack FlattenHierarchy, so
// static methods of base classes are not found.
MethodInfo* Type_GetMethod(Type* self, OrvaneString* name) { return Type_GetMethodFlags(self, name, kDefaultLookup); }

MethodInfo* Type_GetMethodFlags(Type* self, OrvaneString* name, BindingFlags flags)
{
    // FindMethods reads a null name as any name, so null has to be refused here.
    if (name == nullptr)
        OrvaneRaiseArgumentNull("name");
    return Single(FindMethods(self, name, flags, nullptr));
}

MethodInfo* Type_GetMethodTypes(Type* self, OrvaneString* name, OrvaneArrayOf<Type*>* types)
{
    return Type_GetMethodFlagsTypes(self, name, kDefaultLookup, nullptr, types, nullptr);
}

// The binder and modifiers arguments are accepted for the signature's sake and ignored; the types
// select by exact match.
MethodInfo* Type_GetMethodFlagsTypes(Type* self, OrvaneString* name, BindingFlags flags, OrvaneObject*, OrvaneArrayOf<Type*>* types, OrvaneObject*)
{
    // A null array would make FindMethods accept any parameters, so it is refused too. If both are
    // null, the name is reported.
    if (name == nullptr || types == nullptr)
        OrvaneRaiseArgumentNull(name == nullptr ? "name" : "types");
    return Single(FindMethods(self, name, flags, types));
}

OrvaneArrayOf<MethodInfo*>* Type_GetMethods(Type* self) { return Type_GetMethodsFlags(self, kDefaultLookup); }

// Null for name and types lifts both filters. The result lists the class's own methods first, then
// those of each base in turn.
OrvaneArrayOf<MethodInfo*>* Type_GetMethodsFlags(Type* self, BindingFlags flags)
{
    const std::vector<const OrvaneMethod*> found = FindMethods(self, nullptr, flags, nullptr);
    OrvaneArrayOf<MethodInfo*>* methods = OrvaneNewArrayOf<MethodInfo*>(static_cast<int64_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        methods->Elements()[i] = MethodInfo_For(found[i]);
    return methods;
}

// Searches only the class itself, as constructors are not inherited. An empty array asks for the
// constructor without parameters, and null comes back when none fits.
ConstructorInfo* Type_GetConstructor(Type* self, OrvaneArrayOf<Type*>* types)
{
    if (types == nullptr)
        OrvaneRaiseArgumentNull("types");
    const OrvaneClass* klass = Checked(self)->_impl->klass;
    for (int32_t i = 0; i < klass->methodCount; ++i)
    {
        const OrvaneMethod& method = klass->methods[i];
        // The name test leaves out the static constructor, .cctor, which IsConstructor would let
        // through.
        if (std::strcmp(method.name, ".ctor") == 0 && HasTypes(method, types))
        {
            ConstructorInfo* info = OrvaneNew<ConstructorInfo>();
            info->_method = &method;
            return info;
        }
    }
    return nullptr;
}

OrvaneArrayOf<Type*>* MethodInfo::GetGenericArguments()
{
    // The count is zero for a method that is not generic, which gives an empty array.
    const int32_t count = _method->genericParameterCount;
    OrvaneArrayOf<Type*>* arguments = OrvaneNewArrayOf<Type*>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // A definition's type parameters are all stood for by the one generic parameter class.
        OrvaneClass* klass = _method->genericArguments != nullptr ? _method->genericArguments[i] : OrvaneClassOf<OrvaneGenericParameter<0>>();
        arguments->Elements()[i] = Type_GetTypeObject(&klass->byValue);
    }
    return arguments;
}

MethodInfo* MethodInfo::GetGenericMethodDefinition()
{
    // A definition answers with itself, while an instance gets a new object over the definition's
    // record.
    if (get_IsGenericMethodDefinition())
        return this;
    if (_method->genericDefinition == nullptr)
        RaiseNew<InvalidOperationException>("The method is not a generic method.");
    return MethodInfo_For(_method->genericDefinition);
}

MethodInfo* MethodInfo::MakeGenericMethod(OrvaneArrayOf<Type*>* typeArguments)
{
    if (typeArguments == nullptr)
        OrvaneRaiseArgumentNull("typeArguments");
    if (!get_IsGenericMethodDefinition())
        RaiseNew<InvalidOperationException>("The method is not a generic method definition.");
    // The look-up below receives one class per type parameter, so the counts must agree first: two
    // types for a method with one type parameter raise here.
    if (typeArguments->Length() != _method->genericParameterCount)
        OrvaneRaiseArgument("The number of generic arguments provided doesn't equal the arity of the generic type definition.");
    std::vector<OrvaneClass*> classes;
    for (int32_t i = 0; i < typeArguments->Length(); ++i)
    {
        Type* type = typeArguments->Elements()[i];
        if (type == nullptr)
            OrvaneRaiseArgumentNull("typeArguments");
        classes.push_back(type->_impl->klass);
    }
    // This searches existing instances and creates none, so a failure means that no instance was
    // found for exactly these classes.
    const OrvaneMethod* inflated = OrvaneFindInflatedMethod(_method, classes.data(), static_cast<int32_t>(classes.size()));
    if (inflated == nullptr)
        RaiseNew<NotSupportedException>("No instance of the generic method exists for these type arguments.");
    return MethodInfo_For(inflated);
}

// A combined delegate answers with the last entry of its invocation list: A combined with B gives
// the method of B. A single delegate has no list and answers for itself. Null is returned when the
// chosen delegate has no method record.
MethodInfo* Delegate_get_Method(OrvaneDelegate* self)
{
    OrvaneDelegate* last = Checked(self)->invocationList != nullptr ? self->invocationList->Elements()[self->invocationList->Length() - 1] : self;
    return last->method != nullptr ? MethodInfo_For(last->method) : nullptr;
}

OrvaneDelegate* Delegate_CreateDelegate(Type* delegateType, OrvaneObject* target, MethodInfo* method) { return CreateBound(delegateType, target, method); }
// Fixes the target at null, as CreateBound demands for a static method.
OrvaneDelegate* Delegate_CreateDelegateStatic(Type* delegateType, MethodInfo* method) { return CreateBound(delegateType, nullptr, method); }
}

// The type record is native data, so its field is registered as a plain pointer and not as a
// reference to a managed object.
ORVANE_CLASS(System::Reflection::ParameterInfo, "System.Reflection", "ParameterInfo", "mscorlib.dll", System::Object)
{
    builder.Field("_type", offsetof(System::Reflection::ParameterInfo, _type), OrvaneTypeOf<void*>(), kOrvaneFieldPrivate);
    ORVANE_FIELD(_position, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_ParameterType", &System::Reflection::ParameterInfo::get_ParameterType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Position", &System::Reflection::ParameterInfo::get_Position, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Reflection::MethodBase, "System.Reflection", "MethodBase", "mscorlib.dll", System::Reflection::MemberInfo)
{
    using System::Reflection::MethodBase;
    builder.Abstract();
    builder.Field("_method", offsetof(MethodBase, _method), OrvaneTypeOf<void*>(), kOrvaneFieldPrivate);
    // These three take over the virtual slots of Object, so a comparison, hash or text requested
    // through a plain object reference reaches the versions based on the record.
    ORVANE_METHOD("Equals", &MethodBase_Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("GetHashCode", &MethodBase_GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
    ORVANE_METHOD("ToString", &MethodBase_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_Name", &MethodBase::get_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DeclaringType", &MethodBase::get_DeclaringType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsStatic", &MethodBase::get_IsStatic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsVirtual", &MethodBase::get_IsVirtual, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsAbstract", &MethodBase::get_IsAbstract, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsGenericMethod", &MethodBase::get_IsGenericMethod, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsGenericMethodDefinition", &MethodBase::get_IsGenericMethodDefinition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetParameters", &MethodBase::GetParameters, kOrvaneInstance, kOrvaneNotVirtual);
    // Both forms share one managed name and are told apart by their parameters.
    ORVANE_METHOD("GetCustomAttributes", &MethodBase::GetCustomAttributes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCustomAttributes", &MethodBase::GetCustomAttributesOfType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsDefined", &MethodBase::IsDefined, kOrvaneInstance, kOrvaneNotVirtual);
}

// Adds no field, as the record pointer is inherited from MethodBase.
ORVANE_CLASS(System::Reflection::MethodInfo, "System.Reflection", "MethodInfo", "mscorlib.dll", System::Reflection::MethodBase)
{
    using System::Reflection::MethodInfo;
    ORVANE_METHOD("get_ReturnType", &MethodInfo::get_ReturnType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Invoke", &MethodInfo::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetGenericArguments", &MethodInfo::GetGenericArguments, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetGenericMethodDefinition", &MethodInfo::GetGenericMethodDefinition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeGenericMethod", &MethodInfo::MakeGenericMethod, kOrvaneInstance, kOrvaneNotVirtual);
}

// This Invoke takes just the arguments, since the constructor call creates its own target.
ORVANE_CLASS(System::Reflection::ConstructorInfo, "System.Reflection", "ConstructorInfo", "mscorlib.dll", System::Reflection::MethodBase)
{
    ORVANE_METHOD("Invoke", &System::Reflection::ConstructorInfo::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}
