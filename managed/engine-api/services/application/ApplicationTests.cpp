/*
 * Exercises the calls the engine makes into Application: the quit request, quitting, low memory
 * and the before-render step, along with the asynchronous side of its listener delegates. The
 * listeners append a word to one shared string, so a single comparison shows both which of them
 * ran and in what order. A LogRecorder counts the exceptions that were logged instead of passed
 * on. The string and the listener lists are static, so SetUp resets them, and tests with several
 * phases clear the string in between.
 */
#include "managed/engine-api/services/application/Application.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Monitor.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/services/application/BeforeRenderHelper.h"

namespace
{
using VorelEngine::Application;
using VorelEngine::BeforeRenderHelper;

// Words end with a space, so "yes no " reads as two calls in that order.
std::string s_Calls;

// Quit-veto listeners named by what they answer.
bool AnswerYes() { s_Calls += "yes "; return true; }
bool AnswerNo() { s_Calls += "no "; return false; }
bool AnswerThrows()
{
    // Recorded before the raise, so the call shows up although the function never gives an answer.
    s_Calls += "throws ";
    OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "veto failed"));
}
bool AnswerThrowsNonException()
{
    // The raised object is a plain System::Object, not derived from the exception class, so
    // handling meant for exceptions does not apply to it.
    s_Calls += "object ";
    OrvaneRaise(OrvaneNew<System::Object>());
}

void First() { s_Calls += "first "; }
void Second() { s_Calls += "second "; }
void Third() { s_Calls += "third "; }

System::Func<bool>* QuitListeners(std::initializer_list<bool (*)()> answers)
{
    // Starts from null, and an empty list returns it unchanged, which is the same state as having
    // no listeners.
    System::Func<bool>* chain = nullptr;
    for (bool (*answer)() : answers)
        OrvaneEventAdd(chain, OrvaneNewDelegate<System::Func<bool>>(nullptr, answer));
    return chain;
}

// The fixture's manager gives Application listeners of its own, which each test replaces.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture member is built before SetUp runs, so the listeners it installed are already
        // there to be cleared below.
        RegisterDebugBindings();
        s_Calls.clear();
        Application::wantsToQuit = nullptr;
        Application::lowMemory = nullptr;
        Application::quitting = nullptr;
    }

    ScopedFixtureMonoManager m_Manager;
};

TEST_F(ApplicationTest, QuitVetoListenersStopAtTheFirstRefusal)
{
    struct Case
    {
        std::initializer_list<bool (*)()> listeners;
        bool expected;
        const char* calls;
    };
    // No listeners means consent. In the fourth case the last listener would say yes but is never
    // asked, because the second has already refused.
    const Case kCases[] = {
        { {}, true, "" },
        { { &AnswerYes }, true, "yes " },
        { { &AnswerNo }, false, "no " },
        { { &AnswerYes, &AnswerNo, &AnswerYes }, false, "yes no " },
        { { &AnswerYes, &AnswerYes }, true, "yes yes " },
    };
    for (const Case& test : kCases)
    {
        s_Calls.clear();
        Application::wantsToQuit = QuitListeners(test.listeners);
        EXPECT_EQ(Application::Internal_ApplicationWantsToQuit(), test.expected) << test.calls;
        EXPECT_EQ(s_Calls, test.calls);
    }
}

TEST_F(ApplicationTest, ThrowingQuitVetoListenerIsLoggedOnceAndTheNextStillRuns)
{
    LogRecorder log;
    // The listener that throws counts as no objection: the next one is asked and its yes decides.
    Application::wantsToQuit = QuitListeners({ &AnswerThrows, &AnswerYes });
    EXPECT_TRUE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(s_Calls, "throws yes ");
    EXPECT_EQ(log.OfType(kLogTypeException).size(), 1u);

    // The same exception alone answers true too; a refusal after it still counts.
    log.entries.clear();
    // Log and calls are both emptied, so the counts below belong to the second request alone.
    s_Calls.clear();
    // The exception is logged, the second listener refuses and the third is not reached, hence
    // "throws no ".
    Application::wantsToQuit = QuitListeners({ &AnswerThrows, &AnswerNo, &AnswerYes });
    EXPECT_FALSE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(s_Calls, "throws no ");
    EXPECT_EQ(log.OfType(kLogTypeException).size(), 1u);
}

TEST_F(ApplicationTest, ThrownObjectThatIsNoExceptionEscapesTheQuitRequest)
{
    LogRecorder log;
    Application::wantsToQuit = QuitListeners({ &AnswerThrowsNonException, &AnswerYes });
    // Declared outside the try block, so a request that raises nothing leaves it null and fails
    // the assertion below.
    OrvaneObject* escaped = nullptr;
    try
    {
        Application::Internal_ApplicationWantsToQuit();
    }
    catch (const OrvaneExceptionWrapper& raised)
    {
        escaped = raised.Exception();
    }
    ASSERT_NE(escaped, nullptr);
    EXPECT_EQ(escaped->klass, OrvaneClassOf<System::Object>());
    // AnswerYes is missing from the calls: the raise ended the whole request instead of moving on
    // to the next listener, and nothing was logged.
    EXPECT_EQ(s_Calls, "object ");
    EXPECT_TRUE(log.OfType(kLogTypeException).empty());
}

