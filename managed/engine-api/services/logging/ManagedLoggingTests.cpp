// The managed log path end to end: Debug's forms through the default logger and sink to the
// engine log, unhandled exception chains, console redirection and the log listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"
#include "Platform/ManagedRuntime/ClassLibrary/Console.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Scripting/ManagedLogListeners.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/services/logging/ScriptLogger.h"
#include "managed/engine-api/services/logging/UnhandledExceptionHandler.h"
#include "managed/engine-api/services/logging/VorelLogWriter.h"
#include "managed/engine-api/services/logging/StackTraceUtility.h"
#include "managed/engine-api/services/logging/TextFormat.h"
#include "managed/engine-api/services/application/VorelSynchronizationContext.h"

namespace
{
using VorelEngine::Debug;
using VorelEngine::ScriptLogger;

OrvaneObject* Text(const char* text) { return OrvaneNewString(text); }

// The cast holds because Debug's static constructor stores a ScriptLogger. The tests need that
// type for its filter and enabled setters.
ScriptLogger* DefaultLogger() { return reinterpret_cast<ScriptLogger*>(Debug::get_logger()); }

// The default logger is shared by the whole process, so its filter and enabled flag are reset both
// before and after each test. A test that narrows them would otherwise silence entries that a
// later one expects.
class ManagedLoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the log calls find their engine functions by name.
        RegisterDebugBindings();
        DefaultLogger()->set_filterType(VorelEngine::LogType_Log);
        DefaultLogger()->set_enabled(true);
    }
    // gtest calls this even when a fatal assertion has ended the test body early, so a narrowed
    // filter does not leak.
    void TearDown() override
    {
        DefaultLogger()->set_filterType(VorelEngine::LogType_Log);
        DefaultLogger()->set_enabled(true);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is there for both.
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(ManagedLoggingTest, LogReachesTheEngineLogOnceAsAPlainEntryAndNullLogsTheFixedText)
{
    LogRecorder recorder;
    Debug::Log(Text("managed:hello"));
    Debug::Log(nullptr);
    const std::vector<RecordedLogEntry> hello = recorder.WithPrefix("managed:hello");
    // Exactly one entry shows that the message took a single route to the engine log; the check
    // also guards the index below.
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].type, kLogTypeLog);
    EXPECT_EQ(recorder.WithPrefix("Null").size(), 1u);
}

TEST_F(ManagedLoggingTest, FilterAndEnabledDecideWhichTypesPass)
{
    const struct
    {
        // A type passes when its value is at most the filter, and exceptions pass at each filter.
        // With filter 2 the plain entry fails as 3 > 2, leaving "wex"; filter 4 leaves just the
        // exception, and a disabled logger passes nothing.
        int32_t filter;
        bool enabled;
        const char* passing;   // of plain, warning, error, exception
    } cases[] = {
        { 3, true, "pwex" }, { 2, true, "wex" }, { 0, true, "ex" }, { 4, true, "x" }, { 3, false, "" },
    };
    for (const auto& test : cases)
    {
        DefaultLogger()->set_filterType(static_cast<VorelEngine::LogType>(test.filter));
        DefaultLogger()->set_enabled(test.enabled);
        // A new recorder for each case, so the entries of earlier cases are not counted again.
        LogRecorder recorder;
        Debug::Log(Text("managed:p"));
        Debug::LogWarning(Text("managed:w"));
        Debug::LogError(Text("managed:e"));
        // Creates the exception without raising it, as LogException needs only the object.
        System::Exception* exception = static_cast<System::Exception*>(OrvaneCreateException(OrvaneClassOf<System::Exception>(), "managed:x"));
        Debug::LogException(exception);
        std::string passed;
        for (const RecordedLogEntry& entry : recorder.entries)
        {
            // "managed:" has eight characters, so position 8 holds the letter of the case:
            // "managed:w" adds "w". An exception's entry has its type name in front, so its text
            // is searched for anywhere in the message instead.
            if (entry.message.rfind("managed:", 0) == 0)
                passed += entry.message.substr(8, 1);
            else if (entry.message.find("managed:x") != std::string::npos)
                passed += "x";
        }
        // The letters were added in logging order, so this comparison checks the order as well as
        // the choice.
        EXPECT_EQ(passed, test.passing) << "filter " << test.filter << " enabled " << test.enabled;
    }
}

