/*
 * Tests the main thread's queue of posted and sent callbacks, and the argument checks of the
 * binding attributes' constructors. The fixture installs a fresh context as the thread's current
 * one, and the recording callbacks append their state's text to one shared string, so its content
 * shows which of them ran and in what order. The test thread plays the main thread: what is
 * posted, or sent from another thread, waits until it calls ExecuteTasks. The attribute tests use
 * no context and need only the started runtime.
 */
#include "managed/engine-api/services/application/VorelSynchronizationContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Monitor.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/core/attributes/BindingAttributes.h"

namespace
{
using System::Threading::SendOrPostCallback;
using System::Threading::SynchronizationContext;
using VorelEngine::VorelSynchronizationContext;

// Has no lock: the recording callbacks run on the test thread, even for the worker's request,
// because the drain runs there.
std::string s_Ran;
// The cast is unchecked, so the state must be a managed string, as Text makes it.
void Record(OrvaneObject* state) { s_Ran += OrvaneStringToUTF8(reinterpret_cast<OrvaneString*>(state)); }

SendOrPostCallback* Recorder() { return OrvaneNewDelegate<SendOrPostCallback>(nullptr, &Record); }
OrvaneObject* Text(const char* text) { return OrvaneNewString(text); }

// A fresh context on this thread for the test's lifetime.
class SynchronizationContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartManagedTestRuntime();
        m_Previous = SynchronizationContext::get_Current();
        // With no current context left, the one read back below can't be the previous one.
        SynchronizationContext::SetSynchronizationContext(nullptr);
        VorelSynchronizationContext::InitializeSynchronizationContext();
        m_Context = static_cast<VorelSynchronizationContext*>(SynchronizationContext::get_Current());
        s_Ran.clear();
    }
    // Also undoes a context that a test itself made current on this thread.
    void TearDown() override { SynchronizationContext::SetSynchronizationContext(m_Previous); }

    SynchronizationContext* m_Previous = nullptr;
    VorelSynchronizationContext* m_Context = nullptr;
};

TEST_F(SynchronizationContextTest, ExecuteTasksRunsExactlyTheRequestsQueuedBeforeItInOrder)
{
    ASSERT_NE(m_Context, nullptr);
    SendOrPostCallback* record = Recorder();
    m_Context->Post(record, Text("a"));
    m_Context->Post(record, Text("b"));
    m_Context->Post(record, Text("c"));
    // Post only queues, even when called on the main thread.
    EXPECT_EQ(s_Ran, "");
    // A request queued while the queue drains waits for the next drain.
    auto* requeue = OrvaneNewDelegate<SendOrPostCallback>(nullptr, +[](OrvaneObject*) {
        // The lambda captures nothing, so that the plus sign can turn it into a plain function
        // pointer; it therefore finds the context through the thread's current one.
        static_cast<SynchronizationContext*>(SynchronizationContext::get_Current())->Post(Recorder(), Text("later"));
    });
    m_Context->Post(requeue, nullptr);
    // Four requests are queued here: a, b, c and the requeue, which adds a fifth while it runs.
    // The fifth stays behind, so the text is "abc" now and "abclater" after the second drain.
    VorelSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(s_Ran, "abc");
    VorelSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(s_Ran, "abclater");
}

TEST_F(SynchronizationContextTest, SendRunsAtOnceOnTheMainThreadAndElsewhereBlocksUntilTheDrain)
{
    SendOrPostCallback* record = Recorder();
    m_Context->Send(record, Text("main"));
    EXPECT_EQ(s_Ran, "main");

    // Atomic because the worker writes it while this thread may be reading it.
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        // The worker is a plain C++ thread, so it joins the managed domain before it works with
        // managed objects.
        orvane_thread_attach(orvane_domain_get());
        m_Context->Send(record, Text("+worker"));
        returned = true;
    });
    // The worker's request is queued (and it waits) before the drain that runs it. The queue is
    // read under its lock, as the context reads it.
    const auto queued = [&] {
        System::Threading::MonitorScope lock(m_Context->m_AsyncWorkQueue);
        return m_Context->m_AsyncWorkQueue->get_Count() != 0;
    };
    // A drain before the request is queued would miss it; the worker would then block in Send with
    // no further drain, and the join would never return.
    while (!queued())
        std::this_thread::yield();
    EXPECT_FALSE(returned);
    VorelSynchronizationContext::ExecuteTasks();
    // The worker sets the flag only after Send returns, which may be later than the end of the
    // drain, so the flag is read after the join.
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(s_Ran, "main+worker");
}

