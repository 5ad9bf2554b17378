/*
 * Checks byte counts at the unit boundaries, and formatting for plain, cut and empty output. The
 * length limits come from the 10240-byte buffer in FormatString and from the small buffer passed
 * to FormatBounded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Utilities/StringUtility.h"

TEST(StringUtility, FormatBytes)
{
    struct Case
    {
        int64_t bytes;
        const char* expected;
    };
    // The rows sit on both sides of each switch of unit, which comes at half of the next unit: 511
    // stays in bytes and 512 becomes 0.5 KB.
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

TEST(StringUtility, FormatStringCutsLongOutput)
{
    std::string longText(20000, 'x');
    core::string text = FormatString("%s!", longText.c_str());
    // The full text has 20001 characters, so the "!" is lost along with the tail of the x run.
    EXPECT_EQ(text.size(), 10239u);
    EXPECT_EQ(text.c_str()[10238], 'x');
    // The longest text that fits comes through whole.
    EXPECT_EQ(FormatString("%s", std::string(10239, 'y').c_str()).size(), 10239u);
}

TEST(StringUtility, FormatBoundedReportsLengthAndAlwaysTerminates)
{
    char buffer[8];
    EXPECT_EQ(FormatBounded(buffer, sizeof(buffer), "%d", 12345), 5);
    EXPECT_STREQ(buffer, "12345");

    EXPECT_EQ(FormatBounded(buffer, sizeof(buffer), "%s", "abcdefghijkl"), 8);  // capped at the size
    EXPECT_STREQ(buffer, "abcdefg");

    buffer[0] = 'z';
    EXPECT_EQ(FormatBounded(buffer, 0, "%s", "abc"), 0);  // nothing written into an empty buffer
    // The marker would change if a size of 0 still wrote a terminator.
    EXPECT_EQ(buffer[0], 'z');
}
