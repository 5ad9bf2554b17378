#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// A boolean or floating-point field of a managed object, resolved once from a field path so
// that animation can write sampled values straight into the object's memory.
struct ManagedFieldBinding
{
    enum : int32_t
    {
        kBoolean = 2,
        kSingle = 12,
        kDouble = 13,
    };

    int32_t type = 0;      // element type code of the field
    int32_t offset = 0;    // from the start of the object, header included
    int32_t reserved = 0;

    bool IsBool() const { return type == kBoolean; }
    bool IsFloat() const { return type == kSingle || type == kDouble; }
    // A double field receives the value widened to a double.
    void SetFloat(void* objectMemory, float value) const;
    void SetBool(void* objectMemory, uint8_t value) const;
    void Reset();
};

// Binds a path of field names joined with "." (empty names dropped), relative to the object's
// class: each name but the last must name a value-type field embedded in place. The fields of a
// class come before those of its bases, up to the core module's PlayableBehaviour or
// ScriptableObject; static fields are not searched. True for a boolean, float or double field;
// a found field of another type answers false with its type and offset filled in.
bool BindManagedFieldPath(const char* path, ScriptingObjectPtr object, ManagedFieldBinding& binding);
