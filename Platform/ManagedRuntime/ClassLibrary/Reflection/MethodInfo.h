#pragma once
// System.Reflection.MethodBase, MethodInfo, ConstructorInfo and ParameterInfo over the runtime's
// method records: look-up by name, binding flags and parameter types, invocation with an
// argument array, and attributes.
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MemberInfo.h"

struct OrvaneDelegate;

namespace System::Reflection
{
struct ParameterInfo : OrvaneObject
{
    const OrvaneType* _type;
    int32_t _position;

    Type* get_ParameterType();
    int32_t get_Position() { return _position; }
};

struct MethodBase : MemberInfo
{
    const OrvaneMethod* _method;    // never null

    OrvaneString* get_Name();
    Type* get_DeclaringType();
    bool get_IsStatic() { return (_method->flags & kOrvaneMethodStatic) != 0; }
    bool get_IsVirtual() { return (_method->flags & kOrvaneMethodVirtual) != 0; }
    bool get_IsAbstract() { return (_method->flags & kOrvaneMethodAbstract) != 0; }
    bool get_IsGenericMethod() { return _method->genericParameterCount > 0; }
    bool get_IsGenericMethodDefinition() { return _method->genericParameterCount > 0 && _method->genericArguments == nullptr; }
    OrvaneArrayOf<ParameterInfo*>* GetParameters();
    OrvaneArrayOf<OrvaneObject*>* GetCustomAttributes(bool inherit);
    OrvaneArrayOf<OrvaneObject*>* GetCustomAttributesOfType(Type* attributeType, bool inherit);
    bool IsDefined(Type* attributeType, bool inherit);
};

struct MethodInfo : MethodBase
{
    Type* get_ReturnType();
    // Value arguments are boxed, value results come back boxed. TargetException for an instance
    // method without target, TargetParameterCountException for a wrong count; an exception of
    // the method arrives wrapped in TargetInvocationException.
    OrvaneObject* Invoke(OrvaneObject* target, OrvaneArrayOf<OrvaneObject*>* arguments);
    // A definition's type parameters, an instance's type arguments; empty for other methods.
    OrvaneArrayOf<Type*>* GetGenericArguments();
    // InvalidOperationException for a method that is not generic.
    MethodInfo* GetGenericMethodDefinition();
    // The registered instance for these arguments: InvalidOperationException unless this is a
    // definition, ArgumentException for a wrong count, NotSupportedException when no instance
    // for them was registered (only registered instances exist).
    MethodInfo* MakeGenericMethod(OrvaneArrayOf<Type*>* typeArguments);
};

struct ConstructorInfo : MethodBase
{
    // A new object of the declaring class, built by this constructor.
    OrvaneObject* Invoke(OrvaneArrayOf<OrvaneObject*>* arguments);
};

// A reflection object for the record; two compare equal (Equals) when they stand for one method.
MethodInfo* MethodInfo_For(const OrvaneMethod* method);

// Type.GetMethod and friends. A look-up by name alone that finds several overloads raises
// AmbiguousMatchException; with parameter types the types must match exactly. Overrides hide
// the base methods they replace.
MethodInfo* Type_GetMethod(Type* self, OrvaneString* name);
MethodInfo* Type_GetMethodFlags(Type* self, OrvaneString* name, BindingFlags flags);
MethodInfo* Type_GetMethodTypes(Type* self, OrvaneString* name, OrvaneArrayOf<Type*>* types);
MethodInfo* Type_GetMethodFlagsTypes(Type* self, OrvaneString* name, BindingFlags flags, OrvaneObject* binder, OrvaneArrayOf<Type*>* types,
    OrvaneObject* modifiers);
OrvaneArrayOf<MethodInfo*>* Type_GetMethods(Type* self);
OrvaneArrayOf<MethodInfo*>* Type_GetMethodsFlags(Type* self, BindingFlags flags);
ConstructorInfo* Type_GetConstructor(Type* self, OrvaneArrayOf<Type*>* types);

// Delegate members that reach reflection: the method a delegate calls, and delegates made over a MethodInfo.
MethodInfo* Delegate_get_Method(OrvaneDelegate* self);
OrvaneDelegate* Delegate_CreateDelegate(Type* delegateType, OrvaneObject* target, MethodInfo* method);
OrvaneDelegate* Delegate_CreateDelegateStatic(Type* delegateType, MethodInfo* method);
}
