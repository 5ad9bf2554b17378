/*
 * Runs coroutines on a script behaviour under a hand-moved clock and checks the order in which
 * their bodies execute through a shared text journal. Starting a body runs it up to its first
 * yield; a later frame, a finished operation or another coroutine then takes it further. The
 * fixture puts its own time and delayed-call managers into the global slots, and a test has to
 * advance the time before a delayed-call step can resume a waiting body. The later tests reach the
 * same engine code through the managed behaviour's members, where argument checks and raised
 * exceptions come into play.
 */
#include "Runtime/Mono/Coroutine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/iOS/System/Uptime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Loading/AsyncOperation.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace CoroutineScripts
{
typedef std::vector<std::string> Entries;

// The list is built on first use and handed out by reference, so the bodies, the managed methods
// and the tests all work on one journal; SetUp empties it for each test.
Entries& Journal()
{
    static Entries journal;
    return journal;
}

void Note(const char* label, const std::string& what)
{
    Journal().push_back(std::string(label) + ":" + what);
}

// Notes label:0, label:1 ... before each of count null yields, then label:end.
OrvaneCoroutine Steps(const char* label, int count)
{
    // With count 2 the body needs three steps: "0" and a yield, "1" and a yield, then "end". With
    // count 0 it reaches "end" in its first step and never suspends.
    for (int step = 0; step < count; ++step)
    {
        Note(label, std::to_string(step));
        co_yield nullptr;
    }
    Note(label, "end");
}

// The yielded value decides what the engine waits for, so "after" in the journal proves that this
// particular wait was resumed.
OrvaneCoroutine YieldOnce(const char* label, OrvaneObject* value)
{
    Note(label, "before");
    co_yield value;
    Note(label, "after");
}

OrvaneCoroutine FailAtOnce()
{
    Note("fail", "step");
    OrvaneRaiseArgument("step failed");
    // This statement makes the function a coroutine, so the exception is raised by the first step
    // and not by the call that creates the body.
    co_return;
}

// The script side of the tests. Ticker and Walk hand back an enumerator for the engine to run,
// while the other methods do their work inside the call, which lets a test tell the two kinds
// apart.
struct Runner : VorelEngine::MonoBehaviour
{
    System::Collections::IEnumerator* Ticker() { return Steps("ticker", 3); }
    System::Collections::IEnumerator* Walk(OrvaneObject* waitFor) { return YieldOnce("walk", waitFor); }
    void Plain() { Note("plain", "called"); }
    void Remember(OrvaneString* text) { Note("remember", OrvaneStringToUTF8(text)); }
    static void Shared() { Note("shared", "called"); }
};
}

// The engine finds these methods by the strings given here, so the names passed to starts, stops
// and invokes must match them. Shared is registered as static so that an instance-only lookup has
// something to pass over.
ORVANE_CLASS(CoroutineScripts::Runner, "CoroutineScripts", "Runner", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Ticker", &CoroutineScripts::Runner::Ticker, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Walk", &CoroutineScripts::Runner::Walk, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Plain", &CoroutineScripts::Runner::Plain, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Remember", &CoroutineScripts::Runner::Remember, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Shared", &CoroutineScripts::Runner::Shared, kOrvaneStatic, kOrvaneNotVirtual);
}

