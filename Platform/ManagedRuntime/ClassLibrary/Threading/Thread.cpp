/*
 * Runs managed threads on detached native threads and tracks their life in the _state field.
 * Starting moves a thread from unstarted to running, and RunStarted marks it stopped at its end.
 * Joins never touch the native thread: they wait on one condition variable shared by all threads,
 * under the mutex that guards the state. A thread object without a start delegate stands for an
 * attached thread, which the state checks treat separately.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace System::Threading
{
// Adds no data; it exists as a type of its own so that it can be raised and registered by class.
struct ThreadStateException : SystemException {};
}

namespace
{
using System::Threading::Thread;

// Guards every thread's _state change, so that Join can wait on one condition.
std::mutex s_StateMutex;
// Shared by the joiners of all threads, so each waiter tests its own thread's state when it wakes.
std::condition_variable s_ThreadEnded;

// Lets a method raise a null reference and use the object in one expression.
Thread* Checked(Thread* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self;
}

// Writing under the mutex means that a joiner cannot test the old state and then miss the
// notification.
void SetState(Thread* thread, int32_t state)
{
    std::lock_guard<std::mutex> lock(s_StateMutex);
    thread->_state = state;
    s_ThreadEnded.notify_all();
}

// The body of a started thread; its handle keeps the object alive until the thread has attached.
void RunStarted(uint32_t handle)
{
    Thread* thread = static_cast<Thread*>(orvane_gchandle_get_target(handle));
    // Must come before the handle is freed, since until then the handle is what holds the object.
    const bool attached = OrvaneAttachCurrentThreadAs(thread);
    orvane_gchandle_free(handle);
    if (attached)
    {
        // An exception leaving a std::thread function would end the process. The catch also makes
        // sure that the state change below is reached.
        OrvaneCatchManaged(nullptr, [&] {
            // Both constructors store into the same field, so the delegate's real class decides
            // the call. A plain ThreadStart ignores any argument given.
            if (OrvaneIsInstance(thread->_start, OrvaneClassOf<System::Threading::ParameterizedThreadStart>()))
                static_cast<System::Threading::ParameterizedThreadStart*>(thread->_start)->Invoke(thread->_startArgument);
            else
                static_cast<System::Threading::ThreadStart*>(thread->_start)->Invoke();
        });
    }
    // Runs even when attaching failed and the delegate was never called; otherwise joiners would
    // wait forever.
    SetState(thread, Thread::kStopped);
}

void StartThread(Thread* self, OrvaneObject* argument)
{
    {
        // The test and the change share one lock, so of two concurrent starts only one passes and
        // the other raises.
        std::lock_guard<std::mutex> lock(s_StateMutex);
        if (Checked(self)->_state != Thread::kUnstarted)
            System::RaiseNew<System::Threading::ThreadStateException>("Thread is running or terminated; it cannot restart.");
        // Set before the native thread exists, so a Join right after Start finds a running thread
        // and not an unstarted one.
        self->_state = Thread::kRunning;
    }
    // Stored before the thread is created, so the new thread is sure to see it.
    self->_startArgument = argument;
    const uint32_t handle = orvane_gchandle_new(self, false);
    try
    {
        // Detached because nobody joins the native thread; its end is announced through the state.
        std::thread(RunStarted, handle).detach();
    }
    catch (const std::system_error&)
    {
        // RunStarted will not run, so its duty to free the handle falls here. The state goes back
        // to unstarted, which allows another try.
        orvane_gchandle_free(handle);
        SetState(self, Thread::kUnstarted);
        OrvaneRaiseOutOfMemory();
    }
}

// A null delegate is refused before anything is stored, because a null _start would mark the
// object as an attached thread.
void Construct(Thread* self, OrvaneDelegate* start)
{
    if (start == nullptr)
        OrvaneRaiseArgumentNull("start");
    self->_start = start;
    self->managedThreadId = OrvaneNextManagedThreadId();
}

OrvaneString* Thread_get_Name(Thread* self) { return Checked(self)->_name; }
void Thread_set_Name(Thread* self, OrvaneString* name) { Checked(self)->_name = name; }
bool Thread_get_IsBackground(Thread* self) { return Checked(self)->_isBackground; }
void Thread_set_IsBackground(Thread* self, bool value) { Checked(self)->_isBackground = value; }
}

namespace System::Threading
{
void ThreadStart::Invoke() { OrvaneDelegateInvoke<void>(this); }
void ParameterizedThreadStart::Invoke(OrvaneObject* state) { OrvaneDelegateInvoke<void>(this, state); }

void Thread_ctor(Thread* self, ThreadStart* start) { Construct(self, start); }
void Thread_ctorParameterized(Thread* self, ParameterizedThreadStart* start) { Construct(self, start); }

Thread* Thread_get_CurrentThread() { return OrvaneAttachCurrentThread(); }
int32_t Thread_get_ManagedThreadId(Thread* self) { return Checked(self)->managedThreadId; }

// A ParameterizedThreadStart started this way receives null.
void Thread_Start(Thread* self) { StartThread(self, nullptr); }
void Thread_StartWith(Thread* self, OrvaneObject* argument) { StartThread(self, argument); }

void Thread_Join(Thread* self) { Thread_JoinTimeout(self, -1); }

// The timeout is checked before the lock is taken. A timeout of 0 only reports whether the thread
// has ended.
bool Thread_JoinTimeout(Thread* self, int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < -1)
        RaiseArgumentOutOfRange("millisecondsTimeout", "Timeout value must be non-negative or -1.");
    // A unique_lock, since waiting has to release the mutex to let SetState in.
    std::unique_lock<std::mutex> lock(s_StateMutex);
    if (Checked(self)->_state == Thread::kUnstarted && self->_start != nullptr)
        RaiseNew<ThreadStateException>("Thread has not been started.");
    // RunStarted never marks an attached thread as stopped, so the missing delegate satisfies the
    // condition at once and such a join returns true.
    auto ended = [self] { return self->_state == Thread::kStopped || self->_start == nullptr; };
    // After the range check, only -1 is negative here.
    if (millisecondsTimeout < 0)
    {
        s_ThreadEnded.wait(lock, ended);
        return true;
    }
    // Returns the condition's value at the end of the wait, so a thread that stops right at the
    // deadline still counts as ended.
    return s_ThreadEnded.wait_for(lock, std::chrono::milliseconds(millisecondsTimeout), ended);
}

// False both before the start and after the end.
bool Thread_get_IsAlive(Thread* self)
{
    std::lock_guard<std::mutex> lock(s_StateMutex);
    // An attached thread (no start delegate) is alive as long as anyone can ask.
    return Checked(self)->_state == Thread::kRunning || self->_start == nullptr;
}

void Thread_Sleep(int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < -1)
        RaiseArgumentOutOfRange("millisecondsTimeout", "Number must be either non-negative and less than or equal to Int32.MaxValue or -1.");
    if (millisecondsTimeout == 0)
        std::this_thread::yield();
    else if (millisecondsTimeout < 0)
    {
        // Sleeps a day at a time without end, as sleep_for has no value that means forever.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(millisecondsTimeout));
}
}

ORVANE_CLASS(OrvaneThread, "System.Threading", "Thread", "mscorlib.dll", System::Object)
{
    using namespace System::Threading;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(managedThreadId, kOrvaneFieldPrivate);
    ORVANE_FIELD(_state, kOrvaneFieldPrivate);
    ORVANE_FIELD(_start, kOrvaneFieldPrivate);
    ORVANE_FIELD(_startArgument, kOrvaneFieldPrivate);
    ORVANE_FIELD(_name, kOrvaneFieldPrivate);
    ORVANE_FIELD(_synchronizationContext, kOrvaneFieldPrivate);
    ORVANE_FIELD(_isBackground, kOrvaneFieldPrivate);
    // The two constructors share one managed name and differ in the delegate type they take; Start
    // and Join are paired in the same way.
    ORVANE_METHOD(".ctor", &Thread_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Thread_ctorParameterized, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CurrentThread", &Thread_get_CurrentThread, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ManagedThreadId", &Thread_get_ManagedThreadId, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Name", &Thread_get_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Name", &Thread_set_Name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsBackground", &Thread_get_IsBackground, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_IsBackground", &Thread_set_IsBackground, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsAlive", &Thread_get_IsAlive, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Start", &Thread_Start, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Start", &Thread_StartWith, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Join", &Thread_Join, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Join", &Thread_JoinTimeout, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Sleep", &Thread_Sleep, kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Threading::ThreadStart, "System.Threading", "ThreadStart", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Threading::ThreadStart::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

// RunStarted compares the start delegate with this class to decide whether to pass the argument.
ORVANE_CLASS(System::Threading::ParameterizedThreadStart, "System.Threading", "ParameterizedThreadStart", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Threading::ParameterizedThreadStart::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Threading::ThreadStateException, "System.Threading", "ThreadStateException", "mscorlib.dll", System::SystemException) {}
