/*
 * Registers IEnumerator and IDisposable as interfaces without a base. Each abstract method is tied
 * to the slot constant that the C++ wrappers pass to OrvaneCallInterface, so a call reaches the
 * method of that name.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"

ORVANE_CLASS(System::Collections::IEnumerator, "System.Collections", "IEnumerator", "mscorlib.dll", OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("MoveNext", bool(), System::Collections::IEnumerator::kSlotMoveNext);
    ORVANE_ABSTRACT_METHOD("get_Current", OrvaneObject*(), System::Collections::IEnumerator::kSlotGetCurrent);
    ORVANE_ABSTRACT_METHOD("Reset", void(), System::Collections::IEnumerator::kSlotReset);
}

ORVANE_CLASS(System::IDisposable, "System", "IDisposable", "mscorlib.dll", OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("Dispose", void(), System::IDisposable::kSlotDispose);
}
