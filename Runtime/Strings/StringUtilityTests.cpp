/*
 * Checks the text helpers with literal inputs and exact expected results, including limits such as
 * empty input, zero capacity, wrapping and truncation. Several tests loop over a table of rows and
 * print the row on failure, so a new case is usually a new row. Small converters turn engine
 * strings into standard ones, or a comparison result into its sign, so that one assertion can
 * compare them. The tests share no state and do not depend on their order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Strings/StringUtility.h"

// The expected unit changes at half of the next one: 511 stays in bytes while 512 reads 0.5 KB,
// and likewise 524288 is 0.5 MB and 536870912 is 0.50 GB. Just below a change the rounding shows
// the full half, so 524287 prints as 512.0 KB. Gigabytes carry two decimals, kilobytes and
// megabytes one.
TEST(StringUtility, FormatBytes)
{
    struct Case
    {
        int64_t bytes;
        const char* expected;
    };
    const Case cases[] = {
        { -1, "Unknown" },
        { INT64_MIN, "Unknown" },
        { 0, "0 B" },
        { 511, "511 B" },
        { 512, "0.5 KB" },
        { 1536, "1.5 KB" },
        { 524287, "512.0 KB" },
        { 524288, "0.5 MB" },
        { 536870911, "512.0 MB" },
        { 536870912, "0.50 GB" },
        { 1610612736, "1.50 GB" },
        { 1048575, "1.0 MB" },  // whole kilobytes only, then divided
    };
    for (const Case& row : cases)
        EXPECT_EQ(FormatBytes(row.bytes), row.expected) << row.bytes;
}

TEST(StringUtility, FormatStringFormatsIntoAnEngineString)
{
    core::string text = FormatString("%s has %d items (%.2f)", "list", 3, 0.5);
    EXPECT_EQ(text, "list has 3 items (0.50)");
    EXPECT_EQ(text.get_memory_label(), MemLabelId(kMemString));
    EXPECT_TRUE(FormatString("%s", "").empty());
}

// 20001 characters are requested and 10239 survive, so index 10238 is the last one and the
// exclamation mark is gone. The final line asks for exactly 10239 characters, which must pass
// uncut.
TEST(StringUtility, FormatStringCutsLongOutput)
{
    std::string longText(20000, 'x');
    core::string text = FormatString("%s!", longText.c_str());
    EXPECT_EQ(text.size(), 10239u);
    EXPECT_EQ(text.c_str()[10238], 'x');
    EXPECT_EQ(FormatString("%s", std::string(10239, 'y').c_str()).size(), 10239u);
}

// A result equal to the size means the text was cut: twelve characters into eight bytes report 8,
// although only seven fit before the zero byte. The result is therefore not always the length of
// the stored text.
TEST(StringUtility, FormatBoundedReportsLengthAndAlwaysTerminates)
{
    char buffer[8];
    EXPECT_EQ(FormatBounded(buffer, sizeof(buffer), "%d", 12345), 5);
    EXPECT_STREQ(buffer, "12345");

    EXPECT_EQ(FormatBounded(buffer, sizeof(buffer), "%s", "abcdefghijkl"), 8);  // capped at the size
    EXPECT_STREQ(buffer, "abcdefg");

    buffer[0] = 'z';
    EXPECT_EQ(FormatBounded(buffer, 0, "%s", "abc"), 0);  // nothing written into an empty buffer
    EXPECT_EQ(buffer[0], 'z');
}

namespace
{
// Copies by length instead of up to a zero byte, so a stray zero inside an engine string still
// shows up as a difference.
std::string Text(const core::string& text)
{
    return std::string(text.data(), text.size());
}

// Lets one assertion compare the number, order and contents of the pieces.
std::vector<std::string> Texts(const StringVector& pieces)
{
    std::vector<std::string> result;
    for (const core::string& piece : pieces)
        result.push_back(Text(piece));
    return result;
}

// Gives -1, 0 or 1. The comparison table states only the direction, while the functions answer
// byte differences: 'A' against 'a' is 65 - 97 = -32 and becomes -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}
}

// Pairs 32 apart show that folding is limited to letters: '[' (91) and '{' (123), or 0xC4 and
// 0xE4, would compare equal if the case bit were simply ignored. As a signed byte 0xFF would be -1
// and sort before 'a'; as unsigned it is 255 and sorts after.
TEST(StringUtility, ComparisonsFoldAsciiLettersOnlyAndAnswerTheByteDifference)
{
    struct Case
    {
        const char* left;
        const char* right;
        int exact;
        int folded;
    };
    const Case cases[] = {
        { "abc", "abc", 0, 0 },
        { "ABC", "abc", -1, 0 },
        { "abc", "abd", -1, -1 },
        { "ab", "abc", -1, -1 },
        { "abc", "ab", 1, 1 },
        { "[", "{", -1, -1 },      // '[' sits between the two cases and is not folded
        { "\xC4", "\xE4", -1, -1 },  // bytes above 127 are not letters
        { "\xFF", "a", 1, 1 },     // compared as unsigned
    };
    for (const Case& row : cases)
    {
        EXPECT_EQ(Sign(StrCmp(row.left, row.right)), row.exact) << row.left << " " << row.right;
        EXPECT_EQ(Sign(StrICmp(row.left, row.right)), row.folded) << row.left << " " << row.right;
    }
    // Folding comes before the subtraction, so this is 97 - 99 = -2 and not 65 - 99 = -34.
    EXPECT_EQ(StrICmp("A", "c"), 'a' - 'c');
    EXPECT_EQ(StrCmp("\xFF", ""), 255);

    EXPECT_EQ(StrNCmp("abcX", "abcY", 3), 0);
    EXPECT_NE(StrNCmp("abcX", "abcY", 4), 0);
    EXPECT_EQ(StrNICmp("ABCx", "abcY", 3), 0);
    EXPECT_EQ(StrNCmp("ab", "ab", 10), 0);  // stops at the terminator of the first
    // The count has not run out, so the terminator of the shorter text meets 'c' and gives 0 - 99.
    EXPECT_LT(StrNICmp("ab", "abc", 10), 0);
}

TEST(StringUtility, PrefixAndSuffixTests)
{
    EXPECT_TRUE(BeginsWith("prefix.rest", "prefix"));
    EXPECT_TRUE(BeginsWith("anything", ""));
    EXPECT_FALSE(BeginsWith("pre", "prefix"));
    EXPECT_FALSE(BeginsWith("PREFIX", "prefix"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("PREFIX.rest", "prefix"));
    EXPECT_FALSE(BeginsWithCaseInsensitive("pre", "PREFIX"));

    EXPECT_TRUE(EndsWith("file.txt", 8, ".txt", 4));
    EXPECT_FALSE(EndsWith("file.TXT", 8, ".txt", 4));
    // The suffix is longer than the text. The lengths are size_t, so 3 - 4 would wrap to a huge
    // offset; the answer must be false.
    EXPECT_FALSE(EndsWith("txt", 3, ".txt", 4));
    EXPECT_TRUE(EndsWith("x", 1, "", 0));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.TXT", 8, ".txt", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive("txt", 3, ".TXT", 4));
}

// Results are compared as pointers, which pins the position too: "two" stands at 4 and at 8, and
// the earlier one must win. That match covers characters 4 to 6, so a bound of 7 admits it and a
// bound of 6 does not.
TEST(StringUtility, SubstringSearch)
{
    const char* text = "one two two";
    EXPECT_EQ(FindSubstring(text, "two"), text + 4);
    EXPECT_EQ(FindSubstring(text, "three"), nullptr);

    EXPECT_EQ(FindSubstringBounded(text, "", 0), text);
    EXPECT_EQ(FindSubstringBounded(text, "two", 11), text + 4);
    EXPECT_EQ(FindSubstringBounded(text, "two", 7), text + 4);  // the match ends exactly at the bound
    EXPECT_EQ(FindSubstringBounded(text, "two", 6), nullptr);
    EXPECT_EQ(FindSubstringBounded(text, "one two two!", 11), nullptr);

    // "cd" lies within the five characters of the bound, so only the zero byte in front of it can
    // prevent a match.
    const char shortText[] = "ab\0cd";
    EXPECT_EQ(FindSubstringBounded(shortText, "cd", 5), nullptr);  // nothing past the terminator
}

TEST(StringUtility, HasUrlSchemeNeedsLettersThenColonAndTwoSlashes)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        { "file://x", true },
        { "HTTPS://host", true },
        { "c:/x", false },
        { "1a://x", false },
        { "a+b://x", false },
        { "://x", false },
        { "http:/", false },
        { "", false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(HasUrlScheme(core::string(row.text)), row.expected) << row.text;
}

TEST(StringUtility, BuildingStrings)
{
    EXPECT_EQ(ConcatCStrings("ab", "cdefghijklmnopqrstuvwxyz"), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(ConcatCStrings("", ""), "");
    EXPECT_EQ(AppendCString(core::string("path"), "/file"), "path/file");

    EXPECT_EQ(JoinWithSeparator(core::string(""), "/", core::string("x")), "x");
    EXPECT_EQ(JoinWithSeparator(core::string("a"), "/", core::string("")), "a");
    EXPECT_EQ(JoinWithSeparator(core::string("a"), "/", core::string("b")), "a/b");
    EXPECT_EQ(JoinWithSeparator(core::string(""), "/", core::string("")), "");

    EXPECT_EQ(Trim(core::string("  "), " "), "");
    EXPECT_EQ(Trim(core::string(""), " "), "");
    // Only the ends are trimmed; the space between a and b stays.
    EXPECT_EQ(Trim(core::string(" \t a b \n"), " \t\n"), "a b");
    EXPECT_EQ(Trim(core::string("xyz"), ""), "xyz");
}

// A limit of 2 on ",a,,b,c" skips the empty piece before the first comma without counting it,
// splits off "a", drops the one comma after it and keeps ",b,c" as it is. A limit of 1 splits
// nothing, so even the leading comma stays. An empty remainder is not appended, which is why
// "a,b," gives two pieces with limit 3 and an empty text gives none.
TEST(StringUtility, SplitStringSkipsEmptyPiecesAndHonoursThePartLimit)
{
    const struct
    {
        const char* text;
        int limit;
        std::vector<std::string> expected;
    } cases[] = {
        { ",a,,b,c", 0, { "a", "b", "c" } },
        { ",a,,b,c", -3, { "a", "b", "c" } },
        { ",a,,b,c", 2, { "a", ",b,c" } },
        { ",a,,b,c", 1, { ",a,,b,c" } },
        { "a,b,,c,d", 3, { "a", "b", ",c,d" } },
        { "a,b,", 0, { "a", "b" } },
        { "a,b,", 3, { "a", "b" } },
        { ",,,", 0, {} },
        { "", 1, {} },
        { "no separator", 0, { "no separator" } },
    };
    for (const auto& row : cases)
    {
        StringVector pieces;
        SplitString(core::string(row.text), ',', pieces, row.limit);
        EXPECT_EQ(Texts(pieces), row.expected) << row.text << " limit " << row.limit;
    }

    // SplitString appends, so what the caller already has in the vector must survive.
    StringVector pieces;
    pieces.push_back(core::string("kept"));
    SplitString(core::string("x y"), ' ', pieces, 0);
    EXPECT_EQ(Texts(pieces), (std::vector<std::string>{ "kept", "x", "y" }));
}

TEST(StringUtility, StrCpyTruncateAlwaysTerminates)
{
    char buffer[4] = { 'z', 'z', 'z', 'z' };
    StrCpyTruncate(buffer, "abcdef", sizeof(buffer), 6);
    EXPECT_STREQ(buffer, "abc");
    // The source length wins when it is the smaller one: min(1, 4 - 1) copies one character
    // although the source goes on.
    StrCpyTruncate(buffer, "abcdef", sizeof(buffer), 1);
    EXPECT_STREQ(buffer, "a");

    buffer[0] = 'z';
    StrCpyTruncate(buffer, "abc", 0, 3);  // no room even for the terminator: nothing written
    EXPECT_EQ(buffer[0], 'z');
}

TEST(StringUtility, NumbersToText)
{
    // Written as a subtraction because 2147483648 does not fit an int. The smallest value is worth
    // a check since its magnitude has no positive counterpart in the same type.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(UIntToString(4294967295u), "4294967295");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(UInt64ToString(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(DoubleToString(1.5), "1.500000");
}

// Accumulation wraps at the type's width: 4294967297 is 2^32 + 1 and gives 1 in 32 bits, and
// 18446744073709551617 is 2^64 + 1 and gives 1 in 64 bits. In "--5" the second minus ends the
// number before any digit is read.
TEST(StringUtility, TextToIntegers)
{
    const struct
    {
        std::string text;
        int32_t expected;
    } cases[] = {
        { "  -12abc", -12 },
        { "+", 0 },
        { "", 0 },
        { " \t\n\v\f\r", 0 },
        { "+42", 42 },
        { "--5", 0 },
        { " 7 8", 7 },
        { "2147483648", -2147483647 - 1 },  // wraps at 32 bits
        { "4294967297", 1 },
    };
    for (const auto& row : cases)
        EXPECT_EQ(StringToInt(row.text.data(), row.text.size()), row.expected) << row.text;

    EXPECT_EQ(StringToInt("123", 2), 12);  // the range ends before the terminator
    EXPECT_EQ(StringToInt64(" -9223372036854775808", 21), INT64_MIN);
    EXPECT_EQ(StringToInt64("18446744073709551617", 20), 1);

    EXPECT_EQ(StringToUInt64("-5", 2), 0u);
    EXPECT_EQ(StringToUInt64(" +", 2), 0u);
    EXPECT_EQ(StringToUInt64("+18446744073709551615x", 22), UINT64_MAX);
}

// The point counts as consumed even without digits after it, so "7." uses 2 characters, while
// "1e3" stops at the letter. The count tells a parsed zero from no number: "abc" gives 0 with 0
// characters used.
TEST(StringUtility, ParseDecimalReadsSignDigitsAndFraction)
{
    const struct
    {
        const char* text;
        float expected;
        int consumed;
    } cases[] = {
        { "-1.25x", -1.25f, 5 },
        { "7.", 7.0f, 2 },
        { "1e3", 1.0f, 1 },
        { "+0.5", 0.5f, 4 },
        { " 3", 0.0f, 0 },  // no white space is skipped
        { ".75", 0.75f, 3 },
        { "abc", 0.0f, 0 },
        { "123456.789", 123456.789f, 10 },
    };
    for (const auto& row : cases)
    {
        // Starts at a value that no row expects, so a call that does not write the count is
        // noticed.
        int consumed = -1;
        EXPECT_FLOAT_EQ(ParseDecimal(row.text, &consumed), row.expected) << row.text;
        EXPECT_EQ(consumed, row.consumed) << row.text;
    }
    EXPECT_FLOAT_EQ(ParseDecimal("2.5"), 2.5f);
}

// A and B are arguments 0 and 1, so {5} has no argument and stays as written. In "{12}" the digit
// 1 selects B and the 2 is dropped. A brace left open at the end swallows what follows it.
TEST(StringUtility, FormatWithArgumentsReplacesNumberedBraces)
{
    const struct
    {
        const char* pattern;
        const char* expected;
    } cases[] = {
        { "{0} and {1} {{x}}", "A and B {x}" },
        { "{5}", "{5}" },
        { "{1}{0}{1}", "BAB" },
        { "{12}", "B" },          // only the first digit counts
        { "a{name}b", "ab" },     // anything else in braces is dropped
        { "a}b", "a}b" },
        { "tail {0", "tail " },   // ends inside braces
        { "{", "" },
        { "}}{{", "}{" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(Text(FormatWithArguments(row.pattern, "A", "B", nullptr)), row.expected) << row.pattern;

    // Without any argument the pattern comes back untouched; even doubled braces are not
    // collapsed.
    EXPECT_EQ(FormatWithArguments("{0} {{unchanged}}", nullptr), "{0} {{unchanged}}");

    std::string longArgument(3000, 'q');
    core::string longText = FormatWithArguments("<{0}>", longArgument.c_str(), nullptr);
    EXPECT_EQ(Text(longText), "<" + longArgument + ">");

    // Fills all ten argument places; 9 is the highest number a single digit can name.
    core::string tenth = FormatWithArguments("{9}", "0", "1", "2", "3", "4", "5", "6", "7", "8", "nine", nullptr);
    EXPECT_EQ(tenth, "nine");
}

TEST(StringUtility, HexRoundTripAndLenientDigits)
{
    const uint8_t bytes[] = { 0x00, 0x7F, 0x80, 0xAB, 0xFF };
    // Ten digits plus one byte that the initializer zeroes. The string comparison below depends on
    // that zero, since BytesToHexString does not write one.
    char text[11] = {};
    BytesToHexString(bytes, sizeof(bytes), text);
    EXPECT_STREQ(text, "007f80abff");

    uint8_t decoded[5] = {};
    HexToBytes("007F80aBfF", 5, decoded);
    // Compared with an explicit length because the first byte is zero and would end a C string at
    // once.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), 5), std::string(reinterpret_cast<const char*>(bytes), 5));

    char untouched[4] = { 'x', 'x', 'x', 'x' };
    BytesToHexString(bytes, 1, untouched);
    EXPECT_EQ(untouched[2], 'x');  // no terminator is written
}
