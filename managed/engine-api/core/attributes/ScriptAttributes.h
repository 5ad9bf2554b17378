#pragma once
// Attributes that scripts and the UI package attach to their fields, parameters and assemblies
// (presentation hints, parameter defaults, former names, version), and the type rule that the
// engine API attaches to its own generic look-ups. Nothing in the engine reads them back.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace VorelEngine
{
// The default of an optional parameter, as the text the compiler saw ("true", "ForceMode.Force").
struct ParameterDefaultAttribute : System::Attribute
{
    OrvaneObject* value;  // may be null

    void ctor(OrvaneObject* defaultValue) { value = defaultValue; }
    OrvaneObject* get_Value() { return value; }
    // Another attribute of this class or a derived one with an equal value; two nulls are equal.
    bool Equals(OrvaneObject* other);
    // The value's hash, or the attribute's own when the value is null.
    int32_t GetHashCode();
};

struct CompanionMarkerAttribute : System::Attribute
{
    void ctor() {}
};

struct FieldPresentationAttribute : System::Attribute
{
    void ctor() {}
};

// A descriptive text for a field ("Is the toggle currently on or off?").
struct FieldHintAttribute : FieldPresentationAttribute
{
    OrvaneString* text;

    void ctor(OrvaneString* hint) { text = hint; }
};

struct FieldSizeAttribute : System::Attribute
{
    int32_t first;
    int32_t second;

    void ctor(int32_t firstValue, int32_t secondValue)
    {
        first = firstValue;
        second = secondValue;
    }
};

struct LoadHookAttribute : System::Attribute
{
    int32_t kind;

    void ctor(int32_t value) { kind = value; }
    void set_Kind(int32_t value) { kind = value; }
};

// Assembly level: the engine release the assembly was built against.
struct ApiVersionAttribute : System::Attribute
{
    OrvaneString* version;

    void ctor(OrvaneString* text) { version = text; }
};

struct NamespaceTagAttribute : System::Attribute
{
    OrvaneString* text;
    bool flag;

    void ctor(OrvaneString* value)
    {
        text = value;
        flag = false;
    }
    void set_Text(OrvaneString* value) { text = value; }
    void set_Flag(bool value) { flag = value; }
};

struct ValueKindAttribute : System::Attribute
{
    OrvaneObject* value;
    int32_t kind;

    void ctor(OrvaneObject* attachedValue, int32_t valueKind)
    {
        value = attachedValue;
        kind = valueKind;
    }
};

// What a generic look-up accepts as its type argument.
enum class TypeRule : int32_t
{
    AnyType = 0,
    ComponentType = 1,
    AssetType = 2,
    EngineObjectType = 3,
};

struct TypeRuleAttribute : System::Attribute
{
    OrvaneString* rule;

    // Stores the rule's name.
    void ctorRule(TypeRule value);
    void ctorText(OrvaneString* text) { rule = text; }
    OrvaneString* get_Rule() { return rule; }
};
}

namespace VorelEngine::Serialization
{
// A name under which the field was stored before ("m_Selected"), so older data still loads.
struct FormerlySerializedAsAttribute : System::Attribute
{
    OrvaneString* oldName;

    void ctor(OrvaneString* name) { oldName = name; }
    OrvaneString* get_oldName() { return oldName; }
};
}