namespace
{
using CoroutineScripts::Entries;
using CoroutineScripts::Journal;

// Finishes when the test says so.
struct TestOperation : AsyncOperation
{
    explicit TestOperation(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    // Setting this does not resume a waiting coroutine; the tests set it and then call
    // InvokeCompletionEvent, which does.
    bool done = false;
};

ScriptingObjectPtr AsScripting(OrvaneObject* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// Takes a temporary body and returns its enumerator, which callers go on using after the temporary
// is gone.
ScriptingObjectPtr AsScripting(const OrvaneCoroutine& body)
{
    return AsScripting(body.Enumerator());
}

// A script behaviour on an active game object, a time manager on a held clock and a
// delayed-call manager; frames are moved by hand.
class CoroutineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        HoldUptime();
        // The slots are global, so their earlier managers are kept here and put back by TearDown.
        m_PreviousTime = GetManagerFromContext(kTimeManagerSlot);
        m_PreviousCalls = GetManagerFromContext(kDelayedCallManagerSlot);
        m_Time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Calls = static_cast<DelayedCallManager*>(Object::Produce(&DelayedCallManager::s_TypeRecord, &DelayedCallManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kTimeManagerSlot, m_Time);
        SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
        // Large enough for the longest frame used here, the 100 second steps of the NaN wait.
        m_Time->SetMaximumDeltaTime(100.0f);
        m_Time->Restart(true);
        // Two frames pass before anything starts, so every test begins with a running clock that
        // already has a previous frame.
        NextFrame(0.0);
        NextFrame(0.1);

        m_GameObject = MakeGameObject("Runner");
        m_Behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // The script instance is created from the registered Runner class before the component
        // joins the game object; without it there would be no managed methods to start by name.
        m_Behaviour->CreateScriptInstance(FindScriptingClass(kTestScriptImage, "CoroutineScripts", "Runner"), nullptr, nullptr);
        m_GameObject->AddComponentPairNoAwake(m_Behaviour);
    }

    void TearDown() override
    {
        // A test that destroys the game object itself sets this pointer to null, and the behaviour
        // has gone with it, so neither may be touched again.
        if (m_GameObject != nullptr)
        {
            StopAllCoroutines(*m_Behaviour);
            DestroyObjectImmediate(m_GameObject);
        }
        // The wrappers here own no reference to their operation, so their finalizers must find none.
        for (ScriptingGCHandle& handle : m_OperationWrappers)
        {
            // The field has to be cleared while the strong handle still holds the wrapper; after
            // the release the collector may take the wrapper at any time.
            reinterpret_cast<VorelEngine::AsyncOperation*>(GetScriptingGCHandleTarget(handle))->m_NativeOperation = nullptr;
            GCHandle::Release(handle);
        }
        // Gives up the reference each operation has had since MakeOperation. The coroutines were
        // stopped above, so none still waits on an operation here.
        for (TestOperation* operation : m_Operations)
            operation->Release();
        // The managers go after the game object, because destroying a behaviour cancels its
        // resumptions in the delayed-call manager.
        Object::DestroySingleObject(m_Calls);
        Object::DestroySingleObject(m_Time);
        SetManagerInContext(kTimeManagerSlot, m_PreviousTime);
        SetManagerInContext(kDelayedCallManagerSlot, m_PreviousCalls);
        ReleaseUptime();
    }

    // Moves the clock and the frame but runs no delayed calls, for tests that pick the step
    // themselves.
    void NextFrame(double seconds)
    {
        AdvanceHeldUptime(seconds);
        m_Time->Update();
    }

    // The next frame's Update-time delayed-call step.
    void Frame(double seconds = 0.1)
    {
        // The time must move first: a resumption scheduled in the current frame is not due until
        // the next one, so the other order would resume bodies one frame late.
        NextFrame(seconds);
        m_Calls->Update(kDelayedDynamicStep);
    }

    Coroutine* Start(ScriptingObjectPtr enumerator)
    {
        Coroutine* record = nullptr;
        // The record is an output of the start and stays null if nothing is written to it. A fatal
        // assertion cannot be used in a function that returns a value, so a failed start is
        // reported and the test goes on.
        EXPECT_TRUE(StartCoroutine(*m_Behaviour, enumerator, nullptr, &record));
        return record;
    }

    size_t ListedCount()
    {
        size_t count = 0;
        // The list is circular and its head is no coroutine: an empty list has head.next pointing
        // back at the head, which gives 0. Nested coroutines have elements of their own and are
        // counted too.
        ListElement& head = m_Behaviour->GetCoroutineList();
        for (ListElement* element = head.next; element != &head; element = element->next)
            ++count;
        return count;
    }

    static ScriptingObjectPtr MakeObject(uint32_t slot) { return CreateScriptingObject(GetCoreScriptingClasses().Class(slot)); }

    static ScriptingObjectPtr MakeWaitForSeconds(float seconds)
    {
        ScriptingObjectPtr wait = MakeObject(kCoreWaitForSeconds);
        // Creating the object does not set its delay, so the managed constructor is called by
        // hand.
        reinterpret_cast<VorelEngine::WaitForSeconds*>(wait)->ctor(seconds);
        return wait;
    }

    // An unfinished operation and its managed wrapper.
    ScriptingObjectPtr MakeOperation(TestOperation*& operation)
    {
        // The test holds one reference, which is why a count of 1 later shows that the coroutine
        // has dropped its own.
        operation = NewObjectWithLabel<TestOperation>(kMemDefault, kMemDefault);
        m_Operations.push_back(operation);
        ScriptingObjectPtr wrapper = MakeObject(kCoreAsyncOperation);
        reinterpret_cast<VorelEngine::AsyncOperation*>(wrapper)->m_NativeOperation = operation;
        m_OperationWrappers.emplace_back();
        // The tests otherwise keep just raw pointers to the wrapper, so a strong handle holds it
        // until TearDown has cleared its operation field.
        GCHandle::AcquireStrong(m_OperationWrappers.back(), wrapper);
        return wrapper;
    }

    // What the managed Coroutine's finalizer does, ahead of the collector, which then finds the
    // wrapper without a record.
    static void FinalizeManaged(ScriptingObjectPtr managed)
    {
        auto* wrapper = reinterpret_cast<VorelEngine::Coroutine*>(managed);
        // The record is read before the field is cleared, since the cleanup needs it and the
        // wrapper must not lead to it a second time. The record is settled later, by
        // ApplyFinalizedCoroutines or by the next delayed-call step.
        Coroutine* record = static_cast<Coroutine*>(wrapper->m_NativeCoroutine);
        wrapper->m_NativeCoroutine = nullptr;
        Coroutine::CleanupCoroutineGC(record);
    }

    // Being a member, it is built before SetUp and destroyed after TearDown, so managed objects
    // can be used in both.
    ScopedFixtureMonoManager m_Manager;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Object* m_PreviousTime = nullptr;
    Object* m_PreviousCalls = nullptr;
    GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    std::vector<TestOperation*> m_Operations;
    std::vector<ScriptingGCHandle> m_OperationWrappers;  // kept until the end of the test
};

// Steps("a", 2) writes "a:0" inside the start, "a:1" in the next frame and "a:end" in the one
// after. Once it has ended, neither a listed record nor a scheduled resumption may remain.
TEST_F(CoroutineTest, NullYieldResumesInTheNextFramesDynamicStepOnly)
{
    ASSERT_NE(Start(AsScripting(CoroutineScripts::Steps("a", 2))), nullptr);
    EXPECT_EQ(Journal(), (Entries { "a:0" }));
    // The clock has not moved, so running the steps again must leave the body at its first yield.
    m_Calls->Update(kDelayedDynamicStep);
    m_Calls->Update(kDelayedFixedStep);
    EXPECT_EQ(Journal(), (Entries { "a:0" })) << "same frame";

    Frame();
    EXPECT_EQ(Journal(), (Entries { "a:0", "a:1" }));
    Frame();
    EXPECT_EQ(Journal(), (Entries { "a:0", "a:1", "a:end" }));
    EXPECT_EQ(ListedCount(), 0u);
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
}

// A 0.5 second wait is still pending at 0.3 seconds and over at 0.6, so the second frame resumes
// it.
TEST_F(CoroutineTest, WaitForSecondsResumesOnceTheDelayHasPassedAndNaNNeverResumes)
{
    Start(AsScripting(CoroutineScripts::YieldOnce("wait", reinterpret_cast<OrvaneObject*>(MakeWaitForSeconds(0.5f)))));
    Frame(0.3);
    EXPECT_EQ(Journal(), (Entries { "wait:before" }));
    Frame(0.3);
    EXPECT_EQ(Journal(), (Entries { "wait:before", "wait:after" }));

    Journal().clear();
    // The capture has to exist before the start, because the message is written while the yielded
    // wait is being examined.
    ConsoleCapture console;
    Start(AsScripting(CoroutineScripts::YieldOnce("nan", reinterpret_cast<OrvaneObject*>(MakeWaitForSeconds(std::nanf(""))))));
    EXPECT_TRUE(console.Contains("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."));
    // Five frames of 100 seconds pass 500 seconds without bringing the NaN wait to its end.
    for (int frame = 0; frame < 5; ++frame)
        Frame(100.0);
    EXPECT_EQ(Journal(), (Entries { "nan:before" }));
}

TEST_F(CoroutineTest, FixedAndEndOfFrameWaitsRunInTheirOwnSteps)
{
    const struct
    {
        uint32_t slot;
        int32_t step;
    } cases[] = { { kCoreWaitForFixedUpdate, kDelayedFixedStep }, { kCoreWaitForEndOfFrame, kDelayedEndOfFrame } };
    // Each wait is first offered the dynamic step, which must leave it alone, and then its own
    // step in the following frame.
    for (const auto& test : cases)
    {
        Journal().clear();
        Start(AsScripting(CoroutineScripts::YieldOnce("wait", reinterpret_cast<OrvaneObject*>(MakeObject(test.slot)))));
        m_Calls->Update(kDelayedDynamicStep);
        EXPECT_EQ(Journal(), (Entries { "wait:before" })) << test.step;
        // Frame would run the dynamic step as well; moving just the time leaves the step under
        // test as the sole one in this frame.
        NextFrame(0.1);
        m_Calls->Update(test.step);
        EXPECT_EQ(Journal(), (Entries { "wait:before", "wait:after" })) << test.step;
    }
}

TEST_F(CoroutineTest, YieldedEnumeratorRunsNestedAndResumesItsWaiterWhenDone)
{
    // The start goes through both bodies: the outer one yields the inner enumerator, which is
    // started at once and reaches its own yield before the call returns. Both are then suspended
    // and listed, hence the count of 2.
    Start(AsScripting(CoroutineScripts::YieldOnce("outer", CoroutineScripts::Steps("inner", 1).Enumerator())));
    EXPECT_EQ(Journal(), (Entries { "outer:before", "inner:0" }));
    EXPECT_EQ(ListedCount(), 2u);
    // The inner body ends in this frame and its waiter continues in the same step, without waiting
    // for another frame.
    Frame();
    EXPECT_EQ(Journal(), (Entries { "outer:before", "inner:0", "inner:end", "outer:after" }));
    EXPECT_EQ(ListedCount(), 0u);
}

// The waiter is never resumed, as "outer:after" is missing after three frames, yet it does not
// stay in the list either: the count falls to 0.
TEST_F(CoroutineTest, NestedEnumeratorWhoseFirstStepThrowsLeavesItsWaiterSuspended)
{
    ConsoleCapture console;
    Start(AsScripting(CoroutineScripts::YieldOnce("outer", CoroutineScripts::FailAtOnce().Enumerator())));
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(Journal(), (Entries { "outer:before", "fail:step" }));
    EXPECT_FALSE(console.Text().empty()) << "the exception is logged";
    EXPECT_EQ(ListedCount(), 0u);
}

TEST_F(CoroutineTest, WaitingOnACoroutineResumesOneWaiterAndRefusesASecond)
{
    // The managed start is used because the tests need an object that other coroutines can yield.
    ScriptingObjectPtr awaited = StartCoroutineManaged2(*m_Behaviour, AsScripting(CoroutineScripts::Steps("awaited", 1)));
    ASSERT_NE(awaited, nullptr);
    Start(AsScripting(CoroutineScripts::YieldOnce("first", reinterpret_cast<OrvaneObject*>(awaited))));
    ConsoleCapture console;
    // The second waiter is refused with a message and stays suspended: the journal below has
    // "first:after" but no "second:after", even two frames later.
    Start(AsScripting(CoroutineScripts::YieldOnce("second", reinterpret_cast<OrvaneObject*>(awaited))));
    EXPECT_TRUE(console.Contains("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"));

    Frame();
    Frame();
    EXPECT_EQ(Journal(), (Entries { "awaited:0", "first:before", "second:before", "awaited:end", "first:after" }));

    // Finished, but kept for its managed object: a later waiter goes on in the same step.
    EXPECT_NE(GetCoroutineFromManaged(awaited)->m_DoneRunning, 0);
    Journal().clear();
    // Yielding a coroutine that is already done does not suspend, so both entries are written
    // inside the start.
    Start(AsScripting(CoroutineScripts::YieldOnce("late", reinterpret_cast<OrvaneObject*>(awaited))));
    EXPECT_EQ(Journal(), (Entries { "late:before", "late:after" }));

    // The managed object still refers to the finished record, so the test lets go of it by hand
    // and settles it at once, as no further frame runs here.
    FinalizeManaged(awaited);
    ApplyFinalizedCoroutines();
}

TEST_F(CoroutineTest, AsyncOperationResumesItsCoroutineOnCompletion)
{
    TestOperation* operation = nullptr;
    ScriptingObjectPtr wrapper = MakeOperation(operation);
    Start(AsScripting(CoroutineScripts::YieldOnce("first", reinterpret_cast<OrvaneObject*>(wrapper))));
    EXPECT_TRUE(operation->HasCoroutineCallback());

    ConsoleCapture console;
    // Unlike a second waiter on a coroutine, a second waiter on an operation is not left hanging:
    // after the message it is treated like a null yield and goes on in the next frame.
    Start(AsScripting(CoroutineScripts::YieldOnce("second", reinterpret_cast<OrvaneObject*>(wrapper))));
    EXPECT_TRUE(console.Contains("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once."));
    Frame();
    EXPECT_EQ(Journal(), (Entries { "first:before", "second:before", "second:after" }));

    // The operation must report itself done before the event is sent. The coroutine then resumes
    // inside the call, with no frame in between.
    operation->done = true;
    operation->InvokeCompletionEvent();
    EXPECT_EQ(Journal(), (Entries { "first:before", "second:before", "second:after", "first:after" }));
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(ListedCount(), 0u);
    EXPECT_EQ(operation->GetRefCount(), 1) << "the coroutine let go of the operation";
}

TEST_F(CoroutineTest, StoppingDetachesFromTheOperationAndCancelsResumptions)
{
    TestOperation* operation = nullptr;
    ScriptingObjectPtr wrapper = MakeOperation(operation);
    Coroutine* waiting = Start(AsScripting(CoroutineScripts::YieldOnce("op", reinterpret_cast<OrvaneObject*>(wrapper))));
    // Five yields leave this body waiting on a delayed resumption, so the test has one coroutine
    // of each kind to stop.
    ScriptingObjectPtr ticking = StartCoroutineManaged2(*m_Behaviour, AsScripting(CoroutineScripts::Steps("tick", 5)));

    // Stopping must take the callback off the operation and return its reference, so that the
    // completion sent below finds nobody to resume.
    StopCoroutineManaged(*m_Behaviour, waiting);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->done = true;
    operation->InvokeCompletionEvent();

    StopCoroutineManaged(*m_Behaviour, GetCoroutineFromManaged(ticking));
    Frame();
    EXPECT_EQ(Journal(), (Entries { "op:before", "tick:0" }));
    EXPECT_EQ(ListedCount(), 0u);
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
    FinalizeManaged(ticking);
    Frame();  // the delayed-call step settles the finalized record
}

TEST_F(CoroutineTest, StopByNameAndStopAllEndPendingCoroutines)
{
    ASSERT_NE(StartCoroutineByName(*m_Behaviour, "Ticker", nullptr), nullptr);
    ASSERT_NE(StartCoroutineByName(*m_Behaviour, "Ticker", nullptr), nullptr);
    Start(AsScripting(CoroutineScripts::Steps("other", 3)));
    ScriptingObjectPtr enumerator = AsScripting(CoroutineScripts::Steps("byEnumerator", 3));
    Start(enumerator);
    EXPECT_EQ(ListedCount(), 4u);

    // One stop ends both tickers, 4 down to 2, because both wait on delayed resumptions. The
    // coroutines started from an enumerator do not match the name.
    StopCoroutine(*m_Behaviour, "Ticker");
    EXPECT_EQ(ListedCount(), 2u);
    // The same enumerator object identifies its coroutine here, which takes the count from 2 to 1.
    StopCoroutineFromEnumeratorManaged(*m_Behaviour, enumerator);
    EXPECT_EQ(ListedCount(), 1u);
    StopAllCoroutines(*m_Behaviour);
    EXPECT_EQ(ListedCount(), 0u);
    Frame();
    // The frame after the stops adds nothing: each body shows its first step alone.
    EXPECT_EQ(Journal(), (Entries { "ticker:0", "ticker:0", "other:0", "byEnumerator:0" }));
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
}

// A stop by name does two things: it removes the oldest coroutine of that name and cancels the
// pending delayed resumptions of all of them. The walks have no delayed resumption, so one
// survives; the tickers have, so both go.
TEST_F(CoroutineTest, StopByNameRemovesTheOldestAndCancelsTheResumptionsOfAllOfThatName)
{
    TestOperation* first = nullptr;
    TestOperation* second = nullptr;
    ScriptingObjectPtr firstWrapper = MakeOperation(first);
    ScriptingObjectPtr secondWrapper = MakeOperation(second);
    ASSERT_NE(StartCoroutineByName(*m_Behaviour, "Walk", firstWrapper), nullptr);
    ASSERT_NE(StartCoroutineByName(*m_Behaviour, "Walk", secondWrapper), nullptr);
    ASSERT_NE(StartCoroutineByName(*m_Behaviour, "Ticker", nullptr), nullptr);
    ASSERT_NE(StartCoroutineByName(*m_Behaviour, "Ticker", nullptr), nullptr);
    EXPECT_EQ(ListedCount(), 4u);

    // Waiting on operations, the two walks have no pending resumption to cancel.
    StopCoroutine(*m_Behaviour, "Walk");
    EXPECT_EQ(ListedCount(), 3u);
    EXPECT_FALSE(first->HasCoroutineCallback()) << "the oldest is stopped";
    EXPECT_TRUE(second->HasCoroutineCallback());
    // Both operations finish, but "walk:after" appears once, from the second walk, whose callback
    // was left in place. That walk ends, which leaves the two tickers listed.
    first->done = second->done = true;
    first->InvokeCompletionEvent();
    second->InvokeCompletionEvent();
    EXPECT_EQ(Journal(), (Entries { "walk:before", "walk:before", "ticker:0", "ticker:0", "walk:after" }));

    // Both tickers wait for delayed resumptions, which are all cancelled.
    StopCoroutine(*m_Behaviour, "Ticker");
    EXPECT_EQ(ListedCount(), 0u);
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
}

TEST_F(CoroutineTest, StartsThatGiveNoPendingCoroutine)
{
    ConsoleCapture console;
    // With no yields the body runs to "end" inside the start, so there is nothing left to wait for
    // and no managed object comes back.
    EXPECT_EQ(StartCoroutineManaged2(*m_Behaviour, AsScripting(CoroutineScripts::Steps("once", 0))), nullptr);
    // The method is called, as the journal shows, but it returns no enumerator and so gives no
    // coroutine.
    EXPECT_EQ(StartCoroutineManaged(*m_Behaviour, "Plain", nullptr), nullptr);
    EXPECT_EQ(StartCoroutineManaged(*m_Behaviour, "Missing", nullptr), nullptr);
    EXPECT_TRUE(console.Contains("Coroutine 'Missing' couldn't be started!"));

    Coroutine* record = nullptr;
    // The exception in the first step makes the start fail and leaves the record null.
    EXPECT_FALSE(StartCoroutine(*m_Behaviour, AsScripting(CoroutineScripts::FailAtOnce()), nullptr, &record));
    EXPECT_EQ(record, nullptr);
    // A wait instruction is not an enumerator, so it cannot be run as a coroutine body.
    EXPECT_FALSE(StartCoroutine(*m_Behaviour, MakeObject(kCoreWaitForFixedUpdate), nullptr, &record));
    EXPECT_TRUE(console.Contains("Coroutine couldn't be started!"));
    EXPECT_EQ(Journal(), (Entries { "once:end", "plain:called", "fail:step" }));
    EXPECT_EQ(ListedCount(), 0u);

    // On an inactive game object both ways of starting are turned down. The messages differ, as a
    // start by name can quote the method and a start from an enumerator cannot.
    m_GameObject->SetActive(false);
    EXPECT_EQ(StartCoroutineManaged(*m_Behaviour, "Ticker", nullptr), nullptr);
    EXPECT_EQ(StartCoroutineManaged2(*m_Behaviour, AsScripting(CoroutineScripts::Steps("inactive", 1))), nullptr);
    EXPECT_TRUE(console.Contains("Coroutine 'Ticker' couldn't be started because the the game object 'Runner' is inactive!"));
    EXPECT_TRUE(console.Contains("Coroutine couldn't be started because the the game object 'Runner' is inactive!"));
}

TEST_F(CoroutineTest, ResumptionForAnotherObjectIsRefused)
{
    Coroutine* record = Start(AsScripting(CoroutineScripts::Steps("a", 2)));
    ConsoleCapture console;
    // The record belongs to the behaviour, so continuing it for the game object returns 1, logs an
    // error and leaves the body at "a:0".
    EXPECT_EQ(ContinueCoroutine(m_GameObject, record), 1);
    EXPECT_TRUE(console.Contains("Coroutine continue failure"));
    EXPECT_EQ(Journal(), (Entries { "a:0" }));
}

TEST_F(CoroutineTest, DeactivationAndDestructionStopCoroutinesButDisablingDoesNot)
{
    Start(AsScripting(CoroutineScripts::Steps("a", 3)));
    m_Behaviour->SetEnabled(false);
    Frame();
    EXPECT_EQ(Journal(), (Entries { "a:0", "a:1" })) << "disabling keeps coroutines";

    // Deactivating drops both the record and its scheduled resumption, so activating the object
    // again does not bring the coroutine back.
    m_GameObject->SetActive(false);
    EXPECT_EQ(ListedCount(), 0u);
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
    m_GameObject->SetActive(true);
    Frame();
    EXPECT_EQ(Journal(), (Entries { "a:0", "a:1" }));

    Start(AsScripting(CoroutineScripts::Steps("b", 3)));
    ASSERT_EQ(m_Calls->GetScheduledCount(), 1u);
    DestroyObjectImmediate(m_GameObject);
    // Both pointers now refer to destroyed objects; the null game object makes TearDown skip them.
    m_GameObject = nullptr;
    m_Behaviour = nullptr;
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u) << "no resumption outlives its behaviour";
    Frame();
    EXPECT_EQ(Journal(), (Entries { "a:0", "a:1", "b:0" }));
}

TEST_F(CoroutineTest, InvokedMethodReturningAnEnumeratorRunsAsACoroutine)
{
    ScriptingClassPtr runner = GetBehaviourScriptClass(*m_Behaviour);
    ScriptingMethodPtr ticker = FindScriptingMethodInClassOrParents(runner, "Ticker", kScriptingMethodInstanceOnly);
    ScriptingMethodPtr plain = FindScriptingMethodInClassOrParents(runner, "Plain", kScriptingMethodInstanceOnly);
    EXPECT_TRUE(IsScriptingMethodCoroutine(ticker));
    EXPECT_FALSE(IsScriptingMethodCoroutine(plain));

    // A plain method has finished when the call returns, so there is no record to hand back.
    EXPECT_EQ(m_Behaviour->InvokeMethodOrCoroutine(plain), nullptr);
    Coroutine* record = m_Behaviour->InvokeMethodOrCoroutine(ticker);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Method, ticker);
    Frame();
    EXPECT_EQ(Journal(), (Entries { "plain:called", "ticker:0", "ticker:1" }));

