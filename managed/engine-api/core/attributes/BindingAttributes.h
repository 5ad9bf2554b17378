#pragma once
// Attributes that record how engine API members are bound to native code: header paths, native
// names and call options. Nothing reads them back at run time; their constructors reject a null
// or empty name.
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

constexpr const char* kSharedInternalsModule = "VorelEngine.SharedInternalsModule.dll";

namespace VorelEngine::Bindings
{
struct BindingCallAttribute : System::Attribute
{
    OrvaneString* name;
    bool isThreadSafe;              // option A
    bool isFreeFunction;            // option B
    bool throwsException;           // option C
    bool hasExplicitThis;           // option D

    void ctor() {}
    // ArgumentNullException for null, ArgumentException for "".
    void ctorName(OrvaneString* value);
    void ctorNameFree(OrvaneString* value, bool freeFunction);
    void ctorNameFreeThreadSafe(OrvaneString* value, bool freeFunction, bool threadSafe);
    void set_Name(OrvaneString* value) { name = value; }
};

struct BindingFreeFunctionAttribute : BindingCallAttribute
{
    void ctor() { isFreeFunction = true; }
    void ctorName(OrvaneString* value);
    void ctorNameThreadSafe(OrvaneString* value, bool threadSafe);
};

struct BindingPropertyAttribute : BindingCallAttribute
{
    int32_t targetKind;

    void ctorNameFreeKind(OrvaneString* value, bool freeFunction, int32_t kind);
    void set_TargetKind(int32_t kind) { targetKind = kind; }
};

struct BindingHeaderAttribute : System::Attribute
{
    OrvaneString* header;

    void ctor(OrvaneString* value);
    void set_Header(OrvaneString* value) { header = value; }
};

struct BindingNameAttribute : System::Attribute
{
    OrvaneString* name;

    void ctor(OrvaneString* value);
    void set_Name(OrvaneString* value) { name = value; }
};

struct BindingTypeAttribute : System::Attribute
{
    OrvaneString* header;
    OrvaneString* intermediateStructureName;
    int32_t targetKind;

    void ctor() {}
    void ctorKind(int32_t kind) { targetKind = kind; }
    void ctorHeader(OrvaneString* value);
    void ctorKindStructure(int32_t kind, OrvaneString* structureName);
};

// The attributes below store their texts unchecked.
struct BindingDeclarationAttribute : System::Attribute
{
    OrvaneString* name;
    OrvaneString* declaration;

    // The declaration is the forward declaration of the named structure.
    void ctorName(OrvaneString* value);
    void ctorNameDeclaration(OrvaneString* value, OrvaneString* text)
    {
        name = value;
        declaration = text;
    }
    void set_Name(OrvaneString* value) { name = value; }
    void set_Declaration(OrvaneString* value) { declaration = value; }
};

struct BindingAccessorAttribute : System::Attribute
{
    OrvaneString* name;
    int32_t kind;

    void ctor(OrvaneString* value, int32_t accessorKind)
    {
        name = value;
        kind = accessorKind;
    }
    void set_Name(OrvaneString* value) { name = value; }
    void set_Kind(int32_t value) { kind = value; }
};

struct BindingUsageAttribute : System::Attribute
{
    OrvaneString* name;
    bool optionE;
    bool optionF;

    void ctor() {}
    void ctorName(OrvaneString* value) { name = value; }
    void set_Name(OrvaneString* value) { name = value; }
    void set_OptionE(bool value) { optionE = value; }
    void set_OptionF(bool value) { optionF = value; }
};

struct BindingConditionAttribute : System::Attribute
{
    OrvaneString* condition;
    bool enabled;

    void ctor(OrvaneString* value)
    {
        condition = value;
        enabled = true;
    }
    void set_Condition(OrvaneString* value) { condition = value; }
    void set_Enabled(bool value) { enabled = value; }
};

struct BindingArgumentsAttribute : System::Attribute
{
    OrvaneString* name;
    OrvaneArrayOf<System::Type*>* types;

    void ctor(OrvaneString* value, OrvaneArrayOf<System::Type*>* argumentTypes)
    {
        name = value;
        types = argumentTypes;
    }
};
}