TEST_F(SynchronizationContextTest, ExecuteTasksUnderAPlainContextDoesNothing)
{
    m_Context->Post(Recorder(), Text("queued"));
    // The request sits in the fixture's context, but ExecuteTasks goes by the thread's current
    // one, which is now of the base type and has no such queue.
    SynchronizationContext::SetSynchronizationContext(OrvaneNew<SynchronizationContext>());
    VorelSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(s_Ran, "");
}

TEST(BindingAttributesTest, NamesAreCheckedForNullAndEmpty)
{
    StartManagedTestRuntime();
    using namespace VorelEngine::Bindings;
    const struct
    {
        const char* what;
        void (*construct)(OrvaneString*);
    } constructors[] = {
        { "call", [](OrvaneString* name) { OrvaneNew<BindingCallAttribute>()->ctorName(name); } },
        { "free function", [](OrvaneString* name) { OrvaneNew<BindingFreeFunctionAttribute>()->ctorName(name); } },
        { "header", [](OrvaneString* name) { OrvaneNew<BindingHeaderAttribute>()->ctor(name); } },
        { "name", [](OrvaneString* name) { OrvaneNew<BindingNameAttribute>()->ctor(name); } },
        { "type", [](OrvaneString* name) { OrvaneNew<BindingTypeAttribute>()->ctorHeader(name); } },
    };
    for (const auto& test : constructors)
    {
        // A result of 0 from rfind means that the description starts with the type name. The null
        // case can't pass for the empty one, since "System.ArgumentNullException" doesn't start
        // with "System.ArgumentException".
        EXPECT_EQ(DescribeRaised([&] { test.construct(OrvaneNewString("")); }).rfind("System.ArgumentException", 0), 0u) << test.what;
        EXPECT_EQ(DescribeRaised([&] { test.construct(nullptr); }).rfind("System.ArgumentNullException", 0), 0u) << test.what;
        EXPECT_EQ(DescribeRaised([&] { test.construct(OrvaneNewString("Runtime/Camera/Camera.h")); }), "") << test.what;
    }
}

TEST(BindingAttributesTest, DescriptiveAttributesStoreTheirTextsUnchecked)
{
    StartManagedTestRuntime();
    using namespace VorelEngine::Bindings;
    auto* derived = OrvaneNew<BindingDeclarationAttribute>();
    derived->ctorName(OrvaneNewString("AABB"));
    EXPECT_EQ(OrvaneStringToUTF8(derived->name), "AABB");
    // Given only a name, the constructor derives the declaration from it, without a semicolon.
    EXPECT_EQ(OrvaneStringToUTF8(derived->declaration), "struct AABB");
    auto* given = OrvaneNew<BindingDeclarationAttribute>();
    given->ctorNameDeclaration(OrvaneNewString("BitField"), OrvaneNewString("struct BitField;"));
    EXPECT_EQ(OrvaneStringToUTF8(given->declaration), "struct BitField;");

    // An empty description means that nothing was raised, here for the same empty and null texts
    // that the constructors above reject.
    EXPECT_EQ(DescribeRaised([] { OrvaneNew<BindingAccessorAttribute>()->ctor(OrvaneNewString(""), 1); }), "");
    EXPECT_EQ(DescribeRaised([] { OrvaneNew<BindingUsageAttribute>()->ctorName(nullptr); }), "");
    EXPECT_EQ(DescribeRaised([] { OrvaneNew<BindingArgumentsAttribute>()->ctor(nullptr, nullptr); }), "");
    auto* condition = OrvaneNew<BindingConditionAttribute>();
    condition->ctor(OrvaneNewString("PLATFORM_IPHONE"));
    EXPECT_TRUE(condition->enabled);
    EXPECT_EQ(OrvaneStringToUTF8(condition->condition), "PLATFORM_IPHONE");
}
}
