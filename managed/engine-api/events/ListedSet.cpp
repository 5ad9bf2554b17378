/*
 * Registers the indexed set with the managed runtime as an open generic definition and one closed
 * instance over object references, which serves every reference type. The fields come from a
 * helper template, while the methods are bound directly in the closed block. Callers reach the
 * list and its position dictionary through these methods, which keep the two in step.
 */
#include "managed/engine-api/events/ListedSet.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Events::ListedSet;

// Needs a closed T, since the type of m_Index depends on it.
template<class T>
void DescribeListedSet(OrvaneClassBuilder& builder)
{
    using Self = ListedSet<T>;
    ORVANE_FIELD_OF(Self, m_Items, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, m_Index, kOrvaneFieldPrivate);
}
}

ORVANE_CLASS(ListedSet<OrvaneGenericParameter<0>>, "VorelEngine.Events", "ListedSet`1", kCoreModule, System::Object)
{
    // Its fields are described by the instances: no class stands for a dictionary of T to positions.
    builder.GenericDefinition();
}

ORVANE_CLASS(ListedSet<OrvaneObject*>, "VorelEngine.Events", "ListedSet`1", kCoreModule, System::Object)
{
    using Self = ListedSet<OrvaneObject*>;
    ORVANE_INFLATED_FROM(ListedSet<OrvaneGenericParameter<0>>, OrvaneObject*);
    DescribeListedSet<OrvaneObject*>(builder);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &Self::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddIfAbsent", &Self::AddIfAbsent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Remove", &Self::Remove, kOrvaneInstance, kOrvaneNotVirtual);
    // With A, B, C, D stored, RemoveAt(1) moves D into position 1 and leaves A, D, C, so indexes
    // held by a caller may name another item afterwards.
    ORVANE_METHOD("RemoveAt", &Self::RemoveAt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &Self::Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IndexOf", &Self::IndexOf, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Item", &Self::get_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Item", &Self::set_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &Self::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsReadOnly", &Self::get_IsReadOnly, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CopyTo", &Self::CopyTo, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &Self::Clear, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveAll", &Self::RemoveAll, kOrvaneInstance, kOrvaneNotVirtual);
    // Positions change here too, so the body rewrites every dictionary entry after sorting the
    // list.
    ORVANE_METHOD("Sort", &Self::Sort, kOrvaneInstance, kOrvaneNotVirtual);
    // Registered so that the call resolves, but the body always raises NotSupportedException.
    ORVANE_METHOD("Insert", &Self::Insert, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetEnumerator", &Self::GetEnumerator, kOrvaneInstance, kOrvaneNotVirtual);
}
