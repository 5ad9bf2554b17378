#pragma once
// System.Threading.Thread: the managed object of a thread attached to the runtime.
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

struct OrvaneThread : OrvaneObject
{
    int32_t managedThreadId;
};

// The calling thread's managed object, attaching the thread (and registering it with the
// collector) when it is not yet; null before the runtime starts.
OrvaneThread* OrvaneAttachCurrentThread();

namespace System::Threading
{
using Thread = OrvaneThread;

Thread* Thread_get_CurrentThread();
int32_t Thread_get_ManagedThreadId(Thread* self);
}
