/*
 * Checks which managed objects a forced collection keeps, which it finalizes, and that a running
 * thread can be stopped repeatedly. The object tests tag each object with a fresh id and later ask
 * by that id whether its finalizer ran, so no pointer has to be kept just for the check. Garbage
 * is made on a short-lived thread, then collections and finalizer waits alternate, so the
 * expectations need no sleeps. The signal test instead compares a computing thread's signal mask
 * before and after collections.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Memory/OrvaneGCAllocator.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using Game::Tracked;

// The counter is unsynchronised, so tests draw their ids on the test thread before starting
// another. The first id is 1001.
int32_t NextID()
{
    static int32_t id = 1000;
    return ++id;
}

// Runs `work` on an attached thread that then exits, so no scanned stack still points at what it made.
template<class Work>
void OnFinishedThread(Work&& work)
{
    std::thread thread([&] {
        orvane_thread_attach(orvane_domain_get());
        work();
    });
    // Joining here keeps the by-reference captures valid and makes everything `work` wrote visible
    // to the caller.
    thread.join();
}

void CollectAndFinalize()
{
    // Collecting comes first because the wait covers only finalizers already queued. The second
    // pass picks up objects that became unreachable during the first, for instance when a
    // finalizer dropped a reference.
    for (int pass = 0; pass < 2; ++pass)
    {
        orvane_gc_collect();
        OrvaneWaitForPendingFinalizers();
    }
}

// The first MoveNext stops at the null yield with the object held in the coroutine frame; the
// second hands it out.
OrvaneCoroutine HoldAcrossYield(int32_t id)
{
    Tracked* local = Tracked::New(id);
    co_yield nullptr;
    co_yield local;
}

OrvaneObject* s_Unhandled = nullptr;
void RecordUnhandled(OrvaneObject*, System::UnhandledExceptionEventArgs* arguments) { s_Unhandled = arguments->get_ExceptionObject(); }

class OrvaneCollectorTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
};

TEST_F(OrvaneCollectorTests, UnreachableObject_IsFinalizedOnTheFinalizerThread)
{
    const int32_t id = NextID();
    OnFinishedThread([&] { Tracked::New(id); });
    CollectAndFinalize();
    EXPECT_TRUE(Tracked::WasFinalized(id));
    // Finalizers are invoked on demand, so the collecting thread only queues them and a different
    // thread must have run this one.
    EXPECT_NE(Tracked::LastFinalizerThread(), std::this_thread::get_id());
}

TEST_F(OrvaneCollectorTests, ObjectsHeldByAnyRoot_SurviveACollection)
{
    const int32_t onStackID = NextID();
    const int32_t handleID = NextID();
    const int32_t staticID = NextID();
    const int32_t vectorID = NextID();
    const int32_t frameID = NextID();
    Tracked* onStack = Tracked::New(onStackID);
    uint32_t handle = 0;
    // The container itself sits on the native heap; its element buffer comes from the collector's
    // uncollectable memory, which is what keeps the element alive.
    auto* vector = new std::vector<OrvaneObject*, OrvaneGCAllocator<OrvaneObject*>>();
    System::Collections::IEnumerator* routine = nullptr;
    OnFinishedThread([&] {
        handle = orvane_gchandle_new(Tracked::New(handleID), true);
        Tracked::s_Held = Tracked::New(staticID);
        vector->push_back(Tracked::New(vectorID));
        routine = HoldAcrossYield(frameID);
        routine->MoveNext();
    });
    CollectAndFinalize();
    for (int32_t id : { onStackID, handleID, staticID, vectorID, frameID })
        EXPECT_FALSE(Tracked::WasFinalized(id)) << id;
    EXPECT_EQ(static_cast<Tracked*>(orvane_gchandle_get_target(handle))->id, handleID);
    EXPECT_EQ(static_cast<Tracked*>((*vector)[0])->id, vectorID);
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(static_cast<Tracked*>(routine->get_Current())->id, frameID);
    EXPECT_EQ(onStack->id, onStackID);
    orvane_gchandle_free(handle);
    Tracked::s_Held = nullptr;
    delete vector;
    // This late use keeps the stack reference live across the collection.
    System::GC::KeepAlive(onStack);
}

TEST_F(OrvaneCollectorTests, AttachedWorkerStackReferences_Survive)
{
    const int32_t id = NextID();
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by `mutex`: 1 means the worker holds its object, 2 means the collections are over.
    int stage = 0;
    bool survived = false;
    std::thread worker([&] {
        orvane_thread_attach(orvane_domain_get());
        Tracked* held = Tracked::New(id);
        std::unique_lock<std::mutex> lock(mutex);
        stage = 1;
        changed.notify_all();
        // The wait releases the mutex, so the worker is parked with the reference on its stack
        // while the test thread collects.
        changed.wait(lock, [&] { return stage == 2; });
        survived = held->id == id && !Tracked::WasFinalized(id);
        System::GC::KeepAlive(held);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    CollectAndFinalize();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
        changed.notify_all();
    }
    worker.join();
    EXPECT_TRUE(survived);
    EXPECT_NE(orvane_thread_current(), nullptr);
}

// The signals the calling thread blocks.
sigset_t BlockedSignals()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    // With a null new set the call changes nothing and only reports the current mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    return blocked;
}

bool SameSignals(const sigset_t& first, const sigset_t& second)
{
    for (int signal = 1; signal < NSIG; ++signal)
    {
        if (sigismember(&first, signal) != sigismember(&second, signal))
            return false;
    }
    return true;
}

// Stands in for a registered engine thread at work: it computes in stretches with no call in
// between, and after each looks whether it still blocks only the signals it started with, so
// that the collector's stop signal can still reach it.
struct ComputingThread
{
    std::atomic<bool> stop = false;
    std::atomic<int> rounds = 0;
    std::atomic<int> roundsWithSignalsBlocked = 0;

    void Run()
    {
        OrvaneRegisterCurrentThread();
        // Read after registration, so any mask change made by registering belongs to the baseline.
        const sigset_t initial = BlockedSignals();
        // Volatile keeps the compiler from folding the summing loop away.
        volatile uint64_t sink = 0;
        while (!stop.load(std::memory_order_relaxed))
        {
            for (uint64_t step = 0; step < 200000; ++step)
                sink = sink + step;
            // Checked before `rounds` goes up, so whoever sees a round counted also sees its
            // result.
            if (!SameSignals(BlockedSignals(), initial))
                roundsWithSignalsBlocked.fetch_add(1);
            rounds.fetch_add(1);
        }
    }

    // Whether the thread finished `more` rounds within a bound far beyond any normal wait.
    bool WaitForRounds(int more)
    {
        // Relative to the count now: at 7 rounds, asking for 2 more waits for 9.
        const int target = rounds.load() + more;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (rounds.load() < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
};

// A registered thread that a collection stops in the middle of its work, away from any blocking
// call, comes out of the stop blocking what it blocked before, so every later collection can stop
// it too (otherwise the collector waits for it in vain and aborts).
TEST_F(OrvaneCollectorTests, ThreadStoppedWhileComputing_CanBeStoppedAgain)
{
    ComputingThread computing;
    std::thread worker([&] { computing.Run(); });
    // One finished round proves the worker is registered before the first collection. A failed
    // wait must not return early, since destroying a joinable std::thread terminates the process.
    EXPECT_TRUE(computing.WaitForRounds(1));
    // Ends at the first blocked round, because another collection could then wait for the worker
    // in vain.
    for (int collection = 0; collection < 5 && computing.roundsWithSignalsBlocked.load() == 0; ++collection)
    {
        orvane_gc_collect();
        // Two rounds, because the one in progress may have passed its mask check before the stop;
        // the next one checks after it.
        EXPECT_TRUE(computing.WaitForRounds(2)) << "collection " << collection;
    }
    computing.stop.store(true);
    worker.join();
    EXPECT_EQ(computing.roundsWithSignalsBlocked.load(), 0);
}

TEST_F(OrvaneCollectorTests, SuppressFinalize_KeepsTheFinalizerFromRunning)
{
    const int32_t id = NextID();
    OnFinishedThread([&] { System::GC::SuppressFinalize(Tracked::New(id)); });
    CollectAndFinalize();
    EXPECT_FALSE(Tracked::WasFinalized(id));
}

TEST_F(OrvaneCollectorTests, ThrowingFinalizer_StillRunsTheBaseAndReportsTheException)
{
    System::AppDomain* domain = System::AppDomain::get_CurrentDomain();
    ASSERT_NE(domain, nullptr);
    auto* handler = OrvaneNewDelegate<System::UnhandledExceptionEventHandler>(nullptr, &RecordUnhandled);
    domain->add_UnhandledException(handler);
    s_Unhandled = nullptr;
    const int32_t id = NextID();
    OnFinishedThread([&] {
        auto* throwing = OrvaneNew<Game::ThrowingTracked>();
        // The derived finalizer's exception is caught and reported, then the walk reaches the base
        // finalizer, which records this id.
        throwing->id = id;
    });
    CollectAndFinalize();
    // Removed only after the wait, since the report is raised while the finalizers run.
    domain->remove_UnhandledException(handler);
    EXPECT_TRUE(Tracked::WasFinalized(id));
    ASSERT_NE(s_Unhandled, nullptr);
    EXPECT_EQ(OrvaneDescribeException(s_Unhandled), "System.ArgumentException: finalizer failure");
    // No handler may stay behind to receive exceptions from later tests.
    EXPECT_EQ(System::AppDomain::UnhandledException, nullptr);
}
}
