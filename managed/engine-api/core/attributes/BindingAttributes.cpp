#include "managed/engine-api/core/attributes/BindingAttributes.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
using namespace VorelEngine::Bindings;

// Header paths (header and type attributes) and native names (call family and name attribute)
// each share a message and a parameter name.
constexpr const char* kHeaderParameter = "header";
constexpr const char* kHeaderMessage = "The header path of a binding must not be empty.";
constexpr const char* kNameParameter = "name";
constexpr const char* kNameMessage = "The native name of a binding must not be empty.";
constexpr const char* kDeclarationPrefix = "struct ";

OrvaneString* Checked(OrvaneString* value, const char* message, const char* parameter)
{
    if (value == nullptr)
        OrvaneRaiseArgumentNull(parameter);
    if (value->length == 0)
        System::RaiseArgumentWithParameter(message, parameter);
    return value;
}

OrvaneString* CheckedName(OrvaneString* value) { return Checked(value, kNameMessage, kNameParameter); }
OrvaneString* CheckedHeader(OrvaneString* value) { return Checked(value, kHeaderMessage, kHeaderParameter); }
}

namespace VorelEngine::Bindings
{
void BindingCallAttribute::ctorName(OrvaneString* value) { name = CheckedName(value); }

void BindingCallAttribute::ctorNameFree(OrvaneString* value, bool freeFunction)
{
    ctorName(value);
    isFreeFunction = freeFunction;
}

void BindingCallAttribute::ctorNameFreeThreadSafe(OrvaneString* value, bool freeFunction, bool threadSafe)
{
    ctorNameFree(value, freeFunction);
    isThreadSafe = threadSafe;
}

void BindingFreeFunctionAttribute::ctorName(OrvaneString* value) { ctorNameFree(value, true); }
void BindingFreeFunctionAttribute::ctorNameThreadSafe(OrvaneString* value, bool threadSafe) { ctorNameFreeThreadSafe(value, true, threadSafe); }

void BindingPropertyAttribute::ctorNameFreeKind(OrvaneString* value, bool freeFunction, int32_t kind)
{
    ctorNameFree(value, freeFunction);
    targetKind = kind;
}

void BindingHeaderAttribute::ctor(OrvaneString* value) { header = CheckedHeader(value); }
void BindingNameAttribute::ctor(OrvaneString* value) { name = CheckedName(value); }
void BindingTypeAttribute::ctorHeader(OrvaneString* value) { header = CheckedHeader(value); }

void BindingTypeAttribute::ctorKindStructure(int32_t kind, OrvaneString* structureName)
{
    targetKind = kind;
    intermediateStructureName = structureName;
}

void BindingDeclarationAttribute::ctorName(OrvaneString* value)
{
    name = value;
    declaration = System::String_Concat(OrvaneNewString(kDeclarationPrefix), value);
}
}

namespace
{
void DescribeCallFields(OrvaneClassBuilder& builder)
{
    ORVANE_FIELD_OF(BindingCallAttribute, name, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(BindingCallAttribute, isThreadSafe, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(BindingCallAttribute, isFreeFunction, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(BindingCallAttribute, throwsException, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(BindingCallAttribute, hasExplicitThis, kOrvaneFieldPrivate);
}
}

ORVANE_CLASS(BindingCallAttribute, "VorelEngine.Bindings", "BindingCallAttribute", kSharedInternalsModule, System::Attribute)
{
    DescribeCallFields(builder);
    ORVANE_METHOD(".ctor", &BindingCallAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingCallAttribute::ctorName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingCallAttribute::ctorNameFree, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingCallAttribute::ctorNameFreeThreadSafe, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Name", &BindingCallAttribute::set_Name, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingFreeFunctionAttribute, "VorelEngine.Bindings", "BindingFreeFunctionAttribute", kSharedInternalsModule, BindingCallAttribute)
{
    ORVANE_METHOD(".ctor", &BindingFreeFunctionAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingFreeFunctionAttribute::ctorName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingFreeFunctionAttribute::ctorNameThreadSafe, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingPropertyAttribute, "VorelEngine.Bindings", "BindingPropertyAttribute", kSharedInternalsModule, BindingCallAttribute)
{
    ORVANE_FIELD(targetKind, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingPropertyAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingPropertyAttribute::ctorName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingPropertyAttribute::ctorNameFreeKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_TargetKind", &BindingPropertyAttribute::set_TargetKind, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingHeaderAttribute, "VorelEngine.Bindings", "BindingHeaderAttribute", kSharedInternalsModule, System::Attribute)
{
    ORVANE_FIELD(header, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingHeaderAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Header", &BindingHeaderAttribute::set_Header, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingNameAttribute, "VorelEngine.Bindings", "BindingNameAttribute", kSharedInternalsModule, System::Attribute)
{
    ORVANE_FIELD(name, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingNameAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Name", &BindingNameAttribute::set_Name, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingTypeAttribute, "VorelEngine.Bindings", "BindingTypeAttribute", kSharedInternalsModule, System::Attribute)
{
    ORVANE_FIELD(header, kOrvaneFieldPrivate);
    ORVANE_FIELD(intermediateStructureName, kOrvaneFieldPrivate);
    ORVANE_FIELD(targetKind, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingTypeAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingTypeAttribute::ctorKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingTypeAttribute::ctorHeader, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingTypeAttribute::ctorKindStructure, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingDeclarationAttribute, "VorelEngine.Bindings", "BindingDeclarationAttribute", kSharedInternalsModule, System::Attribute)
{
    ORVANE_FIELD(name, kOrvaneFieldPrivate);
    ORVANE_FIELD(declaration, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingDeclarationAttribute::ctorName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingDeclarationAttribute::ctorNameDeclaration, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Name", &BindingDeclarationAttribute::set_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Declaration", &BindingDeclarationAttribute::set_Declaration, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingAccessorAttribute, "VorelEngine.Bindings", "BindingAccessorAttribute", kSharedInternalsModule, System::Attribute)
{
    ORVANE_FIELD(name, kOrvaneFieldPrivate);
    ORVANE_FIELD(kind, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingAccessorAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Name", &BindingAccessorAttribute::set_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Kind", &BindingAccessorAttribute::set_Kind, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingUsageAttribute, "VorelEngine.Bindings", "BindingUsageAttribute", kSharedInternalsModule, System::Attribute)
{
    ORVANE_FIELD(name, kOrvaneFieldPrivate);
    ORVANE_FIELD(optionE, kOrvaneFieldPrivate);
    ORVANE_FIELD(optionF, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingUsageAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &BindingUsageAttribute::ctorName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Name", &BindingUsageAttribute::set_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_OptionE", &BindingUsageAttribute::set_OptionE, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_OptionF", &BindingUsageAttribute::set_OptionF, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingConditionAttribute, "VorelEngine.Bindings", "BindingConditionAttribute", kSharedInternalsModule, System::Attribute)
{
    ORVANE_FIELD(condition, kOrvaneFieldPrivate);
    ORVANE_FIELD(enabled, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingConditionAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Condition", &BindingConditionAttribute::set_Condition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Enabled", &BindingConditionAttribute::set_Enabled, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(BindingArgumentsAttribute, "VorelEngine.Bindings", "BindingArgumentsAttribute", kSharedInternalsModule, System::Attribute)
{
    ORVANE_FIELD(name, kOrvaneFieldPrivate);
    ORVANE_FIELD(types, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &BindingArgumentsAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
