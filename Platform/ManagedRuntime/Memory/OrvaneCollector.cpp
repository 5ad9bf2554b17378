#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"

#define GC_THREADS
#include <gc/gc.h>
#include <gc/gc_mark.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneLog.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_LEAK__)
#define ORVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ORVANE_LEAK_CHECKED 1
#endif
#endif

#if defined(ORVANE_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

#if defined(__SANITIZE_THREAD__)
#define ORVANE_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANE_THREAD_CHECKED 1
#endif
#endif

#if defined(ORVANE_THREAD_CHECKED)
#include <csignal>
#endif

namespace
{
constexpr size_t kInitialHeapBytes = 32u << 20;

std::atomic<bool> s_Running { false };

// Trivially destructible, so the allocation fast path reads it without a TLS guard.
thread_local bool t_Registered = false;
thread_local constinit uint64_t t_Allocations = 0;
thread_local bool t_IsFinalizerThread = false;

// Unregisters a thread that this runtime registered when the thread exits.
struct ThreadRegistration
{
    ~ThreadRegistration()
    {
        if (t_Registered)
            GC_unregister_my_thread();
        t_Registered = false;
    }
};

struct FinalizerState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::thread thread;
    bool running = false;
    bool pending = false;
    bool stop = false;
    uint64_t requested = 0;
    uint64_t completed = 0;
};

FinalizerState& Finalizers()
{
    static FinalizerState* state = new FinalizerState();
    return *state;
}

// Called by the collector when it queued finalizers; it must not allocate.
void NotifyFinalizers()
{
    FinalizerState& state = Finalizers();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.pending = true;
    state.wake.notify_one();
}

// Runs each class's own finalizer from the most derived up, so a base finalizer runs even
// when a derived one throws.
void FinalizeObject(void* memory, void*)
{
    OrvaneObject* object = static_cast<OrvaneObject*>(memory);
    for (OrvaneClass* klass = object->klass; klass != nullptr && klass->parent != nullptr; klass = klass->parent)
    {
        const OrvaneMethod* finalizer = OrvaneFindMethod(klass, "Finalize", 0);
        if (finalizer == nullptr || finalizer->code == nullptr)
            continue;
        try
        {
            reinterpret_cast<void (*)(OrvaneObject*)>(finalizer->code)(object);
        }
        catch (...)
        {
            OrvaneReportUnhandledException(OrvaneCurrentExceptionAsManaged());
        }
    }
}

#if defined(ORVANE_LEAK_CHECKED)
// The leak checker does not scan the collector's heap, where managed objects keep the native
// blocks they own. Just before the end-of-process leak check, the objects the collector still
// reaches become the checker's roots, each run of adjacent objects as one region; blocks that only
// garbage referred to are still reported.
struct ReachableRun
{
    char* start = nullptr;
    char* end = nullptr;
};

void RegisterRun(const ReachableRun& run)
{
    if (run.start != run.end)
        __lsan_register_root_region(run.start, static_cast<size_t>(run.end - run.start));
}

void AddReachableObject(void* object, size_t bytes, void* data)
{
    ReachableRun& run = *static_cast<ReachableRun*>(data);
    char* start = static_cast<char*>(object);
    if (start != run.end)
    {
        RegisterRun(run);
        run.start = start;
    }
    run.end = start + bytes;
}

void* RegisterReachableObjectsLocked(void*)
{
    ReachableRun run;
    GC_enumerate_reachable_objects_inner(&AddReachableObject, &run);
    RegisterRun(run);
    return nullptr;
}

void RegisterReachableObjectsWithLeakCheck()
{
    // The mark bits the walk reads are those of a collection finished just now.
    OrvaneCollect();
    GC_call_with_alloc_lock(&RegisterReachableObjectsLocked, nullptr);
}
#endif

void FinalizerLoop()
{
    t_IsFinalizerThread = true;
    OrvaneRegisterCurrentThread();
    FinalizerState& state = Finalizers();
    std::unique_lock<std::mutex> lock(state.mutex);
    while (!state.stop)
    {
        state.wake.wait(lock, [&] { return state.pending || state.stop || state.requested > state.completed; });
        const uint64_t target = state.requested;
        state.pending = false;
        lock.unlock();
        while (GC_should_invoke_finalizers())
            GC_invoke_finalizers();
        lock.lock();
        state.completed = target;
        state.idle.notify_all();
    }
}
}

