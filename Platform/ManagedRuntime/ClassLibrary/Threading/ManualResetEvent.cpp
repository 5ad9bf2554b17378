/*
 * Implements an event as a flag guarded by the event object's own monitor. Setting it wakes the
 * threads blocked in the wait, which recheck the flag under that same lock; resetting it makes
 * later waits block again.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Threading/ManualResetEvent.h"

#include <chrono>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Monitor.h"

namespace System::Threading
{
bool ManualResetEvent::Set()
{
    // PulseAll raises unless the caller holds the monitor, and the lock also keeps the flag change
    // from falling between a waiter's check and its wait.
    MonitorScope lock(this);
    _signaled = true;
    Monitor::PulseAll(this);
    return true;
}

bool ManualResetEvent::Reset()
{
    MonitorScope lock(this);
    _signaled = false;
    return true;
}

bool ManualResetEvent::WaitOneTimeout(int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < -1)
        RaiseArgumentOutOfRange("millisecondsTimeout", "Number must be either non-negative and less than or equal to Int32.MaxValue or -1.");
    using Clock = std::chrono::steady_clock;
    // One fixed deadline keeps repeated wake-ups from extending the total wait. For -1 this value
    // goes unused.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(millisecondsTimeout);
    MonitorScope lock(this);
    // The flag is tested before the time, so a set event answers true even with a timeout of 0.
    while (!_signaled)
    {
        int32_t remaining = -1;
        if (millisecondsTimeout >= 0)
        {
            // Recomputed on each pass: with 100 ms allowed and a wake-up after 30, the next wait
            // gets at most 70.
            remaining = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (remaining <= 0)
                return false;
        }
        // Gives up the monitor while blocked, so Set can get in. The result is ignored because the
        // loop rechecks both flag and time.
        Monitor::WaitTimeout(this, remaining);
    }
    return true;
}
}

ORVANE_CLASS(System::Threading::WaitHandle, "System.Threading", "WaitHandle", "mscorlib.dll", System::Object) { builder.Abstract(); }

ORVANE_CLASS(System::Threading::ManualResetEvent, "System.Threading", "ManualResetEvent", "mscorlib.dll", System::Threading::WaitHandle)
{
    using System::Threading::ManualResetEvent;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(_signaled, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &ManualResetEvent::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Set", &ManualResetEvent::Set, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Reset", &ManualResetEvent::Reset, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WaitOne", &ManualResetEvent::WaitOne, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WaitOne", &ManualResetEvent::WaitOneTimeout, kOrvaneInstance, kOrvaneNotVirtual);
}