TEST_F(ManagedLoggingTest, APlaceholderBeyondTheArgumentsRaisesAndLogsNothing)
{
    LogRecorder recorder;
    // One element, so {0} is covered and {1} lies beyond the end.
    OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(1);
    arguments->Elements()[0] = Text("one");
    // The description of the raised exception starts with its type name; rfind with position 0
    // tests for just that prefix.
    EXPECT_EQ(DescribeRaised([&] { Debug::LogFormat(OrvaneNewString("managed:{0} {1}"), arguments); }).rfind("System.FormatException", 0), 0u);
    EXPECT_TRUE(recorder.WithPrefix("managed:").empty());
    // The same array with a valid format goes through, which shows that the placeholder caused the
    // failure and that the logger still works after it.
    Debug::LogFormat(OrvaneNewString("managed:{0}"), arguments);
    EXPECT_EQ(recorder.WithPrefix("managed:one").size(), 1u);
}

TEST_F(ManagedLoggingTest, AFilteredEntryAllocatesNothing)
{
    // Error is 0, so a plain entry, type 3, is turned away.
    DefaultLogger()->set_filterType(VorelEngine::LogType_Error);
    OrvaneObject* message = Text("managed:filtered");
    // One call before counting, so that one-time work such as class initialization does not show
    // up as an allocation. The message is created earlier for the same reason.
    Debug::Log(message);
    const uint64_t before = OrvaneThreadAllocationCount();
    for (int repeat = 0; repeat < 100; ++repeat)
        Debug::Log(message);
    // Holds only while the filter is checked before the argument array and the message text are
    // made; moving either ahead of that check would raise the count.
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}

// The engine's side of the unhandled-exception hand-over, recorded instead of ending the process.
struct HandedOver
{
    int32_t calls = 0;
    // Keeps null apart from empty, which the strings below cannot do: a null text is recorded as
    // an empty one.
    bool nulls = false;
    std::string type, message, stack;
};
// Global because the recorder is a plain function with no object to write to; the test resets it
// before each raise.
HandedOver s_HandedOver;

void RecordHandOver(OrvaneString* type, OrvaneString* message, OrvaneString* stack)
{
    ++s_HandedOver.calls;
    s_HandedOver.nulls = type == nullptr && message == nullptr && stack == nullptr;
    s_HandedOver.type = type != nullptr ? OrvaneStringToUTF8(type) : "";
    s_HandedOver.message = message != nullptr ? OrvaneStringToUTF8(message) : "";
    s_HandedOver.stack = stack != nullptr ? OrvaneStringToUTF8(stack) : "";
}

using HandOverCall = InternalCallFake<"VorelEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,System.String)",
    void (*)(OrvaneString*, OrvaneString*, OrvaneString*)>;
const HandOverCall kHandOverCall;

// Creation takes just a message, so the inner exception is set through its field. Chains are
// therefore built from the innermost outwards.
System::Exception* NewException(OrvaneClass* klass, const char* message, System::Exception* inner)
{
    auto* exception = static_cast<System::Exception*>(OrvaneCreateException(klass, message));
    exception->_innerException = inner;
    return exception;
}

