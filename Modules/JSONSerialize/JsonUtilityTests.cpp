/*
 * Tests the managed JSON entry points with small managed classes: creating, overwriting, bad text,
 * missing arguments, the lifetime of native records and printing. The fixture's FromJson makes the
 * call and flattens a raised exception into plain strings, so the tests can compare class and
 * message directly. Tests that need the caller's own text or a different class call JsonUtility
 * themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JsonSerializationTestClasses.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Runtime/Scripting/Serialization/ManagedRecordBindings.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

using namespace JsonTests;

namespace
{
struct Outcome
{
    ScriptingObjectPtr result;
    std::string exceptionClass;    // empty without exception
    std::string message;
};

// The manager is a member, so each test gets its own, set up before the body runs and torn down
// after it.
class JsonUtilityTest : public ::testing::Test
{
protected:
    // The class defaults to Plain, so a test without any class has to pass null explicitly. The
    // call happens in the initializer of outcome, which means exception is already filled when it
    // is checked.
    Outcome FromJson(const std::string& text, ScriptingObjectPtr target, ScriptingClassPtr klass = SerializationTestClass<Plain>())
    {
        ScriptingExceptionPtr exception = nullptr;
        Outcome outcome { JsonUtility::FromJsonInternal(core::string(text.c_str(), text.size()), target, klass, &exception), "", "" };
        if (exception == nullptr)
            return outcome;
        outcome.exceptionClass = GetScriptingClassName(GetScriptingObjectClass(exception));
        // "System.<class>: <message>"
        const std::string description = OrvaneDescribeException(reinterpret_cast<OrvaneObject*>(exception));
        // Only the first separator is cut: "System.ArgumentException: JSON parse error:
        // Missing..." yields "JSON parse error: Missing...", with the later colon kept.
        const size_t colon = description.find(": ");
        outcome.message = colon != std::string::npos ? description.substr(colon + 2) : description;
        return outcome;
    }

    // Returns a std::string copy because the converted temporary is gone after this statement.
    static std::string Text(OrvaneString* string) { return ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(string)).c_str(); }

    ScopedFixtureMonoManager m_Manager;
};

TEST_F(JsonUtilityTest, CreatingGivesAConstructedInstanceFilledFromTheText)
{
    Outcome empty = FromJson("{}", nullptr);
    ASSERT_NE(empty.result, nullptr);
    EXPECT_EQ(empty.exceptionClass, "");
    Plain* plain = reinterpret_cast<Plain*>(empty.result);
    // The 5 and "init" are set by the constructor, so they prove that it ran and that empty JSON
    // leaves its values alone. The unknown member "zzz" further down is ignored without an error.
    EXPECT_EQ(plain->a, 5);
    EXPECT_EQ(Text(plain->s), "init");

    Plain* filled = reinterpret_cast<Plain*>(FromJson("{\"a\":1,\"zzz\":2}", nullptr).result);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->a, 1);
    EXPECT_EQ(Text(filled->s), "init");
}

// The text names only "a", so "s" must keep the string it held before the call.
TEST_F(JsonUtilityTest, OverwritingChangesOnlyTheMembersGivenAndAnswersTheTarget)
{
    Plain* target = OrvaneNew<Plain>();
    target->a = 3;
    target->s = OrvaneNewString("kept");
    Outcome outcome = FromJson("{\"a\":1}", AsScriptingObject(target));
    EXPECT_EQ(outcome.result, AsScriptingObject(target));
    EXPECT_EQ(target->a, 1);
    EXPECT_EQ(Text(target->s), "kept");
}

TEST_F(JsonUtilityTest, BadTextRaisesArgumentExceptionAndChangesNothing)
{
    // 600 nested arrays are well-formed JSON, so this case can fail only on depth. The others
    // cover a root that is not an object, a truncated object and a second value after the root.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        { "[]", "JSON must represent an object type." },
        { "{", "JSON parse error: Missing a name for object member." },
        { "{} x", "JSON parse error: The document root must not follow by other values." },
        { "{\"a\":" + deep + "}", "JSON parse error: Terminate parsing due to Handler error." },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.message);
        Outcome created = FromJson(test.text, nullptr);
        EXPECT_EQ(created.result, nullptr);
        EXPECT_EQ(created.exceptionClass, "ArgumentException");
        EXPECT_EQ(created.message, test.message);

        Plain* target = OrvaneNew<Plain>();
        // A value absent from the texts, so any write to the target before the error would show.
        target->a = 3;
        Outcome overwritten = FromJson(test.text, AsScriptingObject(target));
        EXPECT_EQ(overwritten.result, nullptr);
        EXPECT_EQ(overwritten.message, test.message);
        EXPECT_EQ(target->a, 3);
    }
}

TEST_F(JsonUtilityTest, TheCallersTextIsNeverChanged)
{
    // The escapes matter: they decode to fewer characters, so parsing in place would overwrite
    // bytes of the very text it was given.
    const core::string text("{\"s\":\"a\\nb\\u0041\",\"a\":2}");
    const core::string before(text);
    ScriptingExceptionPtr exception = nullptr;
    Plain* plain = reinterpret_cast<Plain*>(JsonUtility::FromJsonInternal(text, nullptr, SerializationTestClass<Plain>(), &exception));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Text(plain->s), "a\nbA");
    EXPECT_EQ(text, before);
}

TEST_F(JsonUtilityTest, NoTargetAndNoClassRaisesArgumentNullException)
{
    Outcome outcome = FromJson("{}", nullptr, nullptr);
    EXPECT_EQ(outcome.result, nullptr);
    EXPECT_EQ(outcome.exceptionClass, "ArgumentNullException");
}

// Each read into a new object gives its curve, gradient, offset and style fields new wrappers
// with new native records; collecting the objects frees those records again.
TEST_F(JsonUtilityTest, RecordsOfReadWrappersAreFreedWhenTheWrappersAreCollected)
{
    const ManagedRecordKind kinds[] = { kManagedRecordCurve, kManagedRecordGradient, kManagedRecordOffset, kManagedRecordStyle };
    const core::string text("{\"curve\":{},\"gradient\":{},\"offset\":{\"m_Left\":1},\"style\":{}}");
    ScriptingClassPtr rows = SerializationTestClass<Rows>();
    // Collects leftovers of earlier work first, so they can't be freed later and lower the counts
    // taken as the starting point.
    CollectAndRunFinalizers();
    int32_t before[kManagedRecordKindCount];
    for (ManagedRecordKind kind : kinds)
        before[kind] = GetLiveManagedRecordCount(kind);

    ScriptingExceptionPtr exception = nullptr;
    Rows* held = reinterpret_cast<Rows*>(JsonUtility::FromJsonInternal(text, nullptr, rows, &exception));
    ASSERT_NE(held, nullptr);
    ASSERT_NE(held->offset, nullptr);
    EXPECT_EQ(static_cast<RectOffset*>(held->offset->m_Ptr)->left, 1);
    for (ManagedRecordKind kind : kinds)
        EXPECT_EQ(GetLiveManagedRecordCount(kind), before[kind] + 1) << kind;

    // Read where no stale copy on a scanned stack can keep the objects alive.
    int failedReads = 0;
    OnFinishedScriptingThread([&] {
        for (int read = 0; read < 100000; ++read)
        {
            ScriptingExceptionPtr failure = nullptr;
            // Failures are only counted here and checked once afterwards, since a loop that
            // creates nothing would pass the record limit below.
            if (JsonUtility::FromJsonInternal(text, nullptr, rows, &failure) == nullptr)
                ++failedReads;
        }
    });
    CollectAndRunFinalizers();
    EXPECT_EQ(failedReads, 0);
    for (ManagedRecordKind kind : kinds)
        EXPECT_LE(GetLiveManagedRecordCount(kind), before[kind] + 100) << kind;
    // The held object's records are still its own.
    EXPECT_EQ(static_cast<RectOffset*>(held->offset->m_Ptr)->left, 1);
}

// The string "s" is never set here and prints as "", not as null. A null object gives empty text
// rather than an error.
TEST_F(JsonUtilityTest, ToJsonIsCompactOrIndentedByFourSpaces)
{
    Plain* plain = OrvaneNew<Plain>();
    plain->a = 1;
    EXPECT_STREQ(JsonUtility::ToJsonInternal(AsScriptingObject(plain), false).c_str(), "{\"a\":1,\"s\":\"\"}");
    EXPECT_STREQ(JsonUtility::ToJsonInternal(AsScriptingObject(plain), true).c_str(), "{\n    \"a\": 1,\n    \"s\": \"\"\n}");
    EXPECT_STREQ(JsonUtility::ToJsonInternal(nullptr, false).c_str(), "");
}
}
