/*
 * Checks the look-up, string, array and thread rules of the scripting layer against classes from a
 * managed test image. Each test starts the managed runtime through the fixture, takes class
 * handles straight from that image and compares the returned pointers by identity, so a result
 * from the wrong class in a hierarchy fails even when the method names agree. Only the nested-name
 * test goes through assembly file names, and it keeps a fixture manager alive for that.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
class ScriptingApiTests : public testing::Test
{
protected:
    void SetUp() override { StartManagedTestRuntime(); }

    static ScriptingClassPtr Class(const char* name)
    {
        return GetScriptingClassFromImage(reinterpret_cast<ScriptingImagePtr>(GetManagedTestImage(kTestScriptImage)), "ScriptingTests", name);
    }
};

TEST_F(ScriptingApiTests, MethodSearch_FollowsCountModeAndParentRules)
{
    // Derived declares its own Shared and gets Inherited from Base, so one pair of classes covers
    // overriding by name, parent search and mode filtering.
    ScriptingClassPtr base = Class("Base");
    ScriptingClassPtr derived = Class("Derived");
    ASSERT_NE(derived, nullptr);
    ScriptingMethodPtr inherited = FindScriptingMethodInClass(base, "Inherited", -1);
    ScriptingMethodPtr baseShared = FindScriptingMethodInClass(base, "Shared", 1);
    // Parents are left out here so that this handle can only be Derived's own Shared; a plain
    // search could quietly yield Base's.
    ScriptingMethodPtr derivedShared = FindScriptingMethodInClassWithSignature(derived, "Shared", 1, kScriptingMethodDontSearchParents, nullptr);
    ASSERT_NE(baseShared, nullptr);
    ASSERT_NE(derivedShared, nullptr);

    struct Case
    {
        const char* name;
        int32_t count;
        int32_t mode;
        ScriptingMethodPtr expected;
    };
    // A count of 2 fits neither Shared, and NoParameters rejects both although the count of 1
    // agrees, because count and mode must hold together. The lower-case name shows that matching
    // is case-sensitive.
    const Case cases[] = {
        { "Inherited", -1, kScriptingMethodAny, inherited },
        { "Inherited", -1, kScriptingMethodDontSearchParents, nullptr },
        { "Shared", -1, kScriptingMethodAny, derivedShared },
        { "Shared", -1, kScriptingMethodInstanceOnly, baseShared },   // the static match is skipped
        { "Shared", 2, kScriptingMethodAny, nullptr },
        { "Shared", 1, kScriptingMethodNoParameters, nullptr },
        { "shared", -1, kScriptingMethodAny, nullptr },
    };
    for (const Case& test : cases)
        EXPECT_EQ(FindScriptingMethodInClassWithSignature(derived, test.name, test.count, test.mode, nullptr), test.expected)
            << test.name << " count " << test.count << " mode " << test.mode;

    EXPECT_EQ(FindScriptingMethodByName(nullptr, "Shared"), nullptr);
    EXPECT_EQ(FindScriptingMethodInClassOrParents(derived, "Inherited", kScriptingMethodStaticOnly), inherited);
    // The stop class itself is not searched: stopping at Base leaves only Derived, which lacks the
    // method. A null stop class lets the walk cover the whole parent chain.
    EXPECT_EQ(FindScriptingMethodBelowClass("Inherited", derived, base), nullptr);
    EXPECT_EQ(FindScriptingMethodBelowClass("Inherited", derived, nullptr), inherited);
}

TEST_F(ScriptingApiTests, ParameterTypes_FilterOnlyTheClassItself)
{
    ScriptingClassPtr derived = Class("Derived");
    // The type is read from Base's Shared, so the first search below uses exactly the type that
    // method declares.
    ScriptingTypePtr intType = GetScriptingMethodParameterType(FindScriptingMethodInClass(Class("Base"), "Shared", 1), 0);
    ScriptingTypePtr objectType = GetScriptingClassType(Class("Plain"));
    EXPECT_NE(FindScriptingMethodInClassWithSignature(derived, "Shared", 1, kScriptingMethodAny, &intType), nullptr);
    // A mismatch in the class goes on to the parent, which is searched without the types.
    ScriptingMethodPtr found = FindScriptingMethodInClassWithSignature(derived, "Shared", 1, kScriptingMethodAny, &objectType);
    // Base's Shared does not take a Plain either. Getting it back proves that the types were
    // dropped for the parent while name and count still applied.
    EXPECT_EQ(GetScriptingMethodDeclaringClass(found), Class("Base"));
}

TEST_F(ScriptingApiTests, NullSystemTypeAndNullClass_GiveNull)
{
    EXPECT_EQ(GetScriptingSystemTypeOfClass(nullptr), nullptr);
    EXPECT_EQ(GetScriptingClassFromSystemType(nullptr), nullptr);
    // Going from class to System.Type object and back must end at the same class pointer.
    ScriptingObjectPtr type = GetScriptingSystemTypeOfClass(Class("Plain"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(GetScriptingClassFromSystemType(type), Class("Plain"));
}

TEST_F(ScriptingApiTests, StringsConvertLeniently)
{
    EXPECT_EQ(std::string(ScriptingStringToUTF8(nullptr).c_str()), "");
    struct Case
    {
        std::u16string text;
        std::string expected;
    };
    // The expected bytes cover each UTF-8 length: U+00E9 takes two, U+20AC three and the surrogate
    // pair four. A lone 0xD800 is encoded as three bytes of its own instead of being replaced or
    // dropped. The last case turns 500 UTF-16 units into 1500 bytes, so output size cannot be
    // taken from the unit count.
    const Case cases[] = {
        { u"plain", "plain" },
        { u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac" },
        { u"\U0001F600", "\xf0\x9f\x98\x80" },
        { std::u16string(1, char16_t(0xD800)) + u"x", "\xed\xa0\x80x" },  // unpaired high surrogate
        { std::u16string(499, u'a'), std::string(499, 'a') },
        { std::u16string(500, u'\u20ac'), [] { std::string s; for (int i = 0; i < 500; ++i) s += "\xe2\x82\xac"; return s; }() },
    };
    for (const Case& test : cases)
    {
        OrvaneString* managed = OrvaneNewString(test.text.data(), static_cast<int32_t>(test.text.size()));
        const core::string converted = ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(managed));
        // Building the string from pointer and size makes the comparison cover the converted
        // length as well as the characters.
        EXPECT_EQ(std::string(converted.c_str(), converted.size()), test.expected);
    }
}

TEST_F(ScriptingApiTests, ArraysAddressElementsAfterTheHeader)
{
    ScriptingClassPtr plain = Class("Plain");
    // The elements are references, hence an element size of 8 bytes.
    ScriptingArrayPtr array = CreateScriptingArray(plain, 8, 3);
    ASSERT_EQ(GetScriptingArrayLength(array), 3);
    EXPECT_EQ(GetScriptingArrayLength(nullptr), 0);
    ScriptingObjectPtr element = CreateScriptingObject(plain);
    SetScriptingArrayElementPointer(array, 2, element);
    EXPECT_EQ(*GetScriptingArrayElementPointerAddress(array, 2), element);
    // Elements start at offset 32, so index 1 with 8-byte elements lies at 32 + 1 * 8 = 40.
    EXPECT_EQ(GetScriptingArrayElementAddress(array, 1, 8), reinterpret_cast<char*>(array) + 40);
}

TEST_F(ScriptingApiTests, ScopedThreadAttach_AttachesOnlyNewWorkers)
{
    ScopedThreadAttach onMain(GetScriptingDomain());
    // Both flags start at the opposite of the expected value, so the test cannot pass unless the
    // worker really assigned them.
    bool attachedBefore = true;
    bool attachedAfter = false;
    std::thread worker([&] {
        attachedBefore = IsScriptingThreadAttached();
        ScopedThreadAttach attach(GetScriptingDomain());
        // A second scope on the same thread must find it attached and leave it so.
        ScopedThreadAttach again(GetScriptingDomain());
        attachedAfter = IsScriptingThreadAttached();
    });
    // The worker writes to locals of this function, so they may be read only after the join.
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedAfter);
}

TEST_F(ScriptingApiTests, NestedNames_FindTheInnerClassAndFailOnAnyBadSegment)
{
    ScopedFixtureMonoManager manager;
    ScriptingClassPtr outer = Class("Outer");
    ScriptingClassPtr inner = FindScriptingClass(kTestScriptImage, "ScriptingTests", "Outer/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(GetScriptingClassDeclaringClass(inner), outer);
    EXPECT_EQ(FindScriptingClass(kTestScriptImage, "ScriptingTests", "Outer"), outer);

    // Empty segments count as bad ones, whether in the middle or at the end. A valid start such as
    // Outer must not be returned when a later segment fails.
    for (const char* name : { "Outer/Missing", "Outer//Inner", "Outer/", "Outer/Inner/", "Missing/Inner" })
    {
        // A new capture for each name keeps the message of the previous round out of the checks.
        // The quiet look-up has to run first, while the console text is still empty.
        ConsoleCapture console;
        EXPECT_EQ(FindScriptingClass(kTestScriptImage, "ScriptingTests", name), nullptr) << name;
        EXPECT_EQ(console.Text(), "") << name;
        EXPECT_EQ(GetScriptingClass(kTestScriptImage, "ScriptingTests", name), nullptr) << name;
        EXPECT_TRUE(console.Contains((std::string("Unable to find type [Assembly-CSharp.dll]ScriptingTests.") + name).c_str()))
            << console.Text();
    }
}

TEST_F(ScriptingApiTests, ClassLibraryInterfacesAreLinkedIntoEngineBinaries)
{
    // Interface methods have no body to call directly, yet they must be found by name like those
    // of a class.
    ScriptingMethodPtr moveNext = GetCorlibScriptingMethod("System.Collections", "IEnumerator", "MoveNext");
    ASSERT_NE(moveNext, nullptr);
    EXPECT_EQ(GetScriptingMethodParameterCount(moveNext), 0);
    EXPECT_NE(GetCorlibScriptingMethod("System", "IDisposable", "Dispose"), nullptr);
}
}
