/*
 * Implements the base synchronization context: Send calls the callback on the spot, while Post
 * hands it to a thread pool worker. A posted call crosses threads as a small native record that
 * Post allocates and RunPosted releases. The current context is kept on the calling thread's
 * managed object, so each thread sees its own.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Threading/SynchronizationContext.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Thread.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Threads/OrvaneThreadPool.h"

namespace
{
using namespace System::Threading;

// A posted call waiting for a pool thread: the callback and its state, kept by handles.
struct PostedCall
{
    uint32_t callback;
    uint32_t state;
};

// Copies both targets to locals and releases the handles and the record before the call, so
// nothing is left to clean up whatever the callback does.
void RunPosted(void* userData)
{
    PostedCall* call = static_cast<PostedCall*>(userData);
    auto* callback = static_cast<SendOrPostCallback*>(orvane_gchandle_get_target(call->callback));
    OrvaneObject* state = orvane_gchandle_get_target(call->state);
    orvane_gchandle_free(call->callback);
    orvane_gchandle_free(call->state);
    delete call;
    // An exception from the callback has no managed caller to go to on a pool thread, so the call
    // runs inside a catch.
    OrvaneCatchManaged(nullptr, [&] { callback->Invoke(state); });
}

void SynchronizationContext_ctor(SynchronizationContext*) {}
}

namespace System::Threading
{
void SendOrPostCallback::Invoke(OrvaneObject* state) { OrvaneDelegateInvoke<void>(this, state); }

// Attaches the calling thread as a side effect. Null means either that no context was set or that
// the thread has no managed object yet.
SynchronizationContext* SynchronizationContext::get_Current()
{
    OrvaneThread* thread = OrvaneAttachCurrentThread();
    return thread != nullptr ? static_cast<SynchronizationContext*>(thread->_synchronizationContext) : nullptr;
}

// Passing null clears the context. Without a managed thread object the call does nothing.
void SynchronizationContext::SetSynchronizationContext(SynchronizationContext* context)
{
    if (OrvaneThread* thread = OrvaneAttachCurrentThread())
        thread->_synchronizationContext = context;
}

// Has no catch of its own, so an exception from the callback reaches the sender.
void SynchronizationContext_Send(SynchronizationContext*, SendOrPostCallback* callback, OrvaneObject* state)
{
    if (callback == nullptr)
        OrvaneRaiseNullReference();
    callback->Invoke(state);
}

// The null check runs on the poster's thread, before any handle exists, so the error reaches the
// caller and not a pool thread.
void SynchronizationContext_Post(SynchronizationContext*, SendOrPostCallback* callback, OrvaneObject* state)
{
    if (callback == nullptr)
        OrvaneRaiseNullReference();
    // Ownership of the record and of both handles passes to RunPosted.
    PostedCall* call = new PostedCall { orvane_gchandle_new(callback, false), orvane_gchandle_new(state, false) };
    OrvaneThreadPoolQueue(&RunPosted, call);
}

// The result is a plain base context whatever the class of the original; a derived class that
// needs its own type must fill this slot itself.
SynchronizationContext* SynchronizationContext_CreateCopy(SynchronizationContext*) { return OrvaneNew<SynchronizationContext>(); }
}

ORVANE_CLASS(System::Threading::SendOrPostCallback, "System.Threading", "SendOrPostCallback", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Threading::SendOrPostCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Threading::SynchronizationContext, "System.Threading", "SynchronizationContext", "mscorlib.dll", System::Object)
{
    using namespace System::Threading;
    ORVANE_METHOD(".ctor", &SynchronizationContext_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // The slot must be the one that the Send wrapper in the header calls through, or virtual calls
    // would land on another method; the same goes for the next two.
    ORVANE_METHOD("Send", &SynchronizationContext_Send, kOrvaneInstance, SynchronizationContext::kSlotSend);
    ORVANE_METHOD("Post", &SynchronizationContext_Post, kOrvaneInstance, SynchronizationContext::kSlotPost);
    ORVANE_METHOD("CreateCopy", &SynchronizationContext_CreateCopy, kOrvaneInstance, SynchronizationContext::kSlotCreateCopy);
    ORVANE_METHOD("get_Current", &SynchronizationContext::get_Current, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSynchronizationContext", &SynchronizationContext::SetSynchronizationContext, kOrvaneStatic, kOrvaneNotVirtual);
}
