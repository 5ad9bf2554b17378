/*
 * Exposes the calling thread's managed object and its id to managed code. The lookup goes through
 * the runtime's attach call, and the registration at the end binds both functions to the class.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Thread.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace System::Threading
{
Thread* Thread_get_CurrentThread() { return OrvaneAttachCurrentThread(); }

int32_t Thread_get_ManagedThreadId(Thread* self)
{
    // A free function has no implicit receiver, so null is checked before the field read.
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self->managedThreadId;
}
}

ORVANE_CLASS(OrvaneThread, "System.Threading", "Thread", "mscorlib.dll", System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(managedThreadId, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_CurrentThread", &System::Threading::Thread_get_CurrentThread, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ManagedThreadId", &System::Threading::Thread_get_ManagedThreadId, kOrvaneInstance, kOrvaneNotVirtual);
}
