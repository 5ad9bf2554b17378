/*
 * Gives the script attributes their managed identity and holds the few methods that need more than
 * storing a value. Constructors and setters fill the fields, mostly inline in the header, and the
 * registrations expose them under their managed names. ParameterDefaultAttribute compares and
 * hashes by the value it holds, through the runtime's virtual slots. TypeRuleAttribute keeps its
 * rule as text, whether it was given an enum value or a string.
 */
#include "managed/engine-api/core/attributes/ScriptAttributes.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine
{
bool ParameterDefaultAttribute::Equals(OrvaneObject* other)
{
    // The cast gives null for a null argument as well as for an object of an unrelated class, so
    // both end as not equal.
    ParameterDefaultAttribute* otherDefault = OrvaneAs<ParameterDefaultAttribute>(other);
    if (otherDefault == nullptr)
        return false;
    // Has to come before the virtual call, which needs an object to call on. A null value equals
    // only another null value.
    if (value == nullptr)
        return otherDefault->value == nullptr;
    // The held value's own Equals decides, so the meaning of equality depends on its class. The
    // other value may still be null at this point.
    return OrvaneCallVirtual<bool>(value, OrvaneObject::kSlotEquals, otherDefault->value);
}

int32_t ParameterDefaultAttribute::GetHashCode()
{
    if (value == nullptr)
        return System::Object_GetHashCode(this);
    // Asks the same object whose Equals decides equality, so values that are equal also hash alike
    // as long as their class keeps the two in step.
    return OrvaneCallVirtual<int32_t>(value, OrvaneObject::kSlotGetHashCode);
}

// Boxing gives the number its enum class, from which the formatter can find the name:
// TypeRule::ComponentType, which is 1, is stored as "ComponentType".
void TypeRuleAttribute::ctorRule(TypeRule value) { rule = System::Enum_FormatBoxed(OrvaneBoxValue(value), nullptr); }
}

namespace
{
using namespace VorelEngine;
}

ORVANE_CLASS(ParameterDefaultAttribute, "VorelEngine", "ParameterDefaultAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(value, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &ParameterDefaultAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Value", &ParameterDefaultAttribute::get_Value, kOrvaneInstance, kOrvaneNotVirtual);
    // Naming the slot instead of kOrvaneNotVirtual makes this an override, so a virtual Equals
    // call on a plain object pointer arrives here. GetHashCode is registered the same way to keep
    // the pair together.
    ORVANE_METHOD("Equals", &ParameterDefaultAttribute::Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("GetHashCode", &ParameterDefaultAttribute::GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
}

ORVANE_CLASS(CompanionMarkerAttribute, "VorelEngine", "CompanionMarkerAttribute", kCoreModule, System::Attribute)
{
    ORVANE_METHOD(".ctor", &CompanionMarkerAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(FieldPresentationAttribute, "VorelEngine", "FieldPresentationAttribute", kCoreModule, System::Attribute)
{
    ORVANE_METHOD(".ctor", &FieldPresentationAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

// Registered under FieldPresentationAttribute, matching the C++ base, so a hint also counts as a
// presentation attribute.
ORVANE_CLASS(FieldHintAttribute, "VorelEngine", "FieldHintAttribute", kCoreModule, FieldPresentationAttribute)
{
    ORVANE_FIELD(text, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &FieldHintAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(FieldSizeAttribute, "VorelEngine", "FieldSizeAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(first, kOrvaneFieldPublic);
    ORVANE_FIELD(second, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &FieldSizeAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(LoadHookAttribute, "VorelEngine", "LoadHookAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(kind, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &LoadHookAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Writes the same field as the constructor, so a later call replaces the kind given there.
    ORVANE_METHOD("set_Kind", &LoadHookAttribute::set_Kind, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ApiVersionAttribute, "VorelEngine", "ApiVersionAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(version, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &ApiVersionAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(NamespaceTagAttribute, "VorelEngine", "NamespaceTagAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(text, kOrvaneFieldPrivate);
    ORVANE_FIELD(flag, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &NamespaceTagAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Text", &NamespaceTagAttribute::set_Text, kOrvaneInstance, kOrvaneNotVirtual);
    // The constructor resets the flag to false, so this setter takes effect only when it is called
    // afterwards.
    ORVANE_METHOD("set_Flag", &NamespaceTagAttribute::set_Flag, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ValueKindAttribute, "VorelEngine", "ValueKindAttribute", kCoreModule, System::Attribute)
{
    // Held as an object reference, so a plain number or enum has to be boxed before it is passed
    // in.
    ORVANE_FIELD(value, kOrvaneFieldPrivate);
    ORVANE_FIELD(kind, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &ValueKindAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

// C++ enums keep no names at run time; these entries supply the ones that TypeRuleAttribute
// stores, so a new rule needs an entry here too.
ORVANE_CLASS(TypeRule, "VorelEngine", "TypeRule", kCoreModule, System::Enum)
{
    ORVANE_ENUM_VALUE(AnyType);
    ORVANE_ENUM_VALUE(ComponentType);
    ORVANE_ENUM_VALUE(AssetType);
    ORVANE_ENUM_VALUE(EngineObjectType);
}

ORVANE_CLASS(TypeRuleAttribute, "VorelEngine", "TypeRuleAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(rule, kOrvaneFieldPrivate);
    // The two constructors have different C++ names, so no cast is needed to tell them apart, yet
    // both appear as ".ctor" and differ by parameter type.
    ORVANE_METHOD(".ctor", &TypeRuleAttribute::ctorRule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &TypeRuleAttribute::ctorText, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Rule", &TypeRuleAttribute::get_Rule, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(Serialization::FormerlySerializedAsAttribute, "VorelEngine.Serialization", "FormerlySerializedAsAttribute", kCoreModule,
    System::Attribute)
{
    ORVANE_FIELD(oldName, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Serialization::FormerlySerializedAsAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_oldName", &Serialization::FormerlySerializedAsAttribute::get_oldName, kOrvaneInstance, kOrvaneNotVirtual);
}
