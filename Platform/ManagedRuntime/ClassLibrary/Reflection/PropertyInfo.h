#pragma once
// System.Reflection.PropertyInfo over the registered get_X and set_X methods of a class: a
// property is the pair of accessors that share a name.
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MemberInfo.h"

namespace System::Reflection
{
struct PropertyInfo : MemberInfo
{
    const char* _name;              // the accessor's name after "get_" or "set_"; never null
    const OrvaneMethod* _getter;    // may be null
    const OrvaneMethod* _setter;    // may be null

    OrvaneString* get_Name();
    // The getter's result type, else the setter's last parameter type.
    Type* get_PropertyType();
    Type* get_DeclaringType();
    bool get_CanRead() { return _getter != nullptr; }
    bool get_CanWrite() { return _setter != nullptr; }
    // Runs the getter (the target's override when virtual) and boxes a value result.
    // ArgumentException without a getter; the getter's own exception arrives wrapped in
    // TargetInvocationException.
    OrvaneObject* GetValue(OrvaneObject* target);
    OrvaneObject* GetValueIndexed(OrvaneObject* target, OrvaneArrayOf<OrvaneObject*>* index);
    // Runs the setter with the value unboxed; ArgumentException without a setter.
    void SetValue(OrvaneObject* target, OrvaneObject* value);
    void SetValueIndexed(OrvaneObject* target, OrvaneObject* value, OrvaneArrayOf<OrvaneObject*>* index);
};

// Type.GetProperty and Type.GetProperties: the accessors that the flags accept, the class's own
// before its bases', an override hiding the accessor it replaces; null when none has the name.
PropertyInfo* Type_GetProperty(Type* self, OrvaneString* name);
PropertyInfo* Type_GetPropertyFlags(Type* self, OrvaneString* name, BindingFlags flags);
OrvaneArrayOf<PropertyInfo*>* Type_GetProperties(Type* self);
OrvaneArrayOf<PropertyInfo*>* Type_GetPropertiesFlags(Type* self, BindingFlags flags);
}
