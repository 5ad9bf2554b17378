#include "Platform/ManagedRuntime/ClassLibrary/Reflection/FieldInfo.h"

#include <cstring>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

namespace
{
using namespace System::Reflection;

FieldInfo* Checked(FieldInfo* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self;
}

// Where the field's value lives: the static's cell, or inside the object (a boxed value's fields
// count from the box's start too).
unsigned char* Location(const OrvaneField* field, OrvaneObject* target)
{
    if ((field->flags & kOrvaneFieldStatic) != 0)
    {
        OrvaneEnsureClassInitialized(field->parent);
        return static_cast<unsigned char*>(field->staticAddress);
    }
    if (target == nullptr)
        RaiseTargetException();
    if (!OrvaneIsAssignable(field->parent, target->klass))
    {
        const std::string message = "Field '" + std::string(field->name) + "' defined on type '" + OrvaneClassFullName(field->parent) +
            "' is not a field on the target object which is of type '" + OrvaneClassFullName(target->klass) + "'.";
        OrvaneRaiseArgument(message.c_str());
    }
    return reinterpret_cast<unsigned char*>(target) + field->offset;
}

bool IsValueField(const OrvaneField* field) { return field->type->klass->isValueType; }

std::vector<const OrvaneField*> FindFields(System::Type* self, OrvaneString* name, BindingFlags flags)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    std::vector<const OrvaneField*> found;
    for (const OrvaneClass* klass = self->_impl->klass; klass != nullptr; klass = klass->parent)
    {
        for (int32_t i = 0; i < klass->fieldCount; ++i)
        {
            const OrvaneField& field = klass->fields[i];
            const uint32_t access = field.flags & kOrvaneFieldAccessMask;
            if (!BindingFlags_Accepts(flags, (field.flags & kOrvaneFieldStatic) != 0, access == kOrvaneFieldPublic, access == kOrvaneFieldPrivate,
                    klass != self->_impl->klass))
                continue;
            if (name == nullptr || BindingFlags_NameMatches(flags, field.name, name))
                found.push_back(&field);
        }
    }
    return found;
}
}

namespace System::Reflection
{
FieldInfo* FieldInfo_For(const OrvaneField* field)
{
    FieldInfo* info = OrvaneNew<FieldInfo>();
    info->_field = field;
    return info;
}

OrvaneString* FieldInfo::get_Name() { return OrvaneNewString(Checked(this)->_field->name); }
Type* FieldInfo::get_FieldType() { return Type_GetTypeObject(Checked(this)->_field->type); }
Type* FieldInfo::get_DeclaringType() { return Type_GetTypeObject(&Checked(this)->_field->parent->byValue); }

OrvaneObject* FieldInfo::GetValue(OrvaneObject* target)
{
    const OrvaneField* field = Checked(this)->_field;
    unsigned char* location = Location(field, target);
    if (IsValueField(field))
        return OrvaneBox(field->type->klass, location);
    return *reinterpret_cast<OrvaneObject**>(location);
}

void FieldInfo::SetValue(OrvaneObject* target, OrvaneObject* value)
{
    const OrvaneField* field = Checked(this)->_field;
    OrvaneClass* fieldClass = field->type->klass;
    const bool fits = value == nullptr || (IsValueField(field) ? value->klass == fieldClass || (value->klass->isEnum && value->klass->enumBaseType->klass == fieldClass) ||
                                                                   (fieldClass->isEnum && fieldClass->enumBaseType->klass == value->klass)
                                                               : OrvaneIsAssignable(fieldClass, value->klass));
    if (!fits)
    {
        const std::string message = "Object of type '" + OrvaneClassFullName(value->klass) + "' cannot be converted to type '" + OrvaneClassFullName(fieldClass) + "'.";
        OrvaneRaiseArgument(message.c_str());
    }
    unsigned char* location = Location(field, target);
    if (!IsValueField(field))
        *reinterpret_cast<OrvaneObject**>(location) = value;
    else if (value == nullptr)
        std::memset(location, 0, static_cast<size_t>(fieldClass->valueSize));
    else
        std::memcpy(location, value + 1, static_cast<size_t>(fieldClass->valueSize));
}

OrvaneArrayOf<OrvaneObject*>* FieldInfo::GetCustomAttributes(bool) { return CustomAttributes_OfField(Checked(this)->_field, nullptr); }

OrvaneArrayOf<OrvaneObject*>* FieldInfo::GetCustomAttributesOfType(Type* attributeType, bool)
{
    return CustomAttributes_OfField(Checked(this)->_field, CustomAttributes_FilterOf(attributeType));
}

bool FieldInfo::IsDefined(Type* attributeType, bool inherit) { return GetCustomAttributesOfType(attributeType, inherit)->length > 0; }

FieldInfo* Type_GetField(Type* self, OrvaneString* name) { return Type_GetFieldFlags(self, name, kDefaultLookup); }

FieldInfo* Type_GetFieldFlags(Type* self, OrvaneString* name, BindingFlags flags)
{
    if (name == nullptr)
        OrvaneRaiseArgumentNull("name");
    const std::vector<const OrvaneField*> found = FindFields(self, name, flags);
    return found.empty() ? nullptr : FieldInfo_For(found.front());
}

OrvaneArrayOf<FieldInfo*>* Type_GetFields(Type* self) { return Type_GetFieldsFlags(self, static_cast<BindingFlags>(4 | 8 | 16)); }

OrvaneArrayOf<FieldInfo*>* Type_GetFieldsFlags(Type* self, BindingFlags flags)
{
    const std::vector<const OrvaneField*> found = FindFields(self, nullptr, flags);
    OrvaneArrayOf<FieldInfo*>* fields = OrvaneNewArrayOf<FieldInfo*>(static_cast<int64_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        fields->Elements()[i] = FieldInfo_For(found[i]);
    return fields;
}
}

ORVANE_CLASS(System::Reflection::FieldInfo, "System.Reflection", "FieldInfo", "mscorlib.dll", System::Reflection::MemberInfo)
{
    using System::Reflection::FieldInfo;
    builder.Field("_field", offsetof(System::Reflection::FieldInfo, _field), OrvaneTypeOf<void*>(), kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Name", &FieldInfo::get_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_FieldType", &FieldInfo::get_FieldType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DeclaringType", &FieldInfo::get_DeclaringType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Attributes", &FieldInfo::get_Attributes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsStatic", &FieldInfo::get_IsStatic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsPublic", &FieldInfo::get_IsPublic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsPrivate", &FieldInfo::get_IsPrivate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsInitOnly", &FieldInfo::get_IsInitOnly, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsNotSerialized", &FieldInfo::get_IsNotSerialized, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetValue", &FieldInfo::GetValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetValue", &FieldInfo::SetValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCustomAttributes", &FieldInfo::GetCustomAttributes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCustomAttributes", &FieldInfo::GetCustomAttributesOfType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsDefined", &FieldInfo::IsDefined, kOrvaneInstance, kOrvaneNotVirtual);
}