TEST_F(ApplicationTest, LowMemoryAndQuittingReachTheirListenersOnlyWhenThereAreAny)
{
    // Both lists are null at this point, and the calls must do nothing rather than invoke a null
    // delegate.
    Application::CallLowMemory();
    Application::Internal_ApplicationQuit();
    EXPECT_EQ(s_Calls, "");

    Application::add_lowMemory(OrvaneNewDelegate<Application::LowMemoryListener>(nullptr, &First));
    System::Action* quitting = OrvaneNewDelegate<System::Action>(nullptr, &Second);
    Application::add_quitting(quitting);
    Application::add_quitting(OrvaneNewDelegate<System::Action>(nullptr, &Third));
    Application::CallLowMemory();
    Application::Internal_ApplicationQuit();
    EXPECT_EQ(s_Calls, "first second third ");

    s_Calls.clear();
    // Removing the same delegate that was added leaves the other quitting listener in place, so
    // only "third " is heard.
    Application::remove_quitting(quitting);
    Application::Internal_ApplicationQuit();
    EXPECT_EQ(s_Calls, "third ");
}

// Writes the type as its number, so a warning ends in "|2 ".
void HearLog(OrvaneString* condition, OrvaneString* stackTrace, VorelEngine::LogType type)
{
    s_Calls += OrvaneStringToUTF8(condition) + "|" + OrvaneStringToUTF8(stackTrace) + "|" + std::to_string(type) + " ";
}

TEST_F(ApplicationTest, ListenerDelegatesRunAsynchronouslyAndEndInvokeWaitsForThem)
{
    auto* log = OrvaneNewDelegate<Application::LogCallback>(nullptr, &HearLog);
    // The listener may run on another thread, so the string is not read until EndInvoke has
    // returned.
    System::IAsyncResult* pending = log->BeginInvoke(OrvaneNewString("lost"), OrvaneNewString("at A"), VorelEngine::LogType_Warning, nullptr, nullptr);
    auto* call = reinterpret_cast<OrvaneAsyncResult*>(pending);
    // The third argument must be boxed as LogType; a box of the plain integer would carry a
    // different class.
    EXPECT_EQ(call->_arguments->Elements()[2]->klass, OrvaneClassOf<VorelEngine::LogType>());
    log->EndInvoke(pending);
    EXPECT_EQ(s_Calls, "lost|at A|2 ");

    s_Calls.clear();
    auto* lowMemory = OrvaneNewDelegate<Application::LowMemoryListener>(nullptr, &First);
    lowMemory->EndInvoke(lowMemory->BeginInvoke(nullptr, nullptr));
    EXPECT_EQ(s_Calls, "first ");
}

TEST_F(ApplicationTest, BeforeRenderRunsItsCallbacksInOrderAndSkipsNullOnes)
{
    // The list is null until the static constructor has run, so this has to come before the Clear.
    // The list is shared by the whole process and is therefore emptied again at the end of the
    // test.
    OrvaneEnsureClassInitialized(OrvaneClassOf<BeforeRenderHelper>());
    BeforeRenderHelper::s_OrderBlocks->Clear();
    // Registered as 5, -1, 0, 0 and run as -1, 0, 0, 5. The first entry of order 0 has no callback
    // and is passed over without ending the run.
    BeforeRenderHelper::RegisterCallback(5, OrvaneNewDelegate<System::Action>(nullptr, &Third));
    BeforeRenderHelper::RegisterCallback(-1, OrvaneNewDelegate<System::Action>(nullptr, &First));
    BeforeRenderHelper::RegisterCallback(0, nullptr);
    BeforeRenderHelper::RegisterCallback(0, OrvaneNewDelegate<System::Action>(nullptr, &Second));
    Application::InvokeOnBeforeRender();
    EXPECT_EQ(s_Calls, "first second third ");

    // A throwing callback stops the dispatch and leaves the list unlocked.
    s_Calls.clear();
    // Order 1 falls between Second at 0 and Third at 5, so Third is the callback the exception
    // keeps from running. The plus sign turns the lambda into the plain function pointer the
    // delegate takes.
    BeforeRenderHelper::RegisterCallback(1, OrvaneNewDelegate<System::Action>(nullptr, +[] { AnswerThrows(); }));
    EXPECT_EQ(DescribeRaised([] { Application::InvokeOnBeforeRender(); }), "System.InvalidOperationException: veto failed");
    EXPECT_EQ(s_Calls, "first second throws ");
    EXPECT_FALSE(System::Threading::Monitor::IsEntered(BeforeRenderHelper::s_OrderBlocks));
    BeforeRenderHelper::s_OrderBlocks->Clear();
}
}
