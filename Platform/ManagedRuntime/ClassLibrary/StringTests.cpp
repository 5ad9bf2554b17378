#include "Platform/ManagedRuntime/ClassLibrary/String.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using namespace System;

class ManagedString : public ::testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }

    static OrvaneString* S(const char* text) { return OrvaneNewString(text); }
    static std::string U8(OrvaneString* text) { return OrvaneStringToUTF8(text); }
};

TEST_F(ManagedString, CompositeFormattingFillsItemsWithFormatsAndAlignment)
{
    const struct
    {
        const char* format;
        OrvaneObject* argument;
        const char* expected;
    } cases[] = {
        { "{0:F2}", OrvaneBoxValue(1.5), "1.50" },
        { "{0:N0}", OrvaneBoxValue(int32_t(1234567)), "1,234,567" },
        { "{0:D3}", OrvaneBoxValue(int32_t(7)), "007" },
        { "{0:X}", OrvaneBoxValue(int32_t(255)), "FF" },
        { "{0:P}", OrvaneBoxValue(0.25), "25.00 %" },
        { "[{0,5}]", OrvaneBoxValue(int32_t(42)), "[   42]" },
        { "[{0,-5}]", OrvaneBoxValue(int32_t(42)), "[42   ]" },
        { "{{{0}}}", S("x"), "{x}" },
        { "{0}", OrvaneBoxValue(0.1f), "0.1" },
        { "{0}", OrvaneBoxValue(true), "True" },
        { "{0}", OrvaneBoxValue(u'c'), "c" },
        { "<{0}>", nullptr, "<>" },
        { "{0}", S("text"), "text" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(String_Format1(S(c.format), c.argument)), c.expected) << c.format;
    EXPECT_EQ(U8(String_Format3(S("{2}-{1}-{0}"), S("a"), S("b"), S("c"))), "c-b-a");
}

TEST_F(ManagedString, MalformedCompositeFormatsRaiseFormatException)
{
    for (const char* format : { "{", "}", "{0", "{a}", "{1}", "{0,}", "{0:{}" })
        EXPECT_EQ(RaisedExceptionClass([&] { String_Format1(S(format), S("x")); }), "System.FormatException") << format;
    EXPECT_EQ(RaisedExceptionClass([&] { String_Format1(nullptr, S("x")); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedExceptionClass([&] { String_Format1(S("{0:Q}"), OrvaneBoxValue(int32_t(1))); }), "System.FormatException");
}

TEST_F(ManagedString, NumberParsingRaisesWhatTheClassLibraryRaises)
{
    EXPECT_EQ(Number_Parse<int32_t>(S(" -12 ")), -12);
    EXPECT_EQ(Number_Parse<float>(S("2.5")), 2.5f);
    EXPECT_TRUE(Boolean_Parse(S("true")));
    EXPECT_EQ(RaisedExceptionClass([&] { Number_Parse<int32_t>(S("1x")); }), "System.FormatException");
    EXPECT_EQ(RaisedExceptionClass([&] { Number_Parse<int32_t>(S("3000000000")); }), "System.OverflowException");
    EXPECT_EQ(RaisedExceptionClass([&] { Number_Parse<int32_t>(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedExceptionClass([&] { Boolean_Parse(S("maybe")); }), "System.FormatException");
    int32_t value = 99;
    EXPECT_FALSE(Number_TryParse<int32_t>(S("nope"), &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(Number_TryParse<int32_t>(S("17"), &value));
    EXPECT_EQ(value, 17);
    EXPECT_EQ(U8(Number_ToString(1.0 / 3.0, S("R"))), "0.3333333333333333");
}

TEST_F(ManagedString, BoxedValuesPrintThroughObjectToString)
{
    EXPECT_EQ(U8(Object_ToString(OrvaneBoxValue(int32_t(-5)))), "-5");
    EXPECT_EQ(U8(Object_ToString(OrvaneBoxValue(2.5f))), "2.5");
    EXPECT_TRUE(Object_Equals(OrvaneBoxValue(int32_t(3)), OrvaneBoxValue(int32_t(3))));
    EXPECT_FALSE(Object_Equals(OrvaneBoxValue(int32_t(3)), OrvaneBoxValue(int64_t(3))));
}

TEST_F(ManagedString, ComparisonIsOrdinalOrCultureAsAsked)
{
    EXPECT_LT(String_CompareOrdinal(S("B"), S("a")), 0);
    EXPECT_GT(String_Compare(S("B"), S("a")), 0);
    EXPECT_LT(String_Compare(S("a"), S("A")), 0);
    EXPECT_EQ(String_CompareComparison(S("abc"), S("ABC"), StringComparison::OrdinalIgnoreCase), 0);
    EXPECT_LT(String_Compare(nullptr, S("")), 0);
    EXPECT_TRUE(String_EqualsComparison(S("File://x"), S("file://X"), StringComparison::OrdinalIgnoreCase));
    EXPECT_FALSE(String_Equals(S("a"), S("A")));
    EXPECT_EQ(String_GetHashCode(S("key")), String_GetHashCode(S("key")));
}

TEST_F(ManagedString, SearchingTrimmingAndCaseMapping)
{
    OrvaneString* text = S("  Hello, World  ");
    EXPECT_EQ(U8(String_Trim(text)), "Hello, World");
    EXPECT_EQ(U8(String_ToUpperInvariant(S("straße é"))), "STRAßE É");
    EXPECT_EQ(U8(String_ToLowerInvariant(S("ÀB"))), "àb");
    EXPECT_EQ(String_IndexOf(text, S("world"), 0, StringComparison::OrdinalIgnoreCase), 9);
    EXPECT_EQ(String_IndexOf(text, S("world"), 0, StringComparison::Ordinal), -1);
    EXPECT_EQ(String_LastIndexOfChar(text, u'o'), 10);
    EXPECT_TRUE(String_StartsWith(S("file:///a"), S("FILE://"), StringComparison::OrdinalIgnoreCase));
    EXPECT_TRUE(String_EndsWith(S("name.png"), S(".png"), StringComparison::Ordinal));
    EXPECT_EQ(U8(String_Replace(S("a\\b\\c"), S("\\"), S("/"))), "a/b/c");
    EXPECT_EQ(U8(String_SubstringLength(S("abcdef"), 2, 3)), "cde");
    EXPECT_EQ(U8(String_PadLeft(S("7"), 3, u'0')), "007");
    EXPECT_EQ(RaisedExceptionClass([&] { String_SubstringLength(S("abc"), 2, 5); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedExceptionClass([&] { String_Trim(nullptr); }), "System.NullReferenceException");
}

TEST_F(ManagedString, SplittingAndJoining)
{
    auto* separators = OrvaneNewArrayOf<char16_t>(1);
    separators->Elements()[0] = u',';
    OrvaneArrayOf<OrvaneString*>* pieces = String_Split(S("a,,b,"), separators, StringSplitOptions::None);
    ASSERT_EQ(pieces->Length(), 4);
    EXPECT_EQ(U8(pieces->Elements()[1]), "");
    EXPECT_EQ(String_Split(S("a,,b,"), separators, StringSplitOptions::RemoveEmptyEntries)->Length(), 2);
    EXPECT_EQ(U8(String_Join(S("|"), pieces)), "a||b|");
    auto* lineBreaks = OrvaneNewArrayOf<OrvaneString*>(1);
    lineBreaks->Elements()[0] = S("\r\n");
    EXPECT_EQ(String_SplitStrings(S("x\r\ny\r\n"), lineBreaks, StringSplitOptions::None)->Length(), 3);
}
}