TEST_F(ManagedLoggingTest, AnUnhandledChainLogsEachExceptionOutermostFirstThenHandsOverTheOutermost)
{
    // Puts the recorder in place of the engine call for this test, as the real one would end the
    // process.
    const HandOverCall::Scope handOver(&RecordHandOver);
    s_HandedOver = {};
    System::Exception* inner = NewException(OrvaneClassOf<System::ArgumentException>(), "managed:inner", nullptr);
    System::Exception* middle = NewException(OrvaneClassOf<System::InvalidOperationException>(), "managed:middle", inner);
    System::Exception* outer = NewException(OrvaneClassOf<System::Exception>(), "managed:outer", middle);
    // Set on the outermost alone, so the stack text handed over shows which exception it came
    // from.
    outer->_stackTraceString = OrvaneNewString("at Outer.Run()");
    // Has to come before the raise, since the handler hears only what is raised after it has been
    // added.
    VorelEngine::UnhandledExceptionHandler::RegisterUECatcher();
    LogRecorder recorder;
    System::AppDomain::RaiseUnhandledException(outer);
    // Each entry names the innermost cause; its stack text names the exceptions wrapping it.
    const std::vector<RecordedLogEntry> logged = recorder.OfType(kLogTypeException);
    ASSERT_EQ(logged.size(), 3u);
    const char* wrappers[] = { "managed:outer", "managed:middle" };
    // Rows are the logged entries and columns the two wrappers. The entry for the outer exception
    // names both, the one for the middle names itself alone, and the one for the inner, which
    // wraps nothing, names neither.
    const bool expected[3][2] = { { true, true }, { false, true }, { false, false } };
    for (size_t index = 0; index < 3; ++index)
    {
        // The same text three times, because each entry takes its message from the end of the
        // chain.
        EXPECT_EQ(logged[index].message, "ArgumentException: managed:inner") << index;
        for (size_t wrapper = 0; wrapper < 2; ++wrapper)
            EXPECT_EQ(logged[index].stacktrace.find(wrappers[wrapper]) != std::string::npos, expected[index][wrapper]) << index << " " << wrappers[wrapper];
    }
    // One hand-over for the whole chain, not one per exception, and with the type name lacking its
    // namespace.
    EXPECT_EQ(s_HandedOver.calls, 1);
    EXPECT_EQ(s_HandedOver.type, "Exception");
    EXPECT_EQ(s_HandedOver.message, "managed:outer");
    EXPECT_EQ(s_HandedOver.stack, "at Outer.Run()");

    s_HandedOver = {};
    // A raised object that is not an exception has no texts to give, but the hand-over still
    // happens, with three nulls.
    System::AppDomain::RaiseUnhandledException(Text("not an exception"));
    EXPECT_EQ(s_HandedOver.calls, 1);
    EXPECT_TRUE(s_HandedOver.nulls);
    // The domain outlives the test, so the handler is taken off again; otherwise it would hear
    // unhandled exceptions raised by later tests.
    System::AppDomain::get_CurrentDomain()->remove_UnhandledException(VorelEngine::UnhandledExceptionHandler::s_Handler);
}

std::string s_ConsoleText;
// The bar marks the end of each write, so two writes give "a|b|" while a buffered, joined one
// would give "ab|".
void RecordConsole(OrvaneString* text) { s_ConsoleText += OrvaneStringToUTF8(text) + "|"; }
using ConsoleCall = InternalCallFake<"VorelEngine.VorelLogWriter::WriteStringToVorelLogImpl(System.String)", void (*)(OrvaneString*)>;
const ConsoleCall kConsoleCall;

TEST_F(ManagedLoggingTest, AfterTheInitializerConsoleWritesGoToTheEngineConsoleAsTheyCome)
{
    const ConsoleCall::Scope console(&RecordConsole);
    s_ConsoleText.clear();
    // Redirects the console; the writes below depend on it having run.
    VorelEngine::ClassLibraryInitializer::Init();
    System::Console::WriteString(OrvaneNewString("a"));
    System::Console::WriteChar(u'b');
    // A null string makes no call at all: an empty write would have added a third bar.
    System::Console::WriteString(nullptr);
    EXPECT_EQ(s_ConsoleText, "a|b|");
}

std::vector<std::string> s_Heard;
// Adds the type's number, so a warning is heard as "main:engine:warning:2".
void HearMain(OrvaneString* condition, OrvaneString*, VorelEngine::LogType type)
{
    s_Heard.push_back("main:" + OrvaneStringToUTF8(condition) + ":" + std::to_string(type));
}
void HearAny(OrvaneString* condition, OrvaneString*, VorelEngine::LogType)
{
    // Noted first, because the raise at the end leaves the function.
    s_Heard.push_back("any:" + OrvaneStringToUTF8(condition));
    // A listener that logs and throws is not heard again.
    Debug::Log(OrvaneNewString("managed:from listener"));
    System::RaiseNew<System::InvalidOperationException>("managed:listener failed");
}

