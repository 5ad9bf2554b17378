/*
 * Exercises the path from native code into managed methods and back against a small test runtime.
 * The cases cover argument storage, instance and static calls, what happens to thrown exceptions,
 * the text of exceptions made natively, stack trace extraction and the registration of internal
 * calls. Log output is checked through a console capture that is in scope while the call runs, and
 * the exception text and stack trace cases steer a fake managed module through shared fixture
 * settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
class ScriptingInvocationTests : public testing::Test
{
protected:
    void SetUp() override { StartManagedTestRuntime(); }

    static ScriptingClassPtr Class(const char* name)
    {
        return GetScriptingClassFromImage(reinterpret_cast<ScriptingImagePtr>(GetManagedTestImage(kTestScriptImage)), "ScriptingTests", name);
    }
};

// Fills the argument list to its limit, checks that further values are refused with a message,
// then checks that a copy owns its values.
TEST_F(ScriptingInvocationTests, Arguments_RefuseAThirteenthAndCopyKinds)
{
    ScriptingArguments arguments;
    arguments.AddEnum(5);
    arguments.AddBoolean(true);
    arguments.AddInt64(-3);
    // Three slots are taken already, so counting from 3 fills the list exactly to the maximum.
    for (int index = 3; index < ScriptingArguments::kMaxArguments; ++index)
        arguments.AddInt(index);
    {
        ConsoleCapture console;
        // Both additions must be refused, one stored by value and one a string, and the count
        // below must not move.
        arguments.AddFloat(1.0f);
        arguments.AddString("not made");
        EXPECT_TRUE(console.Contains("Too many arguments"));
    }
    EXPECT_EQ(arguments.GetCount(), ScriptingArguments::kMaxArguments);

    // Each value is read back at its own width: four bytes for the enum, one for the boolean,
    // eight for the 64-bit integer.
    const ScriptingArguments copy(arguments);
    EXPECT_EQ(copy.kinds[0], kScriptingArgumentEnum);
    EXPECT_EQ(*static_cast<const int32_t*>(copy.arguments[0]), 5);
    EXPECT_EQ(*static_cast<const uint8_t*>(copy.arguments[1]), 1);
    EXPECT_EQ(*static_cast<const int64_t*>(copy.arguments[2]), -3);
    // Value kinds point into the copy itself.
    EXPECT_EQ(copy.arguments[2], &copy.values[2]);
}

TEST_F(ScriptingInvocationTests, AdjustCount_DropsOnlyExtraArguments)
{
    // The count of 1 selects the overload with one parameter, so the two arguments added below are
    // one too many.
    ScriptingMethodPtr oneParameter = FindScriptingMethodInClass(Class("Base"), "Shared", 1);
    ScriptingArguments arguments;
    arguments.AddInt(1);
    arguments.AddInt(2);
    EXPECT_FALSE(arguments.CountMatches(oneParameter));
    // Two arguments against one parameter: one is dropped, one stays, and the count then matches.
    EXPECT_EQ(arguments.AdjustCount(oneParameter), 1);
    EXPECT_EQ(arguments.GetCount(), 1);
    EXPECT_TRUE(arguments.CountMatches(oneParameter));
}

TEST_F(ScriptingInvocationTests, InstanceAndStaticCalls_ReturnTheirResults)
{
    ScriptingObjectPtr object = CreateScriptingObject(Class("Base"));
    // The field is written straight into the managed object; Shared adds its argument to it, so 40
    // and 2 give 42.
    static_cast<ScriptingTests::Base*>(static_cast<void*>(object))->value = 40;
    ScriptingInvocation instanceCall(object, "Shared");
    instanceCall.arguments.AddInt(2);
    EXPECT_EQ(instanceCall.InvokeReturningInt(), 42);

    // With a class instead of an object the call is static, and the result -5 for the argument 5
    // shows that the method of Derived ran, not that of Base.
    ScriptingInvocation staticCall(Class("Derived"), "Shared");
    staticCall.arguments.AddInt(5);
    EXPECT_EQ(staticCall.InvokeReturningInt(), -5);
}

TEST_F(ScriptingInvocationTests, Check_WithoutMethodLogsAndInvokesNothing)
{
    ConsoleCapture console;
    ScriptingInvocation invocation(static_cast<ScriptingMethodPtr>(nullptr));
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.InvokeChecked(&exception), nullptr);
    EXPECT_TRUE(console.Contains("Failed to call function because it was null"));
}

TEST_F(ScriptingInvocationTests, Exceptions_AreLoggedOrLeftInTheSlot)
{
    // One invocation serves both halves: the argument stays in place and only the logging flag
    // changes.
    ScriptingInvocation invocation(Class("Derived"), "Fail");
    invocation.arguments.AddInt(0);
    ScriptingExceptionPtr exception = nullptr;
    {
        ConsoleCapture console;
        invocation.logExceptions = false;
        EXPECT_EQ(invocation.Invoke(&exception), nullptr);
        EXPECT_NE(exception, nullptr);
        // With logging off the slot is the only trace of the failure.
        EXPECT_EQ(console.Text(), "");
    }
    {
        ConsoleCapture console;
        invocation.logExceptions = true;
        // Invoke clears the slot first, so the exception found afterwards comes from this second
        // call and not from the one above.
        EXPECT_FALSE(invocation.InvokeReturningBool(&exception));
        EXPECT_NE(exception, nullptr);
        EXPECT_TRUE(console.Contains("Filename: currently not available on orvane Line: -1")) << console.Text();
    }
}

TEST_F(ScriptingInvocationTests, CreatedExceptions_CarryClassAndMessage)
{
    struct Case
    {
        ScriptingExceptionPtr exception;
        const char* description;
    };
    // Longer than the 5119 characters a formatted message can keep, so the cut shows.
    const std::string longText(6000, 'x');
    // The exception made without a message still has the colon and space after its class name.
    const Case cases[] = {
        { CreateArgumentException("bad %d", 3), "System.ArgumentException: bad 3" },
        { CreateNullReferenceException(), "System.NullReferenceException: " },
        { CreateInvalidOperationException("%s", "state"), "System.InvalidOperationException: state" },
        // Without a loaded core module the class library's exception stands in.
        { CreateVorelException("Transform child out of bounds"), "System.Exception: Transform child out of bounds" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(OrvaneDescribeException(reinterpret_cast<OrvaneObject*>(test.exception)), test.description);

    const std::string cut = OrvaneDescribeException(reinterpret_cast<OrvaneObject*>(CreateArgumentException("%s", longText.c_str())));
    EXPECT_EQ(cut, "System.ArgumentException: " + std::string(5119, 'x'));
}

// Runs the log callback in each mode and on a foreign thread, and checks which outputs it
// replaces.
TEST_F(ScriptingInvocationTests, ExtractManagedStackTrace_FollowsModeAndThreadAttachment)
{
    ScopedFixtureMonoManager manager;
    GetManagedModuleFixtureCalls().managedStackTrace = "at Game.Update ()";
    struct Case
    {
        const char* label;
        int32_t mode;
        bool onUnattachedThread;
        const char* expected;
    };
    // Mode 0 appends the file and line to the managed trace; the next mode leaves them out. In the
    // last two rows nothing may be written.
    const Case cases[] = {
        { "with file and line", 0, false, "at Game.Update ()\n[f.cpp line 3]" },
        { "without file and line", kLogModeDontExtractStacktrace, false, "at Game.Update ()" },
        { "no stack trace wanted", kLogModeDontUseStacktrace, false, "kept" },
        { "unattached thread", 0, true, "kept" },
    };
    for (const Case& test : cases)
    {
        // The placeholder text reveals whether an output was touched at all, which an empty string
        // could not.
        core::string stripped("kept");
        core::string stacktrace("kept");
        core::string file("f.cpp");
        int32_t line = 3;
        // Captures by reference, which works on the other thread because it is joined before these
        // locals go out of scope.
        auto extract = [&] { ExtractManagedStackTrace(core::string("message"), stripped, stacktrace, 0, file, line, test.mode, 0); };
        // A new thread has not been attached to the managed runtime, and the callback must then
        // leave its outputs alone.
        if (test.onUnattachedThread)
            std::thread(extract).join();
        else
            extract();
        EXPECT_EQ(std::string(stacktrace.c_str()), test.expected) << test.label;
        if (std::string(test.expected) == "kept")
        {
            EXPECT_EQ(std::string(stripped.c_str()), "kept") << test.label;
        }
    }
}

TEST_F(ScriptingInvocationTests, ThrowingExceptionTextExtractor_IsAskedOnceAndReported)
{
    ScopedFixtureMonoManager manager;
    ManagedModuleFixtureCalls& calls = GetManagedModuleFixtureCalls();
    // Makes the managed helper that turns an exception into text throw an exception of its own.
    calls.exceptionTextThrows = true;
    ConsoleCapture console;
    LogScriptingException(CreateArgumentException("original"), 0);
    // Exactly one call: a failure while describing an exception must not lead to another attempt
    // to describe that failure.
    EXPECT_EQ(calls.exceptionTextCalls, 1);
    EXPECT_TRUE(console.Contains("Couldn't extract exception string from exception (another exception of class "
        "'InvalidOperationException' was thrown while processing the stack trace)")) << console.Text();
}

// Shared by both hooks, because they are plain function pointers and cannot capture state; the
// prefixes 1 and 2 show the order they ran in.
std::string s_Recorded;
void RecordFirst(const char* name, const void*) { s_Recorded += std::string("1:") + name + ";"; }
void RecordSecond(const char* name, const void*) { s_Recorded += std::string("2:") + name + ";"; }
int32_t NativeAnswer() { return 11; }

TEST_F(ScriptingInvocationTests, RegisterInternalCall_RunsHooksInOrderThenReachesTheRuntime)
{
    AddInternalCallRegistrationHook(&RecordFirst);
    AddInternalCallRegistrationHook(&RecordSecond);
    // Cleared after the hooks are added, so only the registration below is recorded.
    s_Recorded.clear();
    RegisterInternalCall("ScriptingTests.Hooks::Answer", reinterpret_cast<const void*>(&NativeAnswer));
    EXPECT_EQ(s_Recorded, "1:ScriptingTests.Hooks::Answer;2:ScriptingTests.Hooks::Answer;");
    // Registered without a parameter list but looked up with one, so the runtime has to match on
    // the name alone.
    EXPECT_EQ(orvane_resolve_internal_call("ScriptingTests.Hooks::Answer()"), reinterpret_cast<const void*>(&NativeAnswer));
}
}