    // Two tickers are now pending. The new one is stopped through its record, and the stop by name
    // then reaches the one started by InvokeMethodOrCoroutine.
    ScriptingObjectPtr managed = m_Behaviour->StartCoroutineManaged("Ticker", nullptr);
    ASSERT_NE(managed, nullptr);
    m_Behaviour->StopCoroutineManaged(GetCoroutineFromManaged(managed));
    m_Behaviour->StopCoroutine("Ticker");
    EXPECT_EQ(ListedCount(), 0u);
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
    FinalizeManaged(managed);
    Frame();
}

// The managed MonoBehaviour's members, through their bindings.
class ManagedBehaviourTest : public CoroutineTest
{
protected:
    // Reads the script instance from the native behaviour, so it must not be called once that
    // behaviour is destroyed.
    VorelEngine::MonoBehaviour* Managed() { return reinterpret_cast<VorelEngine::MonoBehaviour*>(m_Behaviour->GetInstance()); }
    static OrvaneString* Text(const char* text) { return OrvaneNewString(text); }
};

TEST_F(ManagedBehaviourTest, InvokeRepeatingRefusesTinyRatesButPassesZeroAndNaN)
{
    struct Case
    {
        float rate;
        bool refused;
    };
    // The limit lies between 0.00001, still refused, and 0.00002, accepted. Negative rates are
    // refused, while both zeros and NaN pass.
    const Case kCases[] = { { 0.00001f, true }, { -1.0f, true }, { 0.0f, false }, { -0.0f, false }, { 0.00002f, false }, { NAN, false } };
    for (const Case& test : kCases)
    {
        const std::string raised = DescribeRaised([&] { Managed()->InvokeRepeating(Text("Plain"), 1.0f, test.rate); });
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the raised text begins with the exception's type name.
        EXPECT_EQ(raised.rfind("VorelEngine.VorelException", 0) == 0, test.refused) << test.rate << ": " << raised;
        EXPECT_EQ(Managed()->IsInvoking(Text("Plain")), !test.refused) << test.rate;
        // Removes the accepted call, so the next rate starts with nothing scheduled.
        Managed()->CancelInvoke();
        EXPECT_FALSE(Managed()->IsInvoking());
    }
}

