#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"

class Object;
class IAnimationBinding;

// How an animation curve addresses one value. A binding's GenerateBinding fills it from the
// curve's attribute path.
struct GenericBinding
{
    uint32_t path = 0;        // CRC-32 of the path of the bound object below the animated one
    uint32_t attribute = 0;   // CRC-32 of the attribute path, or an index once resolved
    PPtr<Object> script;      // the script of a script property
    int32_t typeID = 0;       // persistent type id of the bound class
    uint8_t customType = 0;   // 0, or the kind of the IAnimationBinding that generated it
    uint8_t isPPtrCurve = 0;  // 1 for object-reference curves
    uint8_t isIntCurve = 0;   // 1 for an enum field of a script, animated as an int; not stored

    static const char* GetTypeString() { return "GenericBinding"; }
    // Version 2; a version-1 binding names its class in "classID" instead of "typeID".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// What a resolved binding yields: a handle on one value of one live object.
struct BoundValue
{
    void* targetPtr = nullptr;  // address of the value; custom bindings keep their own entry index here
    int32_t boundType = 0;      // 0 when unbound
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};
