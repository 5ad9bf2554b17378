#pragma once
// One value of a tracker: a fixed text, or a value read through a tracked member.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Analytics
{
struct TrackedMember;

struct TrackerValue : OrvaneObject
{
    enum : int32_t
    {
        kSourceFixed = 1,
        kSourceMember = 2,
    };

    int32_t m_ValueSource;          // stored; kSourceFixed at first
    OrvaneString* m_ValueTypeName;  // stored; the value's full type name
    OrvaneString* m_FixedValue;     // stored; "" at first
    TrackedMember* member;          // stored; may be null

    void ctor();
    // The value as text, trimmed: the member's value or the fixed value; null when that is null.
    OrvaneString* get_propertyValue();
    OrvaneString* get_valueType() { return m_ValueTypeName; }
    bool get_IsValid();
};
}