void OrvaneCollectorInitialize()
{
    if (s_Running.load(std::memory_order_acquire))
        return;
#if defined(ORVANE_THREAD_CHECKED)
    // The collector stops every registered thread with one signal and lets it go with another,
    // which reaches the thread while it waits in the stop handler. The thread sanitizer holds a
    // signal back until the thread leaves its current call, and runs what it held back with every
    // signal blocked; a release signal held back inside that leaves the thread with every signal
    // blocked for good, so the next stop never reaches it and the collector gives up ("Signals
    // delivery fails constantly"). A release signal of the kind the sanitizer hands over at once
    // is never held back. Nothing else here raises or handles this one.
    GC_set_thr_restart_signal(SIGSYS);
#endif
    GC_set_all_interior_pointers(1);
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier(&NotifyFinalizers);
    GC_INIT();
    // A starting heap of this size keeps short-lived garbage from forcing a collection every few
    // thousand allocations while the heap would otherwise still be small.
    GC_expand_hp(kInitialHeapBytes);
    GC_allow_register_threads();
    // The initialising thread is registered by the collector itself and stays so.
    t_Registered = true;
    s_Running.store(true, std::memory_order_release);
#if defined(ORVANE_LEAK_CHECKED)
    // Registered after the sanitizer's own exit check, so it runs before it.
    std::atexit(&RegisterReachableObjectsWithLeakCheck);
#endif
}

bool OrvaneCollectorIsRunning() { return s_Running.load(std::memory_order_acquire); }

void OrvaneRegisterCurrentThread()
{
    if (t_Registered || !OrvaneCollectorIsRunning())
        return;
    if (GC_thread_is_registered())
    {
        t_Registered = true;
        return;
    }
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS)
    {
        OrvaneLog("Managed runtime: cannot find the stack of a thread to register it with the collector");
        return;
    }
    GC_register_my_thread(&base);
    t_Registered = true;
    thread_local ThreadRegistration registration;
    (void)registration;
}

bool OrvaneIsCurrentThreadRegistered() { return t_Registered; }

void* OrvaneGCAllocate(size_t size)
{
    ++t_Allocations;
    if (!t_Registered)
    {
        OrvaneRegisterCurrentThread();
        if (!t_Registered)
            return nullptr;
    }
    return GC_MALLOC(size);
}

void* OrvaneGCAllocateAtomic(size_t size)
{
    ++t_Allocations;
    if (!t_Registered)
    {
        OrvaneRegisterCurrentThread();
        if (!t_Registered)
            return nullptr;
    }
    void* memory = GC_MALLOC_ATOMIC(size);
    if (memory != nullptr)
        std::memset(memory, 0, size);
    return memory;
}

void* OrvaneGCAllocateUncollectable(size_t size)
{
    ++t_Allocations;
    OrvaneRegisterCurrentThread();
    return OrvaneCollectorIsRunning() ? GC_MALLOC_UNCOLLECTABLE(size) : nullptr;
}

uint64_t OrvaneThreadAllocationCount() { return t_Allocations; }

void OrvaneGCFree(void* memory)
{
    if (memory != nullptr)
        GC_FREE(memory);
}

void OrvaneCollect()
{
    if (!OrvaneCollectorIsRunning())
        return;
    OrvaneRegisterCurrentThread();
    GC_gcollect();
}

void OrvaneWaitForPendingFinalizers()
{
    FinalizerState& state = Finalizers();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.running)
        return;
    const uint64_t target = ++state.requested;
    state.wake.notify_one();
    state.idle.wait(lock, [&] { return state.completed >= target || state.stop; });
}

void OrvaneRegisterForFinalization(OrvaneObject* object)
{
    GC_REGISTER_FINALIZER_NO_ORDER(object, &FinalizeObject, nullptr, nullptr, nullptr);
}

void OrvaneSuppressFinalize(OrvaneObject* object)
{
    if (object != nullptr)
        GC_REGISTER_FINALIZER_NO_ORDER(object, nullptr, nullptr, nullptr, nullptr);
}

void OrvaneStartFinalizerThread()
{
    FinalizerState& state = Finalizers();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.running)
        return;
    state.stop = false;
    state.running = true;
    state.thread = std::thread(&FinalizerLoop);
}

bool OrvaneIsFinalizerThread() { return t_IsFinalizerThread; }

// Runs what is still pending, then ends the thread.
void OrvaneStopFinalizerThread()
{
    OrvaneWaitForPendingFinalizers();
    FinalizerState& state = Finalizers();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.running)
            return;
        state.stop = true;
        state.wake.notify_one();
    }
    state.thread.join();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.running = false;
}

void OrvaneDisableCollection() { GC_disable(); }
void OrvaneEnableCollection() { GC_enable(); }

extern "C" void orvane_gc_collect(void) { OrvaneCollect(); }
