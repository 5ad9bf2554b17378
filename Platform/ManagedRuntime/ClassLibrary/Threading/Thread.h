#pragma once
// System.Threading.Thread: the managed object of a thread attached to the runtime, and threads
// that managed code starts itself.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"

struct OrvaneThread : OrvaneObject
{
    int32_t managedThreadId;
    int32_t _state;                             // ThreadState below
    OrvaneDelegate* _start;                     // ThreadStart or ParameterizedThreadStart; null for attached threads
    OrvaneObject* _startArgument;
    OrvaneString* _name;
    OrvaneObject* _synchronizationContext;      // SynchronizationContext.Current of this thread
    bool _isBackground;

    enum ThreadState : int32_t { kUnstarted, kRunning, kStopped };
};

// The calling thread's managed object, attaching the thread (and registering it with the
// collector) when it is not yet; null before the runtime starts.
OrvaneThread* OrvaneAttachCurrentThread();
// Attaches the calling thread with a managed object made beforehand (a thread started by
// Thread.Start); false when the thread already has another one or cannot be registered.
bool OrvaneAttachCurrentThreadAs(OrvaneThread* thread);
int32_t OrvaneNextManagedThreadId();

namespace System::Threading
{
using Thread = OrvaneThread;

// void ThreadStart()
struct ThreadStart : MulticastDelegate
{
    void Invoke();
};

// void ParameterizedThreadStart(object state)
struct ParameterizedThreadStart : MulticastDelegate
{
    void Invoke(OrvaneObject* state);
};

// ArgumentNullException for a null delegate.
void Thread_ctor(Thread* self, ThreadStart* start);
void Thread_ctorParameterized(Thread* self, ParameterizedThreadStart* start);
Thread* Thread_get_CurrentThread();
int32_t Thread_get_ManagedThreadId(Thread* self);
// ThreadStateException when the thread was started before.
void Thread_Start(Thread* self);
void Thread_StartWith(Thread* self, OrvaneObject* argument);
// Waits until the thread ends; false when the timeout (ms, -1 forever) passed first.
// ThreadStateException for a thread never started.
void Thread_Join(Thread* self);
bool Thread_JoinTimeout(Thread* self, int32_t millisecondsTimeout);
bool Thread_get_IsAlive(Thread* self);
// 0 yields; a negative value other than -1 raises ArgumentOutOfRangeException.
void Thread_Sleep(int32_t millisecondsTimeout);
}
