#pragma once
// System.Type: the managed object that stands for a type descriptor, with the reflection that
// managed code asks of it (base types, assignability, attributes, members by name).
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct Type : OrvaneObject
{
    const OrvaneType* _impl;        // never null

    OrvaneString* get_FullName();
    OrvaneString* get_Name();
    OrvaneString* get_Namespace();
    Type* get_BaseType();
    bool get_IsValueType();
    bool get_IsEnum();
    bool get_IsAbstract();
    bool get_IsInterface();
    bool get_IsClass();
    bool get_IsSealed();
    bool get_IsArray();
    bool get_IsByRef() { return _impl->byReference; }
    // Boolean, Char, the integers, Single, Double and IntPtr.
    bool get_IsPrimitive();
    bool get_IsGenericType();
    bool get_IsGenericTypeDefinition();
    Type* GetElementType();
    OrvaneArrayOf<Type*>* GetGenericArguments();
    Type* GetGenericTypeDefinition();
    // The registered instance of this generic definition for these arguments (only registered
    // instances exist): InvalidOperationException unless this is a definition, ArgumentNullException
    // for a null array or argument, ArgumentException for a wrong count, NotSupportedException when
    // no instance for them was registered.
    Type* MakeGenericType(OrvaneArrayOf<Type*>* typeArguments);
    // Whether a value of `other` can be stored where this type is expected; false for null.
    bool IsAssignableFrom(Type* other);
    bool IsSubclassOf(Type* other);
    bool IsInstanceOfType(OrvaneObject* object);
    // The class's own attributes, then its bases' when `inherit` is set.
    OrvaneArrayOf<OrvaneObject*>* GetCustomAttributes(bool inherit);
    OrvaneArrayOf<OrvaneObject*>* GetCustomAttributesOfType(Type* attributeType, bool inherit);
    bool IsDefined(Type* attributeType, bool inherit);
    // "Namespace.Name", "Outer+Inner" or an assembly-qualified name; null when no class has it.
    static Type* GetTypeByName(OrvaneString* name);
    // The type name with ", " and the assembly name appended when it names no assembly itself; a
    // name that already carries one, or that cannot be a type name (null, empty, unbalanced
    // brackets), comes back unchanged.
    static OrvaneString* AppendAssemblyName(OrvaneString* typeName, OrvaneString* assemblyName);
    static bool op_Equality(Type* a, Type* b) { return a == b; }
    static bool op_Inequality(Type* a, Type* b) { return a != b; }
};

// The one type object of a descriptor, made on first use.
Type* Type_GetTypeObject(const OrvaneType* type);
// typeof(T) in managed code written in C++.
template<class T>
inline Type* TypeOf()
{
    return Type_GetTypeObject(OrvaneTypeOf<T>());
}
}
