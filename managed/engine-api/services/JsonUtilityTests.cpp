/*
 * Tests the JSON wrapper in two parts: argument handling that is settled before any engine call,
 * and a round trip of a boxed Vector3 with the engine's JSON bindings registered. DescribeRaised
 * turns a raised exception into text, which is compared either in full or by the type name at its
 * start.
 */
#include "managed/engine-api/services/JsonUtility.h"

#include <gtest/gtest.h>

#include "Runtime/Export/JsonUtilityBindings.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/EngineObjects.h"

namespace
{
using VorelEngine::JsonUtility;

TEST(ManagedJsonUtilityTest, ArgumentsAreCheckedBeforeTheEngineIsAsked)
{
    // This test does not register the JSON bindings itself; every result expected below is decided
    // by the wrapper before an internal call.
    ScopedFixtureMonoManager manager;
    EXPECT_EQ(OrvaneStringToUTF8(JsonUtility::ToJson(nullptr)), "");
    // A plain engine object: neither a script component nor a scriptable object.
    VorelEngine::Object* plain = OrvaneNew<VorelEngine::Transform>();
    EXPECT_EQ(DescribeRaised([&] { JsonUtility::ToJson(plain, true); }), "System.ArgumentException: JsonUtility.ToJson does not support engine types.");

    // Both arguments are null, but the text is checked first, so the answer is null and not
    // ArgumentNullException.
    EXPECT_EQ(JsonUtility::FromJson(nullptr, nullptr), nullptr);
    EXPECT_EQ(JsonUtility::FromJson(OrvaneNewString(""), nullptr), nullptr) << "the type is not looked at";
    EXPECT_EQ(JsonUtility::FromJson<ScriptingTests::Plain>(nullptr), nullptr);
    // The value-type form unboxes with the type test: no object cannot become a value.
    EXPECT_EQ(DescribeRaised([] { JsonUtility::FromJson<VorelEngine::Vector3>(OrvaneNewString("")); }).rfind("System.NullReferenceException", 0), 0u);
    // Searching backwards from position 0 can match only at the start, so 0 means the description
    // begins with this type name and the message stays free to change.
    EXPECT_EQ(DescribeRaised([] { JsonUtility::FromJson(OrvaneNewString("{}"), nullptr); }).rfind("System.ArgumentNullException", 0), 0u);
    EXPECT_EQ(DescribeRaised([] { JsonUtility::FromJson(OrvaneNewString("{}"), System::TypeOf<VorelEngine::Transform>()); }),
        "System.ArgumentException: Cannot deserialize JSON to new instances of type 'Transform.'");
    // Object is not its own subclass, so this case covers the separate equality comparison in
    // FromJson.
    EXPECT_EQ(DescribeRaised([] { JsonUtility::FromJson(OrvaneNewString("{}"), System::TypeOf<VorelEngine::Object>()); }),
        "System.ArgumentException: Cannot deserialize JSON to new instances of type 'Object.'");
}

TEST(ManagedJsonUtilityTest, ValuesRoundTripThroughTheEngineAndBadTextRaises)
{
    ScopedFixtureMonoManager manager;
    RegisterJsonUtilityBindings();
    OrvaneString* text = JsonUtility::ToJson(OrvaneBoxValue(VorelEngine::Vector3 { 1.5f, -2.0f, 0.25f }));
    // Without pretty printing there are no spaces, and the whole number -2 keeps its decimal part.
    EXPECT_EQ(OrvaneStringToUTF8(text), "{\"x\":1.5,\"y\":-2.0,\"z\":0.25}");
    const VorelEngine::Vector3 back = JsonUtility::FromJson<VorelEngine::Vector3>(text);
    // Exact comparison works because a float holds 1.5, -2 and 0.25 without rounding.
    EXPECT_EQ(back.x, 1.5f);
    EXPECT_EQ(back.y, -2.0f);
    EXPECT_EQ(back.z, 0.25f);
    // The text stops after the colon. It is not empty and the type is allowed, so the wrapper lets
    // it through and the exception comes from the parsing behind it.
    EXPECT_EQ(DescribeRaised([] { JsonUtility::FromJson<VorelEngine::Vector3>(OrvaneNewString("{\"x\":")); }).rfind("System.ArgumentException", 0), 0u);
}
}
