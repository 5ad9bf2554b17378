/*
 * Checks the number formatting and parsing functions against tables of inputs and expected
 * answers, with GoogleTest. Most tests loop over a local table and put the row's input in the
 * failure message, so that a failing row can be found without a debugger. The formatters answer an
 * optional, which is tested for presence before its text is compared. The parsers answer a result
 * code and write through a reference, so the written value is compared just for rows expected to
 * succeed. The tests share no state.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Text/NumberFormatter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// `value` is written as a plain signed number whatever `byteSize` says. The formatter has to cut
// it to the low bytes itself: -1 in hexadecimal is "FFFF" with size 2 and "FFFFFFFF" with size 4.
struct IntegerCase
{
    int64_t value;
    int32_t byteSize;
    const char* format;
    const char* expected;
};

TEST(NumberFormatter, IntegersFollowTheStandardAndCustomFormats)
{
    // The currency rows split their literals because a hex escape takes in as many hex digits as
    // follow it: without the split, the "1" of "1,234.00" would become part of the escape. The
    // bytes C2 A4 are the sign U+00A4 in UTF-8.
    const IntegerCase cases[] = {
        { 0, 4, "", "0" },
        { -42, 4, "G", "-42" },
        { 1234567, 4, "N0", "1,234,567" },
        { -1234, 4, "N", "-1,234.00" },
        { 7, 4, "D3", "007" },
        { -7, 4, "D3", "-007" },
        { 255, 4, "X", "FF" },
        { 255, 4, "x4", "00ff" },
        { -1, 4, "X", "FFFFFFFF" },
        { -1, 2, "X", "FFFF" },
        { -1, 8, "X", "FFFFFFFFFFFFFFFF" },
        { 12, 4, "F2", "12.00" },
        { 1, 4, "P0", "100 %" },
        { 12345, 4, "E2", "1.23E+004" },
        { 12345, 4, "G3", "1.23E+04" },
        { 1234, 4, "C", "\xC2\xA4" "1,234.00" },
        { -5, 4, "C0", "(\xC2\xA4" "5)" },
        { 1234567, 4, "#,##0", "1,234,567" },
        { 5, 4, "000", "005" },
        { -5, 4, "0;(0)", "(5)" },
        { INT64_MIN, 8, "", "-9223372036854775808" },
    };
    for (const IntegerCase& c : cases)
    {
        const auto text = OrvaneFormatInteger(static_cast<uint64_t>(c.value), c.byteSize, true, c.format);
        // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE(text.has_value()) << c.format;
        EXPECT_EQ(*text, c.expected) << c.value << " with '" << c.format << "'";
    }
    // The same 32 bits read as signed would print "-1", so this row pins down the `isSigned`
    // argument.
    EXPECT_EQ(OrvaneFormatInteger(0xFFFFFFFFull, 4, false, ""), "4294967295");
}

struct FloatCase
{
    double value;
    // Singles are widened to double in the table, which turns 0.1f into about 0.10000000149; with
    // this flag set the text must still be "0.1".
    bool isSingle;
    const char* format;
    const char* expected;
};

TEST(NumberFormatter, FloatsPrintShortestRoundTripAndStandardFormats)
{
    // Exact halves round away from zero: 2.5 gives "3" and 0.125 gives "0.13". 1.005 has no exact
    // double and is stored slightly below, hence "1.00". Shortest text changes to an exponent
    // between 123456789012345 and 1e15 for doubles, and between 0.0001 and 0.00001 for small
    // values.
    const FloatCase cases[] = {
        { 1.5, false, "F2", "1.50" },
        { 0.1, false, "", "0.1" },
        { 0.1f, true, "", "0.1" },
        { 1.0 / 3.0, false, "", "0.3333333333333333" },
        { 1.0f / 3.0f, true, "R", "0.33333334" },
        { 1e15, false, "", "1E+15" },
        { 123456789012345.0, false, "", "123456789012345" },
        { 1e7f, true, "", "1E+07" },
        { 16777216.0f, true, "", "16777216" },
        { 0.0001, false, "", "0.0001" },
        { 0.00001, false, "", "1E-05" },
        { -0.0, false, "", "-0" },
        { 2.5, false, "F0", "3" },
        { 0.125, false, "F2", "0.13" },
        { 1.005, false, "F2", "1.00" },
        { 1234.5678, false, "N2", "1,234.57" },
        { 0.5, false, "P", "50.00 %" },
        { 0.12345, false, "P1", "12.3 %" },
        { 1234.5, false, "E", "1.234500E+003" },
        { 1234.5, false, "e2", "1.23e+003" },
        { 3.14159, false, "G3", "3.14" },
        { 1.5, false, "0.00", "1.50" },
        { 1.25, false, "0.#", "1.3" },
        { 0.5, false, "#0.##%", "50%" },
        { std::nan(""), false, "F2", "NaN" },
        { -INFINITY, false, "", "-Infinity" },
    };
    for (const FloatCase& c : cases)
    {
        const auto text = OrvaneFormatFloat(c.value, c.isSingle, c.format);
        ASSERT_TRUE(text.has_value()) << c.format;
        EXPECT_EQ(*text, c.expected) << c.value << " with '" << c.format << "'";
    }
}

// A refusal is an empty optional, not an exception or a fallback text. "X" and "D" are valid for
// integers, so here it is the type that makes them invalid; "Q" is no format at all.
TEST(NumberFormatter, FormatsInvalidForTheTypeAreRefused)
{
    EXPECT_FALSE(OrvaneFormatFloat(1.0, false, "X").has_value());
    EXPECT_FALSE(OrvaneFormatFloat(1.0, false, "D2").has_value());
    EXPECT_FALSE(OrvaneFormatInteger(1, 4, true, "Q").has_value());
}

struct IntegerParseCase
{
    const char* text;
    OrvaneParseResult result;
    // Compared just for kOk rows; the zeros beside the failures are fillers.
    int32_t value;
};

TEST(NumberFormatter, IntegerParsingAcceptsTheIntegerStyleOnly)
{
    // The limits passed below are those of a 32-bit int, so 2147483647 passes and 2147483648
    // overflows. A number too long for 64 bits must also be reported as overflow, not as bad
    // format.
    const IntegerParseCase cases[] = {
        { "42", OrvaneParseResult::kOk, 42 },
        { "  -17 ", OrvaneParseResult::kOk, -17 },
        { "+5", OrvaneParseResult::kOk, 5 },
        { "2147483647", OrvaneParseResult::kOk, INT32_MAX },
        { "-2147483648", OrvaneParseResult::kOk, INT32_MIN },
        { "2147483648", OrvaneParseResult::kOverflow, 0 },
        { "99999999999999999999999", OrvaneParseResult::kOverflow, 0 },
        { "", OrvaneParseResult::kFormat, 0 },
        { "-", OrvaneParseResult::kFormat, 0 },
        { "1.0", OrvaneParseResult::kFormat, 0 },
        { "1,000", OrvaneParseResult::kFormat, 0 },
        { "12a", OrvaneParseResult::kFormat, 0 },
        { "0x10", OrvaneParseResult::kFormat, 0 },
    };
    for (const IntegerParseCase& c : cases)
    {
        uint64_t bits = 0;
        EXPECT_EQ(OrvaneParseInteger(c.text, INT32_MIN, INT32_MAX, bits), c.result) << "'" << c.text << "'";
        if (c.result == OrvaneParseResult::kOk)
        {
            // The parser hands back a 64-bit pattern; its low 32 bits are the int, also for
            // negative values such as -17.
            EXPECT_EQ(static_cast<int32_t>(bits), c.value) << "'" << c.text << "'";
        }
    }
}

struct FloatParseCase
{
    const char* text;
    bool ok;
    double value;
};

TEST(NumberFormatter, FloatParsingAcceptsTheFloatStyleWithThousands)
{
    // Out-of-range exponents count as success here, unlike in integer parsing: "1e400" is infinity
    // and "1e-400" is zero.
    const FloatParseCase cases[] = {
        { "1.5", true, 1.5 },
        { " -2.25e2 ", true, -225.0 },
        { "1,234.5", true, 1234.5 },
        { ".5", true, 0.5 },
        { "5.", true, 5.0 },
        { "1E+3", true, 1000.0 },
        { "Infinity", true, INFINITY },
        { "-Infinity", true, -INFINITY },
        { "1e400", true, INFINITY },
        { "1e-400", true, 0.0 },
        { "", false, 0 },
        { ".", false, 0 },
        { "1e", false, 0 },
        { "1.2.3", false, 0 },
        { "abc", false, 0 },
        { "1 2", false, 0 },
    };
    for (const FloatParseCase& c : cases)
    {
        double value = 0;
        const OrvaneParseResult result = OrvaneParseDouble(c.text, value);
        EXPECT_EQ(result == OrvaneParseResult::kOk, c.ok) << "'" << c.text << "'";
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << "'" << c.text << "'";
        }
    }
    // NaN is unequal to itself, so it cannot be a table row compared with EXPECT_EQ.
    double nan = 0;
    EXPECT_EQ(OrvaneParseDouble("NaN", nan), OrvaneParseResult::kOk);
    EXPECT_TRUE(std::isnan(nan));
    float single = 0;
    EXPECT_EQ(OrvaneParseSingle("0.1", single), OrvaneParseResult::kOk);
    EXPECT_EQ(single, 0.1f);
}

TEST(NumberFormatter, BooleanParsingIgnoresCaseAndSurroundingBlanks)
{
    const struct
    {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        { "True", true, true }, { "false", true, false }, { "  TRUE\t", true, true }, { "\tFalse ", true, false },
        { "yes", false, false }, { "1", false, false }, { "", false, false }, { "Tru e", false, false },
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected answer, so a parser that reports success without
        // writing the value fails the row.
        bool value = !c.value;
        EXPECT_EQ(OrvaneParseBoolean(c.text, value) == OrvaneParseResult::kOk, c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
}
