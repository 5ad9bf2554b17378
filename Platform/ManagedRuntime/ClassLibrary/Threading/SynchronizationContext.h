#pragma once
// System.Threading.SynchronizationContext: where work for a thread is sent or posted. The base
// class sends by calling at once and posts to the runtime's thread pool; a derived context
// (the engine's main-thread one) overrides Send and Post and drains its own queue.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"

namespace System::Threading
{
// void SendOrPostCallback(object state)
struct SendOrPostCallback : MulticastDelegate
{
    void Invoke(OrvaneObject* state);
};

struct SynchronizationContext : OrvaneObject
{
    enum : int32_t { kSlotSend = OrvaneObject::kVirtualSlotCount, kSlotPost, kSlotCreateCopy, kVirtualSlotCount };

    // Virtual: a derived context replaces these.
    void Send(SendOrPostCallback* callback, OrvaneObject* state) { OrvaneCallVirtual<void>(this, kSlotSend, callback, state); }
    void Post(SendOrPostCallback* callback, OrvaneObject* state) { OrvaneCallVirtual<void>(this, kSlotPost, callback, state); }
    SynchronizationContext* CreateCopy() { return OrvaneCallVirtual<SynchronizationContext*>(this, kSlotCreateCopy); }

    // The calling thread's context; null until one is set on it.
    static SynchronizationContext* get_Current();
    static void SetSynchronizationContext(SynchronizationContext* context);
};

// The base class's own Send, Post and CreateCopy, for derived classes that call their base.
void SynchronizationContext_Send(SynchronizationContext* self, SendOrPostCallback* callback, OrvaneObject* state);
void SynchronizationContext_Post(SynchronizationContext* self, SendOrPostCallback* callback, OrvaneObject* state);
SynchronizationContext* SynchronizationContext_CreateCopy(SynchronizationContext* self);
}
