#pragma once
// System.Threading.Monitor: the lock of the `lock` statement, with Wait and Pulse, over each
// object's monitor word. A lock record exists only while some thread holds, waits for or waits
// on the object; the monitor word points to it meanwhile and is 0 otherwise.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Threading
{
struct Monitor : OrvaneObject
{
    // Each raises ArgumentNullException for a null object.
    static void Enter(OrvaneObject* object);
    // The form the `lock` statement uses: *lockTaken turns true once the lock is held.
    static void EnterTaken(OrvaneObject* object, bool* lockTaken);
    static bool TryEnter(OrvaneObject* object);
    // A negative timeout other than -1 raises ArgumentOutOfRangeException; -1 waits forever.
    static bool TryEnterTimeout(OrvaneObject* object, int32_t millisecondsTimeout);
    // SynchronizationLockException unless the calling thread holds the lock.
    static void Exit(OrvaneObject* object);
    static bool IsEntered(OrvaneObject* object);
    // Releases the lock fully, waits for a pulse, takes the lock back at its former depth; false
    // when the timeout passed first. SynchronizationLockException unless the caller holds it.
    static bool Wait(OrvaneObject* object);
    static bool WaitTimeout(OrvaneObject* object, int32_t millisecondsTimeout);
    // Wakes the longest waiter, or all of them.
    static void Pulse(OrvaneObject* object);
    static void PulseAll(OrvaneObject* object);
};

// `lock (object) { ... }` for managed code written in C++.
class MonitorScope
{
public:
    explicit MonitorScope(OrvaneObject* object) : m_Object(object) { Monitor::EnterTaken(object, &m_Taken); }
    ~MonitorScope()
    {
        if (m_Taken)
            Monitor::Exit(m_Object);
    }
    MonitorScope(const MonitorScope&) = delete;
    MonitorScope& operator=(const MonitorScope&) = delete;

private:
    OrvaneObject* m_Object;
    bool m_Taken = false;
};
}
