/*
 * Checks the stack text helpers on raw text, on an exception chain and on hand-built frames,
 * comparing whole strings so that separators and newlines count too. Each test starts the managed
 * test runtime before it creates managed objects. The project folder is static state shared by the
 * tests, so those that set it put it back to "" at the end.
 */
#include "managed/engine-api/services/logging/StackTraceUtility.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Diagnostics/StackTrace.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
using VorelEngine::StackTraceUtility;

// Shows null as "<null>", so a null result cannot pass for an empty string.
std::string Text(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : "<null>"; }

// Stripping is switched on for every case, and a null pointer reaches the function as a null
// string.
std::string Postprocess(const char* raw) { return Text(StackTraceUtility::PostprocessStacktrace(raw != nullptr ? OrvaneNewString(raw) : nullptr, true)); }

TEST(StackTraceUtilityTest, PostprocessingCleansRawLines)
{
    StartManagedTestRuntime();
    // Given with backslashes on purpose: the Door.cs case matches only if both the folder and the
    // line are converted to slashes.
    StackTraceUtility::SetProjectFolder(OrvaneNewString("C:\\Game\\"));
    const struct
    {
        const char* raw;
        const char* expected;
    } cases[] = {
        { nullptr, "" },
        { "\n  \n\n", "" },
        { "at Game.Door:Open (int) [0x0001c] in: C:\\Game\\Scripts\\Door.cs:12", "Game.Door:Open (int) (at Scripts/Door.cs:12)\n" },
        { "Game.Door:Open ()\n(runtime invoke) Game.Door:Open ()\n[native]", "Game.Door:Open ()\n" },
        { "Game.Door:Open () in: <unknown file>:0", "Game.Door:Open ()\n" },
        { "Game.Door:Open ()\nVorelEngine.SetupCoroutine:InvokeMoveNext ()\nGame.Later:Run ()", "Game.Door:Open ()\n" },
    };
    // The raw text is added to a failure message to tell the cases apart; null needs a substitute
    // because it cannot be streamed as a C string.
    for (const auto& test : cases)
        EXPECT_EQ(Postprocess(test.raw), test.expected) << (test.raw != nullptr ? test.raw : "null");
    StackTraceUtility::SetProjectFolder(OrvaneNewString(""));
}

// Writes the stack and inner exception straight into the fields, so the texts are fixed without
// anything being thrown.
System::Exception* NewException(OrvaneClass* klass, const char* message, const char* stack, System::Exception* inner)
{
    auto* exception = static_cast<System::Exception*>(OrvaneCreateException(klass, message));
    exception->_stackTraceString = OrvaneNewString(stack);
    exception->_innerException = inner;
    return exception;
}

// The outer exception is passed in, yet the message must be the inner one's, and the outer one's
// text must appear only in the "Wrapped by" line.
TEST(StackTraceUtilityTest, AnExceptionChainGivesTheInnerMessageAndTheStacksInnermostFirst)
{
    StartManagedTestRuntime();
    System::Exception* inner = NewException(OrvaneClassOf<System::ArgumentException>(), "bad value", "at Inner()", nullptr);
    System::Exception* outer = NewException(OrvaneClassOf<System::InvalidOperationException>(), "failed", "at Outer()", inner);
    OrvaneString* message = nullptr;
    OrvaneString* stack = nullptr;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, &message, &stack);
    EXPECT_EQ(Text(message), "ArgumentException: bad value");
    // The text ends right after the outer stack's newline, so the appended call stack is expected
    // to be empty here.
    EXPECT_EQ(Text(stack), "at Inner()\nWrapped by InvalidOperationException: failed\nat Outer()\n");

    // A message of spaces counts as none, leaving the bare type name.
    System::Exception* blank = NewException(OrvaneClassOf<System::Exception>(), "   ", "at Blank()", nullptr);
    StackTraceUtility::ExtractStringFromExceptionInternal(blank, &message, &stack);
    EXPECT_EQ(Text(message), "Exception");

    // rfind with position 0 can match only at the start, so a result of 0 means that the
    // description begins with the exception's type. A string stands in for an object that is no
    // exception.
    EXPECT_EQ(DescribeRaised([&] { StackTraceUtility::ExtractStringFromExceptionInternal(OrvaneNewString("x"), &message, &stack); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, &message, &stack); }).rfind("System.ArgumentException", 0), 0u);
}

// Both frames use the same method, so the file part is the only difference between the two
// expected lines.
TEST(StackTraceUtilityTest, FramesNameTypeMethodAndParametersAndAFileOnlyWhenKnown)
{
    StartManagedTestRuntime();
    StackTraceUtility::SetProjectFolder(OrvaneNewString("/game/"));
    auto* method = System::Reflection::MethodInfo_For(OrvaneFindMethod(OrvaneClassOf<ScriptingTests::Derived>(), "Shared", 1));
    // Stops the test here if the lookup fails, before frames are built on a null method.
    ASSERT_NE(method, nullptr);
    OrvaneArrayOf<System::Diagnostics::StackFrame*>* frames = OrvaneNewArrayOf<System::Diagnostics::StackFrame*>(2);
    frames->Elements()[0] = System::Diagnostics::StackFrame::New(method, OrvaneNewString("/game/Scripts/Derived.cs"), 7);
    // Without a file name the line number is not printed either.
    frames->Elements()[1] = System::Diagnostics::StackFrame::New(method, nullptr, 0);
    auto* trace = OrvaneNew<System::Diagnostics::StackTrace>();
    trace->ctorFrames(frames);
    EXPECT_EQ(Text(StackTraceUtility::ExtractFormattedStackTrace(trace)),
        "ScriptingTests.Derived:Shared(Int32) (at Scripts/Derived.cs:7)\nScriptingTests.Derived:Shared(Int32)\n");
    StackTraceUtility::SetProjectFolder(OrvaneNewString(""));
}
}