TEST_F(ManagedLoggingTest, ListenersHearEachEntryOnceAndCannotReenter)
{
    using VorelEngine::Application;
    // Connects the engine log to the script callbacks, and is undone by RemoveManagedLogListeners
    // once the entries are logged.
    InstallManagedLogListeners();
    auto* main = OrvaneNewDelegate<Application::LogCallback>(nullptr, &HearMain);
    auto* any = OrvaneNewDelegate<Application::LogCallback>(nullptr, &HearAny);
    Application::add_logMessageReceived(main);
    Application::add_logMessageReceivedThreaded(any);
    // Cleared after the listeners are in place, so that just the entries logged below count.
    s_Heard.clear();
    LogRecorder recorder;
    LogFormatted(kLogModeScriptingWarning | kLogModeDontUseStacktrace, 0, 0, "engine:warning");
    // Logged off the main thread, so only the threaded listener is expected to hear it.
    OnFinishedScriptingThread([] { LogFormatted(kLogModeLog | kLogModeDontUseStacktrace, 0, 0, "engine:worker"); });
    // The callbacks are static and outlive the test; left registered, HearAny would go on logging
    // and raising for entries of later tests.
    Application::remove_logMessageReceived(main);
    Application::remove_logMessageReceivedThreaded(any);
    RemoveManagedLogListeners();

    // The warning reaches both listeners, the main one first. What HearAny logs and raises is
    // missing here, which shows that a running listener is not entered again.
    const std::vector<std::string> expected = { "main:engine:warning:2", "any:engine:warning", "any:engine:worker" };
    EXPECT_EQ(s_Heard, expected);
    // HearAny ran twice, so its own entry and its exception each reach the engine log twice even
    // though no listener hears them.
    EXPECT_EQ(recorder.WithPrefix("managed:from listener").size(), 2u);
    EXPECT_EQ(recorder.OfType(kLogTypeException).size(), 2u);
}
}

namespace
{
// Looks members up by name and parameter count. Renaming one or changing its parameters would
// still compile, so the mismatch would show up only at lookup; a new member called this way needs
// its own row here.
TEST(EngineCalledMembers, TheLoggingTimeAndContextClassesHaveEveryMemberTheEngineCalls)
{
    StartManagedTestRuntime();
    const struct
    {
        OrvaneClass* klass;
        const char* className;
        const char* method;
        int32_t parameters;
    } members[] = {
        { OrvaneClassOf<VorelEngine::Application>(), "Application", "CallLogCallback", 4 },
        { OrvaneClassOf<VorelEngine::ClassLibraryInitializer>(), "ClassLibraryInitializer", "Init", 0 },
        { OrvaneClassOf<VorelEngine::UnhandledExceptionHandler>(), "UnhandledExceptionHandler", "RegisterUECatcher", 0 },
        { OrvaneClassOf<VorelEngine::StackTraceUtility>(), "StackTraceUtility", "SetProjectFolder", 1 },
        { OrvaneClassOf<VorelEngine::StackTraceUtility>(), "StackTraceUtility", "ExtractStackTrace", 0 },
        { OrvaneClassOf<VorelEngine::StackTraceUtility>(), "StackTraceUtility", "PostprocessStacktrace", 2 },
        { OrvaneClassOf<VorelEngine::StackTraceUtility>(), "StackTraceUtility", "ExtractStringFromExceptionInternal", 3 },
        { OrvaneClassOf<VorelEngine::VorelSynchronizationContext>(), "VorelSynchronizationContext", "InitializeSynchronizationContext", 0 },
        { OrvaneClassOf<VorelEngine::VorelSynchronizationContext>(), "VorelSynchronizationContext", "ExecuteTasks", 0 },
    };
    for (const auto& member : members)
    {
        // Fatal, as the lines below read through the class pointer.
        ASSERT_NE(member.klass, nullptr) << member.className;
        EXPECT_STREQ(member.klass->nameSpace, "VorelEngine");
        EXPECT_STREQ(member.klass->name, member.className);
        // The class also has to be in the core module's image; a matching name in another image
        // does not count.
        EXPECT_EQ(member.klass->image, GetManagedTestImage(kTestCoreModuleImage)) << member.className;
        const OrvaneMethod* method = OrvaneFindMethod(member.klass, member.method, member.parameters);
        ASSERT_NE(method, nullptr) << member.className << "." << member.method;
        // These members are called without an instance, so each has to be registered as static.
        EXPECT_NE(method->flags & kOrvaneMethodStatic, 0u) << member.method;
    }
}
}