TEST_F(ManagedBehaviourTest, LayoutSwitchAndClassName)
{
    EXPECT_TRUE(Managed()->get_useGUILayout());
    Managed()->set_useGUILayout(false);
    EXPECT_FALSE(Managed()->get_useGUILayout());
    EXPECT_EQ(OrvaneStringToUTF8(Managed()->GetScriptClassName()), "Runner");
}

TEST_F(ManagedBehaviourTest, NullMethodNamesMatchNothing)
{
    Managed()->Invoke(nullptr, 0.5f);
    EXPECT_FALSE(Managed()->IsInvoking());
    Managed()->Invoke(Text("Plain"), 0.5f);
    // The cast chooses the overload that takes a name; without an argument the call would cancel
    // everything. A null name matches nothing, so "Plain" stays scheduled.
    Managed()->CancelInvoke(static_cast<OrvaneString*>(nullptr));
    EXPECT_FALSE(Managed()->IsInvoking(static_cast<OrvaneString*>(nullptr)));
    EXPECT_TRUE(Managed()->IsInvoking(Text("Plain")));

    ASSERT_NE(Managed()->StartCoroutine(Text("Ticker")), nullptr);
    Managed()->StopCoroutine(static_cast<OrvaneString*>(nullptr));
    EXPECT_EQ(ListedCount(), 1u);
    Managed()->StopCoroutine(Text("Nothing"));
    EXPECT_EQ(ListedCount(), 1u);
    Managed()->StopCoroutine(Text("Ticker"));
    EXPECT_EQ(ListedCount(), 0u);
    Managed()->CancelInvoke();
}

