/*
 * Checks the string readers against hand-built managed string layouts, covering null, direct
 * access to length and characters, and conversion to UTF-8.
 */
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"

#include <gtest/gtest.h>

#include "Runtime/Testing/Managed/ManagedStringLayout.h"

TEST(ScriptingStrings, NullStringReadsAsEmpty)
{
    EXPECT_EQ(GetScriptingStringChars(nullptr), nullptr);
    EXPECT_EQ(GetScriptingStringLength(nullptr), 0);
    EXPECT_TRUE(ScriptingStringToEngineString(nullptr).empty());
}

TEST(ScriptingStrings, CharsAndLengthComeFromTheStringLayout)
{
    ManagedStringLayout text(u"hello");
    EXPECT_EQ(GetScriptingStringLength(text.Get()), 5);
    EXPECT_EQ(GetScriptingStringChars(text.Get())[0], u'h');
    // Index 4 is the last of five code units; no terminator follows it.
    EXPECT_EQ(GetScriptingStringChars(text.Get())[4], u'o');
}

TEST(ScriptingStrings, ConvertsToUtf8)
{
    struct Case
    {
        std::u16string text;
        const char* utf8;
    };
    // The euro sign U+20AC becomes three bytes. Its literal is split before the 5 because a hex
    // escape would otherwise take that digit in.
    const Case cases[] = {
        {u"", ""},
        {u"plain ascii", "plain ascii"},
        {u"caf\u00e9", "caf\xC3\xA9"},
        {u"\u20ac5", "\xE2\x82\xAC" "5"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        // Unpaired surrogates keep their own 3-byte form rather than ending the text.
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xED\xA0\x80x"},
        {std::u16string(1, char16_t(0xDC00)), "\xED\xB0\x80"},
        {u"a long text that does not fit the inline buffer \u00e9\u00e9", "a long text that does not fit the inline buffer \xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        ManagedStringLayout text(c.text);
        core::string converted = ScriptingStringToEngineString(text.Get());
        EXPECT_STREQ(converted.c_str(), c.utf8);
        // EXPECT_STREQ stops at the first zero byte, so the size is compared too.
        EXPECT_EQ(converted.size(), strlen(c.utf8));
        // Checked for short and long texts alike.
        EXPECT_EQ(converted.get_memory_label(), MemLabelId(kMemString));
    }
}
