#pragma once
// System.Threading.WaitHandle and ManualResetEvent: a flag that stays set until reset; waiters
// block until it is set. Built on the event's own monitor.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Threading
{
struct WaitHandle : OrvaneObject {};

struct ManualResetEvent : WaitHandle
{
    bool _signaled;

    void ctor(bool initialState) { _signaled = initialState; }
    bool Set();
    bool Reset();
    bool WaitOne() { return WaitOneTimeout(-1); }
    // False when the timeout (ms, -1 forever) passed before the event was set.
    bool WaitOneTimeout(int32_t millisecondsTimeout);
};
}
