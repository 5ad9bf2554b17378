/*
 * Checks version parsing, its error messages, the ordering and the global engine version. The
 * parse tests run tables of inputs through ExpectFields, which compares the five fields in order
 * and prints the input text with a mismatch.
 */
#include "Runtime/Core/EngineVersion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// The fields are major, minor, patch, release type and release number. The length counts the
// characters consumed, which can be fewer than the text has.
struct ParseCase
{
    const char* text;
    int32_t fields[5];
    int32_t parsedLength;  // -1: the parse fails
};

// Taking the array by reference keeps its length in the type, so a table row with a different
// field count would not compile.
void ExpectFields(const EngineVersion& version, const int32_t (&fields)[5], const char* text)
{
    EXPECT_EQ(version.majorVersion, fields[0]) << text;
    EXPECT_EQ(version.minorVersion, fields[1]) << text;
    EXPECT_EQ(version.patchVersion, fields[2]) << text;
    EXPECT_EQ(version.releaseType, fields[3]) << text;
    EXPECT_EQ(version.releaseNumber, fields[4]) << text;
}

EngineVersion Parsed(const char* text)
{
    EngineVersion version;
    version.Parse(text);
    return version;
}
}

TEST(EngineVersion, ParsesFieldByField)
{
    // The rows cover early ends, both letter cases, trailing text and overflow. "1.0.0f1" followed
    // by a space stops at 7, and "99999999999.1" holds the major field at the int32 maximum yet
    // still consumes all 13 characters.
    const ParseCase cases[] = {
        {"5.3", {5, 3, 0, 2, 0}, 3},
        {"", {0, 0, 0, 2, 0}, 0},
        {"2019", {2019, 0, 0, 2, 0}, 4},
        {"5.", {5, 0, 0, 2, 0}, 2},
        {"2019.4.12f1", {2019, 4, 12, 2, 1}, 11},
        {"1.2.3a7", {1, 2, 3, 0, 7}, 7},
        {"1.2.3B2", {1, 2, 3, 1, 2}, 7},
        {"1.2.3p", {1, 2, 3, 3, 0}, 6},
        {"7.1.2X", {7, 1, 2, 4, 0}, 6},
        {"7.1.2x9", {7, 1, 2, 4, 0}, 6},
        {"1.0.0f1 (0000000000000)", {1, 0, 0, 2, 1}, 7},
        {"99999999999.1", {2147483647, 1, 0, 2, 0}, 13},
    };
    for (const ParseCase& c : cases)
    {
        EngineVersion version;
        const char* end = version.Parse(c.text);
        // Must stop the test on null, because the next line subtracts pointers.
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(end - c.text, c.parsedLength) << c.text;
        ExpectFields(version, c.fields, c.text);
    }
}

TEST(EngineVersion, ReportsWhatWasExpected)
{
    struct ErrorCase
    {
        const char* text;
        int32_t fields[5];
        const char* message;
    };
    // The expected fields show how far each parse got. "1.2.3q" keeps release type 0 because the
    // letter was refused, while "1.2.3fz" has already stored 2 when the z fails as a number.
    const ErrorCase cases[] = {
        {"1.2.3q", {1, 2, 3, 0, 0}, "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"1,2", {1, 0, 0, 0, 0}, "Invalid version provided - separator (.) or end of string expected, got ,"},
        {"v1", {0, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got v"},
        {"1..2", {1, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got ."},
        {"1.2.3fz", {1, 2, 3, 2, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got z"},
    };
    for (const ErrorCase& c : cases)
    {
        ConsoleCapture capture;
        EngineVersion version;
        EXPECT_EQ(version.Parse(c.text), nullptr) << c.text;
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        ExpectFields(version, c.fields, c.text);
    }
}

TEST(EngineVersion, NullTextIsRefusedQuietly)
{
    ConsoleCapture capture;
    // Starts from a filled version, so the zero checked below shows that a null text also resets
    // the fields.
    EngineVersion version = Parsed("3.1");
    EXPECT_EQ(version.Parse(nullptr), nullptr);
    EXPECT_EQ(version.majorVersion, 0);
    EXPECT_TRUE(capture.Text().empty());
}

TEST(EngineVersion, IsOlderComparesTheFirstDifferingField)
{
    struct OrderCase
    {
        const char* older;
        const char* newer;
    };
    // Each pair differs first in another field or tempts a wrong order: 5.9.9f9 has larger later
    // fields than 6.0.0a1, and p9 has a larger number than x but a lower release type.
    const OrderCase cases[] = {
        {"5.3", "5.4"},
        {"5.9.9f9", "6.0.0a1"},
        {"2019.4.1a5", "2019.4.1b1"},
        {"2019.4.1f1", "2019.4.1f2"},
        {"2019.4.1p9", "2019.4.1x"},
    };
    for (const OrderCase& c : cases)
    {
        EXPECT_TRUE(EngineVersion::IsOlder(Parsed(c.older), Parsed(c.newer))) << c.older << " < " << c.newer;
        EXPECT_FALSE(EngineVersion::IsOlder(Parsed(c.newer), Parsed(c.older))) << c.newer << " < " << c.older;
    }
    EXPECT_FALSE(EngineVersion::IsOlder(Parsed("5.3.1f1"), Parsed("5.3.1F1")));
}

TEST(EngineVersion, GlobalVersionIsParsedFromTheEnginesVersionText)
{
    EngineVersion expected;
    ASSERT_NE(expected.Parse(EngineVersionString()), nullptr);
    const EngineVersion& version = GetEngineVersion();
    // Neither being older than the other means that the five fields are equal.
    EXPECT_FALSE(EngineVersion::IsOlder(version, expected));
    EXPECT_FALSE(EngineVersion::IsOlder(expected, version));
    // A global that was never parsed would still be all zeros and fail this check.
    EXPECT_TRUE(EngineVersion::IsOlder(EngineVersion(), version));
}