TEST_F(ManagedBehaviourTest, CoroutineStartsCheckTheirArgumentsBeforeTheEngine)
{
    ConsoleCapture console;
    EXPECT_EQ(DescribeRaised([&] { Managed()->StartCoroutine(Text("")); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { Managed()->StartCoroutine(static_cast<OrvaneString*>(nullptr)); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { Managed()->StartCoroutine(static_cast<System::Collections::IEnumerator*>(nullptr)); })
                  .rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { Managed()->StopCoroutine(static_cast<VorelEngine::Coroutine*>(nullptr)); })
                  .rfind("System.NullReferenceException", 0), 0u);
    // The bad arguments raised exceptions before the engine was asked to start anything, so no
    // message of its own was logged.
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(ListedCount(), 0u);

    VorelEngine::Coroutine* started = Managed()->StartCoroutine(reinterpret_cast<System::Collections::IEnumerator*>(CoroutineScripts::Steps("walk", 2).Enumerator()));
    ASSERT_NE(started, nullptr);
    EXPECT_NE(started->m_NativeCoroutine, nullptr);
    Managed()->StopCoroutine(started);
    EXPECT_EQ(ListedCount(), 0u);

    m_GameObject->SetActive(false);
    EXPECT_EQ(Managed()->StartCoroutine(Text("Ticker")), nullptr);
    EXPECT_TRUE(console.Contains("Coroutine 'Ticker' couldn't be started because the the game object 'Runner' is inactive!"));
    m_GameObject->SetActive(true);

    // The managed object is fetched while the behaviour still exists. It outlives the native one,
    // and calls on it afterwards raise an exception instead of reaching the engine.
    VorelEngine::MonoBehaviour* managed = Managed();
    StopAllCoroutines(*m_Behaviour);
    DestroyObjectImmediate(m_GameObject);
    m_GameObject = nullptr;
    EXPECT_EQ(DescribeRaised([&] { managed->StartCoroutine(Text("Ticker")); }), "System.NullReferenceException: ");
    EXPECT_EQ(DescribeRaised([&] { managed->Invoke(Text("Plain"), 1.0f); }), "System.NullReferenceException: ");
}

TEST_F(ManagedBehaviourTest, MoveNextWithoutAResultAddressIsRefusedBeforeTheEnumerator)
{
    OrvaneObject* enumerator = CoroutineScripts::Steps("step", 1).Enumerator();
    EXPECT_EQ(DescribeRaised([&] { VorelEngine::SetupCoroutine::InvokeMoveNext(enumerator, nullptr); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_TRUE(Journal().empty());
    // 7 is neither of the two results, so reading 1 afterwards shows that the call wrote it.
    // "step:0" appearing here also shows that the refused call did not use up the first step.
    uint8_t more = 7;
    VorelEngine::SetupCoroutine::InvokeMoveNext(enumerator, &more);
    EXPECT_EQ(more, 1);
    EXPECT_EQ(Journal(), (Entries { "step:0" }));
}

TEST_F(ManagedBehaviourTest, InvokeMemberCallsInstanceMethodsByNameWithNoneOrOneArgument)
{
    using VorelEngine::SetupCoroutine;
    OrvaneObject* target = reinterpret_cast<OrvaneObject*>(Managed());
    EXPECT_EQ(SetupCoroutine::InvokeMember(target, Text("Plain"), nullptr), nullptr);
    SetupCoroutine::InvokeMember(target, Text("Remember"), reinterpret_cast<OrvaneObject*>(Text("walk")));
    // InvokeMember returns the enumerator without advancing it; "ticker:0" is written by the
    // MoveNext below.
    OrvaneObject* enumerator = SetupCoroutine::InvokeMember(target, Text("Ticker"), nullptr);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_TRUE(static_cast<System::Collections::IEnumerator*>(enumerator)->MoveNext()) << "the engine runs what comes back as a coroutine";
    EXPECT_EQ(Journal(), (Entries { "plain:called", "remember:walk", "ticker:0" }));

    struct Failure
    {
        OrvaneObject* target;
        const char* name;
        OrvaneObject* argument;
        const char* raised;
    };
    // A null argument counts as no argument, which is why Remember, with its one parameter, fails
    // on the count. The journal must still hold three entries afterwards.
    const Failure kFailures[] = {
        { nullptr, "Plain", nullptr, "System.NullReferenceException" },
        { target, "Missing", nullptr, "System.MissingMethodException" },
        { target, "Shared", nullptr, "System.MissingMethodException" },  // instance methods only
        { target, "Remember", nullptr, "System.Reflection.TargetParameterCountException" },
    };
    for (const Failure& failure : kFailures)
    {
        EXPECT_EQ(DescribeRaised([&] { SetupCoroutine::InvokeMember(failure.target, Text(failure.name), failure.argument); }).rfind(failure.raised, 0), 0u)
            << failure.name;
    }
    EXPECT_EQ(Journal().size(), 3u);
}

TEST_F(ManagedBehaviourTest, LogMessageWritesAnOrdinaryEntryWithoutContext)
{
    RegisterDebugBindings();
    LogRecorder recorder;
    VorelEngine::MonoBehaviour::LogMessage(reinterpret_cast<OrvaneObject*>(Text("Hello")));
    VorelEngine::MonoBehaviour::LogMessage(nullptr);
    VorelEngine::MonoBehaviour::LogMessage(reinterpret_cast<OrvaneObject*>(Managed()));
    std::vector<RecordedLogEntry> logged;
    // Other code may log too, so the entries are narrowed to those that come from the debug
    // bindings.
    for (const RecordedLogEntry& entry : recorder.OfType(kLogTypeLog))
        if (entry.file == "Runtime/Export/Debug.bindings")
            logged.push_back(entry);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].message, "Hello");
    EXPECT_EQ(logged[1].message, "Null");
    EXPECT_EQ(logged[2].message, "Runner (CoroutineScripts.Runner)") << "the object's own text";
    for (const RecordedLogEntry& entry : logged)
    {
        EXPECT_EQ(entry.mode, kLogModeScriptingLog | kLogModeDontExtractStacktrace);
        // The third message was an engine object, yet its entry has no instance ID: the object is
        // logged as text and not as context.
        EXPECT_EQ(entry.instanceID, 0);
    }
}

// A plain function pointer can carry no state, so the faked time lives here where the test can
// change it.
float s_FakeRealtime = 0.0f;
float FakeRealtimeSinceStartup() { return s_FakeRealtime; }
using RealtimeSinceStartupCall = InternalCallFake<"VorelEngine.Time::get_realtimeSinceStartup()", float (*)()>;
const RealtimeSinceStartupCall kRealtimeSinceStartupCall;

TEST_F(ManagedBehaviourTest, RealtimeDelayKeepsItsCoroutineWaitingUntilItsEnd)
{
    const RealtimeSinceStartupCall::Scope realtime(&FakeRealtimeSinceStartup);
    s_FakeRealtime = 10.0f;
    auto* immediate = OrvaneNew<VorelEngine::RealtimeDelay>();
    immediate->ctor(0.0f);
    // With a delay of 0 the end is reached at once, so the first MoveNext already reports that
    // there is nothing to wait for.
    EXPECT_FALSE(immediate->MoveNext());

    auto* delay = OrvaneNew<VorelEngine::RealtimeDelay>();
    // Built at 10.0 with a delay of 0.5, it ends at 10.5. Frames alone do not end it, since it
    // reads the faked time and not the held clock; setting 10.6 does.
    delay->ctor(0.5f);
    ASSERT_NE(Start(AsScripting(CoroutineScripts::YieldOnce("wait", delay))), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(Journal(), (Entries { "wait:before" }));
    s_FakeRealtime = 10.6f;
    Frame();
    Frame();
    EXPECT_EQ(Journal(), (Entries { "wait:before", "wait:after" }));
}
}
