#pragma once
// System.Reflection.FieldInfo over the runtime's field records: name, type, flags, attributes,
// and reading or writing the field of an object (or the static) with boxing.
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MemberInfo.h"

namespace System::Reflection
{
struct FieldInfo : MemberInfo
{
    const OrvaneField* _field;      // never null

    OrvaneString* get_Name();
    Type* get_FieldType();
    Type* get_DeclaringType();
    int32_t get_Attributes() { return static_cast<int32_t>(_field->flags); }
    bool get_IsStatic() { return (_field->flags & kOrvaneFieldStatic) != 0; }
    bool get_IsPublic() { return (_field->flags & kOrvaneFieldAccessMask) == kOrvaneFieldPublic; }
    bool get_IsPrivate() { return (_field->flags & kOrvaneFieldAccessMask) == kOrvaneFieldPrivate; }
    bool get_IsInitOnly() { return (_field->flags & kOrvaneFieldReadOnly) != 0; }
    bool get_IsNotSerialized() { return (_field->flags & kOrvaneFieldNotSerialized) != 0; }
    // A value field comes back boxed. An instance field needs an object of its class (else
    // TargetException for null, ArgumentException for another class).
    OrvaneObject* GetValue(OrvaneObject* target);
    // The value is unboxed into a value field (null stores zeroes); ArgumentException when it
    // does not fit the field's type.
    void SetValue(OrvaneObject* target, OrvaneObject* value);
    OrvaneArrayOf<OrvaneObject*>* GetCustomAttributes(bool inherit);
    OrvaneArrayOf<OrvaneObject*>* GetCustomAttributesOfType(Type* attributeType, bool inherit);
    bool IsDefined(Type* attributeType, bool inherit);
};

FieldInfo* FieldInfo_For(const OrvaneField* field);
// Type.GetField and Type.GetFields: declaration order, the class's own fields before its bases'.
FieldInfo* Type_GetField(Type* self, OrvaneString* name);
FieldInfo* Type_GetFieldFlags(Type* self, OrvaneString* name, BindingFlags flags);
OrvaneArrayOf<FieldInfo*>* Type_GetFields(Type* self);
OrvaneArrayOf<FieldInfo*>* Type_GetFieldsFlags(Type* self, BindingFlags flags);
}
