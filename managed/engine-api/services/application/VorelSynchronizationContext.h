#pragma once
// The main thread's synchronization context: work posted or sent from anywhere runs on the main
// thread when the player loop drains the queue, once a frame.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Queue.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/SynchronizationContext.h"

namespace System::Threading
{
struct ManualResetEvent;
}

namespace VorelEngine
{
struct VorelSynchronizationContext : System::Threading::SynchronizationContext
{
    // One queued call; the wait handle, when set, is signalled once the call ran.
    struct WorkRequest
    {
        System::Threading::SendOrPostCallback* m_DelegateCallback;
        OrvaneObject* m_DelegateState;
        System::Threading::ManualResetEvent* m_WaitHandle;   // null for posted work

        void Invoke();
    };

    System::Collections::Generic::Queue<WorkRequest>* m_AsyncWorkQueue;   // locked while used
    int32_t m_MainThreadID;                                                 // managed id of the creating thread

    void ctor();
    // Runs at once on the main thread; elsewhere queues and blocks until the drain ran it.
    void Send(System::Threading::SendOrPostCallback* callback, OrvaneObject* state);
    void Post(System::Threading::SendOrPostCallback* callback, OrvaneObject* state);
    System::Threading::SynchronizationContext* CreateCopy();
    // Runs exactly the requests queued before it, in order.
    void Exec();

    // Engine-called at start-up on the main thread.
    static void InitializeSynchronizationContext();
    // Engine-called every frame from the player loop.
    static void ExecuteTasks();
};
}
