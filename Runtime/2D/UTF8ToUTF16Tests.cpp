#include "Runtime/2D/UTF8ToUTF16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Converts with the documented destination room of one unit per byte.
bool Convert(const std::string& utf8, std::u16string& out)
{
    std::vector<char16_t> buffer(utf8.size() + 1, u'?');
    int32_t length = -1;
    const bool converted = UTF8ToUTF16(utf8.data(), utf8.size(), buffer.data(), length);
    out.assign(buffer.data(), length < 0 ? 0 : length);
    return converted;
}
}

TEST(UTF8ToUTF16, ConvertsWellFormedText)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
        {"\xDF\xBF", u"\u07ff"},
        {"\xE0\xA0\x80", u"\u0800"},
        {"\xE2\x82\xAC", u"\u20ac"},
        {"\xED\x9F\xBF", u"\ud7ff"},
        {"\xEF\xBF\xBF", u"\uffff"},
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases)
    {
        std::u16string converted;
        EXPECT_TRUE(Convert(c.utf8, converted)) << c.utf8;
        EXPECT_EQ(converted, c.utf16) << c.utf8;
    }
}

TEST(UTF8ToUTF16, RejectsMalformedTextWithLengthZero)
{
    const char* cases[] = {
        "\x80",              // continuation byte without a lead
        "a\xBF",             // the same after valid text
        "\xC0\x80",          // overlong NUL
        "\xC1\xBF",          // overlong two-byte form
        "\xE0\x9F\xBF",      // overlong three-byte form
        "\xF0\x8F\xBF\xBF",  // overlong four-byte form
        "\xED\xA0\x80",      // encoded high surrogate
        "\xED\xBF\xBF",      // encoded low surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // lead byte past the range
        "\xFF",
        "\xC3",              // cut off by the end
        "ab\xE2\x82",
        "\xF0\x9F\x98",
        "\xC3(",             // lead followed by a non-continuation byte
        "\xE2\x28\xA1",
    };
    for (const char* utf8 : cases)
    {
        std::u16string converted;
        EXPECT_FALSE(Convert(utf8, converted)) << utf8;
        EXPECT_TRUE(converted.empty()) << utf8;
    }
}
