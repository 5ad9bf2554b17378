/*
 * Checks monitors, threads and synchronization contexts against a running test runtime, using real
 * native threads. The handoff test passes numbers between two threads under one gate. The lock
 * test walks through re-entry, exclusion and the exceptions raised for misuse. The last test
 * starts a managed thread, then sends and posts through a context. Results written on another
 * thread are read only after a join or an event wait.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Monitor.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/ManualResetEvent.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/SynchronizationContext.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Thread.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using namespace System::Threading;

class ManagedMonitor : public ::testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
};

// A queue of one slot, handed from a producer to a consumer thread with Wait and Pulse.
struct Handoff
{
    OrvaneObject* gate = OrvaneNew<OrvaneObject>();
    int32_t value = 0;
    bool full = false;
};

TEST_F(ManagedMonitor, WaitAndPulseHandValuesBetweenTwoThreads)
{
    Handoff handoff;
    // Holds the gate for the whole exchange; it is freed after the last read of the gate below.
    const uint32_t keep = orvane_gchandle_new(handoff.gate, false);
    // Needs no lock of its own: the consumer alone writes it, and it is read after the join.
    int64_t sum = 0;
    std::thread consumer([&] {
        orvane_thread_attach(orvane_domain_get());
        for (int i = 0; i < 200; ++i)
        {
            MonitorScope lock(handoff.gate);
            // The flag is tested again after each wake, because waking does not prove that the
            // slot is full.
            while (!handoff.full)
                Monitor::Wait(handoff.gate);
            sum += handoff.value;
            handoff.full = false;
            Monitor::PulseAll(handoff.gate);
        }
    });
    // Both loops must run the same number of times, or one side would wait forever for a partner
    // that has finished.
    for (int i = 1; i <= 200; ++i)
    {
        MonitorScope lock(handoff.gate);
        while (handoff.full)
            Monitor::Wait(handoff.gate);
        handoff.value = i;
        handoff.full = true;
        Monitor::PulseAll(handoff.gate);
    }
    consumer.join();
    EXPECT_EQ(sum, 200 * 201 / 2);
    EXPECT_EQ(handoff.gate->monitor, 0u);       // no lock record outlives its use
    orvane_gchandle_free(keep);
}

TEST_F(ManagedMonitor, LocksAreReentrantExclusiveAndOwned)
{
    OrvaneObject* gate = OrvaneNew<OrvaneObject>();
    Monitor::Enter(gate);
    Monitor::Enter(gate);
    EXPECT_TRUE(Monitor::IsEntered(gate));
    // Starts as true so that the false expected below can come only from the other thread's
    // attempt.
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = Monitor::TryEnterTimeout(gate, 20); }).join();
    EXPECT_FALSE(otherGotIt);
    // Two enters need two exits; after the first one the lock is still held.
    Monitor::Exit(gate);
    Monitor::Exit(gate);
    EXPECT_FALSE(Monitor::IsEntered(gate));
    EXPECT_EQ(gate->monitor, 0u);       // a re-entered lock's record goes with its last exit
    std::thread([&] {
        otherGotIt = Monitor::TryEnter(gate);
        Monitor::Exit(gate);
    }).join();
    EXPECT_TRUE(otherGotIt);

    // This thread no longer owns the gate, so both Exit and Pulse must refuse.
    EXPECT_EQ(RaisedExceptionClass([&] { Monitor::Exit(gate); }), "System.Threading.SynchronizationLockException");
    EXPECT_EQ(RaisedExceptionClass([&] { Monitor::Pulse(gate); }), "System.Threading.SynchronizationLockException");
    EXPECT_EQ(RaisedExceptionClass([] { Monitor::Enter(nullptr); }), "System.ArgumentNullException");
    MonitorScope lock(gate);
    EXPECT_FALSE(Monitor::WaitTimeout(gate, 10));    // nobody pulses
    // A wait gives the lock up while it sleeps and takes it back before returning, even on a
    // timeout.
    EXPECT_TRUE(Monitor::IsEntered(gate));
}

void AddOne(OrvaneObject* state) { ++static_cast<OrvaneArrayOf<int32_t>*>(state)->Elements()[0]; }

void SetEvent(OrvaneObject* state) { static_cast<ManualResetEvent*>(state)->Set(); }

TEST_F(ManagedMonitor, ThreadsStartJoinAndCarryTheirContext)
{
    OrvaneArrayOf<int32_t>* counter = OrvaneNewArrayOf<int32_t>(1);
    struct Body
    {
        static void Run(OrvaneObject* state) { AddOne(state); }
    };
    Thread* thread = OrvaneNew<Thread>();
    Thread_ctorParameterized(thread, OrvaneNewDelegate<ParameterizedThreadStart>(nullptr, &Body::Run));
    // The id is given at construction, so it can be compared before the thread starts.
    EXPECT_NE(Thread_get_ManagedThreadId(thread), Thread_get_ManagedThreadId(Thread_get_CurrentThread()));
    Thread_StartWith(thread, counter);
    // The bound turns a hang into a failed test, and the join makes the counter readable here.
    EXPECT_TRUE(Thread_JoinTimeout(thread, 5000));
    EXPECT_FALSE(Thread_get_IsAlive(thread));
    EXPECT_EQ(counter->Elements()[0], 1);
    EXPECT_EQ(RaisedExceptionClass([&] { Thread_Start(thread); }), "System.Threading.ThreadStateException");

    // The base context sends at once and posts to a pool thread.
    SynchronizationContext* context = OrvaneNew<SynchronizationContext>();
    SynchronizationContext::SetSynchronizationContext(context);
    EXPECT_EQ(SynchronizationContext::get_Current(), context);
    // Send has run the callback by the time it returns, so the count goes from 1 to 2 without
    // waiting.
    context->Send(OrvaneNewDelegate<SendOrPostCallback>(nullptr, &AddOne), counter);
    EXPECT_EQ(counter->Elements()[0], 2);
    ManualResetEvent* done = OrvaneNew<ManualResetEvent>();
    done->ctor(false);
    // A zero timeout only polls. It shows that the later success comes from the posted call.
    EXPECT_FALSE(done->WaitOneTimeout(0));
    context->Post(OrvaneNewDelegate<SendOrPostCallback>(nullptr, &SetEvent), done);
    EXPECT_TRUE(done->WaitOneTimeout(5000));
    // Clears the context so that later tests on this thread start without one.
    SynchronizationContext::SetSynchronizationContext(nullptr);
    std::thread([] { EXPECT_EQ(SynchronizationContext::get_Current(), nullptr); }).join();
}
}
