/*
 * Lets C++ code call two managed interfaces: each wrapper dispatches on the object itself, by the
 * interface's class handle and a slot number.
 */
#pragma once
// System.Collections.IEnumerator and System.IDisposable.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Collections
{
struct IEnumerator : OrvaneObject
{
    // Slots 0, 1 and 2; the registration uses the same constants, so the order can only change for
    // both together.
    enum : int32_t { kSlotMoveNext, kSlotGetCurrent, kSlotReset };

    bool MoveNext() { return OrvaneCallInterface<bool>(this, OrvaneClassOf<IEnumerator>(), kSlotMoveNext); }
    OrvaneObject* get_Current() { return OrvaneCallInterface<OrvaneObject*>(this, OrvaneClassOf<IEnumerator>(), kSlotGetCurrent); }
    void Reset() { OrvaneCallInterface<void>(this, OrvaneClassOf<IEnumerator>(), kSlotReset); }
};
}

namespace System
{
struct IDisposable : OrvaneObject
{
    enum : int32_t { kSlotDispose };

    void Dispose() { OrvaneCallInterface<void>(this, OrvaneClassOf<IDisposable>(), kSlotDispose); }
};
}
