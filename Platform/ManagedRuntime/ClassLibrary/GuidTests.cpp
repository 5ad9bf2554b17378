/*
 * Checks Guid parsing, formatting and generation with strings made by a started test runtime. One
 * known value is carried through the text forms, while malformed input goes to both Parse and
 * TryParse, which report failure differently.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Guid.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using System::Guid;

class ManagedGuid : public ::testing::Test
{
protected:
    // Strings and exception classes come from the runtime, so it has to be running before a test
    // body creates either.
    void SetUp() override { StartTestRuntime(); }
    static OrvaneString* S(const char* text) { return OrvaneNewString(text); }
    static std::string U8(OrvaneString* text) { return OrvaneStringToUTF8(text); }
};

TEST_F(ManagedGuid, EveryTextFormParsesToTheSameValueAndFormatsBack)
{
    const Guid expected = Guid::Parse(S("0f8fad5b-d9cb-469f-a165-70867728950e"));
    for (const char* text : { "0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5BD9CB469FA16570867728950E", "{0f8fad5b-d9cb-469f-a165-70867728950e}",
             "(0F8FAD5B-D9CB-469F-A165-70867728950E)", "  0f8fad5b-d9cb-469f-a165-70867728950e  " })
        EXPECT_TRUE(Guid::Parse(S(text)).Equals(expected)) << text;

    const struct
    {
        const char* format;
        const char* expected;
    } cases[] = {
        { "D", "0f8fad5b-d9cb-469f-a165-70867728950e" },
        { "N", "0f8fad5bd9cb469fa16570867728950e" },
        { "B", "{0f8fad5b-d9cb-469f-a165-70867728950e}" },
        { "p", "(0f8fad5b-d9cb-469f-a165-70867728950e)" },
        { "", "0f8fad5b-d9cb-469f-a165-70867728950e" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(expected.ToStringFormat(S(c.format))), c.expected) << c.format;
    EXPECT_EQ(U8(Guid::Empty.ToString()), "00000000-0000-0000-0000-000000000000");
    // The first three fields are little-endian in the byte form.
    EXPECT_EQ(expected.ToByteArray()->Elements()[0], 0x5b);
}

TEST_F(ManagedGuid, MalformedTextFailsAsTheClassLibraryDoes)
{
    // In order: empty text, one digit short, an underscore where a dash belongs, mismatched
    // brackets, and a last character that is not a hex digit.
    for (const char* text : { "", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b_d9cb-469f-a165-70867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e)",
             "0f8fad5bd9cb469fa16570867728950g" })
    {
        EXPECT_EQ(RaisedExceptionClass([&] { Guid::Parse(S(text)); }), "System.FormatException") << text;
        // Starting from a non-empty value shows that a failed TryParse overwrites its result
        // rather than leaving it alone.
        Guid result = Guid::NewGuid();
        EXPECT_FALSE(Guid::TryParse(S(text), &result));
        EXPECT_TRUE(result.Equals(Guid::Empty));
    }
    EXPECT_EQ(RaisedExceptionClass([] { Guid::Parse(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedExceptionClass([&] { Guid::Empty.ToStringFormat(S("X")); }), "System.FormatException");
}

TEST_F(ManagedGuid, NewGuidsAreDistinctVersionFourValues)
{
    const Guid a = Guid::NewGuid();
    const Guid b = Guid::NewGuid();
    EXPECT_FALSE(a.Equals(b));
    const std::string text = U8(a.ToString());
    // Character 14 opens the third group (8 + 1 + 4 + 1) and carries the version. Character 19
    // opens the fourth, where the top bits 10 allow only 8, 9, a or b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);
    EXPECT_TRUE(Guid::Parse(a.ToString()).Equals(a));
}
}
