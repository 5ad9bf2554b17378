#pragma once
// A managed handle on a native record that the engine tracks; two handles are equal when they
// point at the same record, and a handle whose record is gone equals null.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct TrackedReference : OrvaneObject
{
    void* m_Ptr;  // the native record; zero once it is gone

    // Both null; or one null and the other's pointer zero; or the same pointer.
    static bool op_Equality(TrackedReference* a, TrackedReference* b);
    static bool op_Inequality(TrackedReference* a, TrackedReference* b) { return !op_Equality(a, b); }
    // An object of another class compares as null.
    bool Equals(OrvaneObject* other);
    int32_t GetHashCode() { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_Ptr)); }
};
}
