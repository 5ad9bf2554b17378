/*
 * Checks encoding and decoding through the Encoding class on a started test runtime. The cases
 * cover exact bytes, the treatment of invalid input and the exceptions for bad arguments. The
 * fixture's two helpers move bytes between std::string and managed arrays so that results can be
 * compared directly.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Text/Encoding.h"

#include <string>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using System::Text::Encoding;

class ManagedEncoding : public ::testing::Test
{
protected:
    // Runs before each test, because the tests allocate managed strings and arrays.
    void SetUp() override { StartTestRuntime(); }

    // Passes the length explicitly, so zero bytes inside UTF-16 output do not end the string
    // early.
    static std::string Bytes(OrvaneArrayOf<uint8_t>* array) { return std::string(reinterpret_cast<const char*>(array->Elements()), static_cast<size_t>(array->length)); }
    static OrvaneArrayOf<uint8_t>* Array(const std::string& bytes)
    {
        OrvaneArrayOf<uint8_t>* array = OrvaneNewArrayOf<uint8_t>(static_cast<int64_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), array->Elements());
        return array;
    }
};

TEST_F(ManagedEncoding, EncodesAndDecodesEachEncodingByteForByte)
{
    // One character for each UTF-8 length from one to four bytes; the last is a surrogate pair in
    // UTF-16.
    const std::u16string text = u"A\u00e9\u20ac\U0001F600";
    const struct
    {
        const char* name;
        // The UTF-16 cases give their length of 10, since a plain literal would stop at its first
        // zero byte.
        std::string bytes;
    } cases[] = {
        { "utf-8", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" },
        { "UTF-16", std::string("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10) },
        { "utf-16BE", std::string("\0A\0\xE9\x20\xAC\xD8\x3D\xDE\x00", 10) },
        { "us-ascii", "A????" },
        { "iso-8859-1", "A\xE9???" },
    };
    for (const auto& c : cases)
    {
        Encoding* encoding = Encoding::GetEncoding(OrvaneNewString(c.name));
        OrvaneString* managed = System::String_FromView(text);
        EXPECT_EQ(Bytes(encoding->GetBytes(managed)), c.bytes) << c.name;
        EXPECT_EQ(encoding->GetByteCount(managed), static_cast<int32_t>(c.bytes.size())) << c.name;
    }
    // Only the first three encodings can hold the whole text; ASCII and Latin-1 have turned part
    // of it into question marks.
    for (int i = 0; i < 3; ++i)
    {
        Encoding* encoding = Encoding::GetEncoding(OrvaneNewString(cases[i].name));
        EXPECT_EQ(System::String_View(encoding->GetString(Array(cases[i].bytes))), text) << cases[i].name;
    }
    // Compares pointers, so it checks the shared instance as well as the case-insensitive alias.
    EXPECT_EQ(Encoding::get_UTF8(), Encoding::GetEncoding(OrvaneNewString("UTF8")));
    EXPECT_EQ(OrvaneStringToUTF8(Encoding::get_Unicode()->get_WebName()), "utf-16");
}

TEST_F(ManagedEncoding, InvalidInputBecomesReplacementCharacters)
{
    // The expected counts matter: after a bad lead byte decoding resumes at the next byte, so two
    // bad bytes give two replacements.
    const struct
    {
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        { "a\xFF" "b", u"a\uFFFDb" },
        { "\xC3", u"\uFFFD" },
        { "\xC0\xAF", u"\uFFFD\uFFFD" },            // overlong "/"
        { "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD" },  // an encoded surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(System::String_View(Encoding::get_UTF8()->GetString(Array(c.bytes))), c.expected);
    // A high surrogate followed by an ordinary letter is unpaired; the letter itself must survive.
    EXPECT_EQ(Bytes(Encoding::get_UTF8()->GetBytes(System::String_FromView(u"\xD800x"))), "\xEF\xBF\xBDx");
    EXPECT_EQ(OrvaneStringToUTF8(Encoding::get_UTF8()->GetStringRange(Array("hello"), 1, 3)), "ell");
}

TEST_F(ManagedEncoding, BadArgumentsRaise)
{
    EXPECT_EQ(RaisedExceptionClass([] { Encoding::GetEncoding(OrvaneNewString("klingon")); }), "System.ArgumentException");
    EXPECT_EQ(RaisedExceptionClass([] { Encoding::GetEncoding(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedExceptionClass([] { Encoding::get_UTF8()->GetBytes(nullptr); }), "System.ArgumentNullException");
    // Starting at 2, just one of the three bytes is left, so a count of 2 runs past the end.
    EXPECT_EQ(RaisedExceptionClass([&] { Encoding::get_UTF8()->GetStringRange(Array("abc"), 2, 2); }), "System.ArgumentOutOfRangeException");
}
}
