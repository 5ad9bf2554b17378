#pragma once
// Set-if-changed helpers of the UI components' property setters: each stores the new value only
// when it differs from the stored one and answers whether it did, so the setter does its
// follow-up work (marking layout, geometry or look stale) only on a real change.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/EqualityComparer.h"
#include "managed/engine-api/color/Color.h"

namespace VorelEngine::UI
{
struct UiSetPropertyHelper : OrvaneObject
{
    // Exact per channel, unlike the colour's own equality: a change of 1e-7 counts, and a NaN
    // channel always counts as a change.
    static bool ChangeColour(Color& field, Color value)
    {
        if (field.r == value.r && field.g == value.g && field.b == value.b && field.a == value.a)
            return false;
        field = value;
        return true;
    }

    // The type's default equality (floats exactly, NaN equal to NaN; records field by field).
    template<class T>
    static bool ChangeValue(T& field, T value)
    {
        if (OrvaneDefaultEquals(field, value))
            return false;
        field = value;
        return true;
    }

    // Unchanged when both are null, or when the stored reference's own equality accepts the new one.
    template<class T>
    static bool ChangeReference(T*& field, T* value)
    {
        if (field == nullptr && value == nullptr)
            return false;
        if (field != nullptr && OrvaneCallVirtual<bool>(static_cast<OrvaneObject*>(field), OrvaneObject::kSlotEquals, static_cast<OrvaneObject*>(value)))
            return false;
        field = value;
        return true;
    }
};
}
