/*
 * Queues callbacks from other threads and runs them on the main thread.
 * InitializeSynchronizationContext must run on that thread first, since the constructor records
 * the caller's id; ExecuteTasks then drains the queue each time it is called. Post queues and
 * returns, while Send queues and blocks until the drain has run its callback. Copies share one
 * queue, and that queue object is also the lock.
 */
#include "managed/engine-api/services/application/VorelSynchronizationContext.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/ManualResetEvent.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Monitor.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Thread.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using System::Collections::Generic::Queue;
using System::Threading::MonitorScope;
using System::Threading::SendOrPostCallback;
using VorelEngine::VorelSynchronizationContext;
using WorkRequest = VorelEngine::VorelSynchronizationContext::WorkRequest;

// A starting size and not a limit, as the queue grows when more requests arrive.
constexpr int32_t kInitialQueueCapacity = 20;

int32_t CurrentManagedThreadId() { return System::Threading::Thread_get_ManagedThreadId(System::Threading::Thread_get_CurrentThread()); }

void Enqueue(VorelSynchronizationContext* context, const WorkRequest& request)
{
    // Locking the queue and not the context matters because copies are separate objects over the
    // same queue. A lock on each context would let two copies change it at once.
    MonitorScope lock(context->m_AsyncWorkQueue);
    context->m_AsyncWorkQueue->Enqueue(request);
}
}

namespace VorelEngine
{
void VorelSynchronizationContext::WorkRequest::Invoke()
{
    m_DelegateCallback->Invoke(m_DelegateState);
    // Set comes after the callback so that a blocked Send resumes only when its work is done.
    // Requests from Post carry no handle.
    if (m_WaitHandle != nullptr)
        m_WaitHandle->Set();
}

void VorelSynchronizationContext::ctor()
{
    m_AsyncWorkQueue = Queue<WorkRequest>::New(kInitialQueueCapacity);
    m_MainThreadID = CurrentManagedThreadId();
}

void VorelSynchronizationContext::Send(SendOrPostCallback* callback, OrvaneObject* state)
{
    // Raising here puts the error in the caller, not in a later drain far from the mistake.
    if (callback == nullptr)
        OrvaneRaiseNullReference();
    // Waiting for the drain from the main thread itself would never end.
    if (CurrentManagedThreadId() == m_MainThreadID)
    {
        // Runs at once, ahead of requests already waiting in the queue.
        callback->Invoke(state);
        return;
    }
    System::Threading::ManualResetEvent* done = OrvaneNew<System::Threading::ManualResetEvent>();
    // Starts unsignalled; otherwise WaitOne would return before the callback had run.
    done->ctor(false);
    Enqueue(this, WorkRequest { callback, state, done });
    // Enqueue has released the lock by now, which lets Exec take it and reach this request.
    done->WaitOne();
}

void VorelSynchronizationContext::Post(SendOrPostCallback* callback, OrvaneObject* state)
{
    if (callback == nullptr)
        OrvaneRaiseNullReference();
    Enqueue(this, WorkRequest { callback, state, nullptr });
}

// The copy shares the queue, so work sent through it still runs in the main thread's drain.
System::Threading::SynchronizationContext* VorelSynchronizationContext::CreateCopy()
{
    // The constructor is skipped on purpose: it would make a new queue and record the calling
    // thread, which need not be the main one.
    VorelSynchronizationContext* copy = OrvaneNew<VorelSynchronizationContext>();
    copy->m_AsyncWorkQueue = m_AsyncWorkQueue;
    copy->m_MainThreadID = m_MainThreadID;
    return copy;
}

void VorelSynchronizationContext::Exec()
{
    MonitorScope lock(m_AsyncWorkQueue);
    // The count is fixed before the loop. The monitor can be re-entered by its own thread, so a
    // callback may post more work, which waits for the next drain. With 3 queued and the first
    // posting another, 3 run and 1 remains.
    const int32_t queued = m_AsyncWorkQueue->get_Count();
    for (int32_t index = 0; index < queued; ++index)
        m_AsyncWorkQueue->Dequeue().Invoke();
}

void VorelSynchronizationContext::InitializeSynchronizationContext()
{
    // An existing context of any type is kept, so a repeated call does not replace a queue that
    // may still hold work.
    if (SynchronizationContext::get_Current() != nullptr)
        return;
    VorelSynchronizationContext* context = OrvaneNew<VorelSynchronizationContext>();
    context->ctor();
    SynchronizationContext::SetSynchronizationContext(context);
}

void VorelSynchronizationContext::ExecuteTasks()
{
    SynchronizationContext* current = SynchronizationContext::get_Current();
    // Comparing the exact class is enough because the class is registered as sealed. With no
    // context, or one of another type, nothing runs.
    if (current != nullptr && current->klass == OrvaneClassOf<VorelSynchronizationContext>())
        static_cast<VorelSynchronizationContext*>(current)->Exec();
}
}

ORVANE_CLASS(WorkRequest, "", "WorkRequest", kCoreModule, System::ValueType)
{
    ORVANE_NESTED_IN(VorelSynchronizationContext);
    ORVANE_FIELD(m_DelegateCallback, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DelegateState, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_WaitHandle, kOrvaneFieldPrivate);
    ORVANE_METHOD("Invoke", &WorkRequest::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

// Describes the queue with WorkRequest in place of its generic parameter, the type that the
// m_AsyncWorkQueue field uses.
ORVANE_CLASS(Queue<WorkRequest>, "System.Collections.Generic", "Queue`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(Queue<OrvaneGenericParameter<0>>, WorkRequest);
    System::Collections::Generic::DescribeQueue<WorkRequest>(builder);
}

ORVANE_CLASS(VorelSynchronizationContext, "VorelEngine", "VorelSynchronizationContext", kCoreModule,
    System::Threading::SynchronizationContext)
{
    using System::Threading::SynchronizationContext;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_AsyncWorkQueue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MainThreadID, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelSynchronizationContext::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Send, Post and CreateCopy take the base class's virtual slots, so calls made through a plain
    // SynchronizationContext arrive here.
    ORVANE_METHOD("Send", &VorelSynchronizationContext::Send, kOrvaneInstance, SynchronizationContext::kSlotSend);
    ORVANE_METHOD("Post", &VorelSynchronizationContext::Post, kOrvaneInstance, SynchronizationContext::kSlotPost);
    ORVANE_METHOD("CreateCopy", &VorelSynchronizationContext::CreateCopy, kOrvaneInstance, SynchronizationContext::kSlotCreateCopy);
    ORVANE_METHOD("Exec", &VorelSynchronizationContext::Exec, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InitializeSynchronizationContext", &VorelSynchronizationContext::InitializeSynchronizationContext, kOrvaneStatic,
        kOrvaneNotVirtual);
    ORVANE_METHOD("ExecuteTasks", &VorelSynchronizationContext::ExecuteTasks, kOrvaneStatic, kOrvaneNotVirtual);
}
