/*
 * Compares handles by the native pointer they hold and registers the class for managed code.
 * Equals casts its argument and passes it to op_Equality, so both follow one rule.
 */
#include "managed/engine-api/core/TrackedReference.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine
{
bool TrackedReference::op_Equality(TrackedReference* a, TrackedReference* b)
{
    if (a == nullptr && b == nullptr)
        return true;
    // The test above has dealt with two nulls, so b can be read here.
    if (a == nullptr)
        return b->m_Ptr == nullptr;
    if (b == nullptr)
        return a->m_Ptr == nullptr;
    return a->m_Ptr == b->m_Ptr;
}

bool TrackedReference::Equals(OrvaneObject* other) { return op_Equality(OrvaneAs<TrackedReference>(other), this); }
}

ORVANE_CLASS(VorelEngine::TrackedReference, "VorelEngine", "TrackedReference", kCoreModule, System::Object)
{
    using VorelEngine::TrackedReference;
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD("op_Equality", &TrackedReference::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &TrackedReference::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
    // Both methods take the base object's virtual slots. Equal non-null handles hash the same
    // pointer, so their hash codes agree.
    ORVANE_METHOD("Equals", &TrackedReference::Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("GetHashCode", &TrackedReference::GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
}
