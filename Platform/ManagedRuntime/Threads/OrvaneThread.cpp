// Threads attached to the runtime: each has a managed System.Threading.Thread object, kept by a
// strong handle until the thread exits, and is registered with the collector.
#include <atomic>

#include "Platform/ManagedRuntime/ClassLibrary/Threading/Thread.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
// Relaxed order is enough in the increment, since ids need only be distinct and order no other
// data.
std::atomic<int32_t> s_NextThreadId { 1 };

thread_local OrvaneThread* t_Thread = nullptr;

// Its destructor runs at thread exit, where it gives up the strong handle and clears the pointer
// that the handle kept valid.
struct ThreadObjectHandle
{
    uint32_t handle = 0;
    ~ThreadObjectHandle()
    {
        orvane_gchandle_free(handle);
        t_Thread = nullptr;
    }
};
}

int32_t OrvaneNextManagedThreadId() { return s_NextThreadId.fetch_add(1, std::memory_order_relaxed); }

bool OrvaneAttachCurrentThreadAs(OrvaneThread* thread)
{
    // Attaching the same object again succeeds, but a thread can't swap its object for another.
    if (t_Thread != nullptr)
        return t_Thread == thread;
    OrvaneRegisterCurrentThread();
    if (!OrvaneIsCurrentThreadRegistered())
        return false;
    // Constructed when a thread first gets here, so threads that never attach have no handle to
    // free.
    thread_local ThreadObjectHandle keeper;
    keeper.handle = orvane_gchandle_new(thread, false);
    t_Thread = thread;
    return true;
}

OrvaneThread* OrvaneAttachCurrentThread()
{
    if (t_Thread != nullptr)
        return t_Thread;
    // Registration precedes the allocation, so the collector knows this thread before it holds a
    // managed object. The call below registers again, which must therefore be harmless.
    OrvaneRegisterCurrentThread();
    if (!OrvaneIsCurrentThreadRegistered())
        return nullptr;
    OrvaneThread* thread = static_cast<OrvaneThread*>(OrvaneTryNewObject(OrvaneClassOf<OrvaneThread>()));
    if (thread == nullptr)
        return nullptr;
    thread->managedThreadId = OrvaneNextManagedThreadId();
    return OrvaneAttachCurrentThreadAs(thread) ? thread : nullptr;
}

extern "C" {

OrvaneThread* orvane_thread_attach(OrvaneDomain* domain) { return domain != nullptr ? OrvaneAttachCurrentThread() : nullptr; }
OrvaneThread* orvane_thread_current(void) { return t_Thread; }
}
